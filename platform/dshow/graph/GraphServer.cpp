// The graph server's class table: the filter graph manager and the filter mapper. Neither is a
// filter, so registering the server writes their class keys and asks no filter mapper.
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/FilterMapper.h"
#include "platform/strmbase/CFactoryTemplate.h"

#include <iterator>

CFactoryTemplate g_Templates[] = {
    {L"Filter Graph", &CLSID_FilterGraph, graphserver::FilterGraph::CreateInstance, nullptr, nullptr},
    {L"Filter Mapper2", &CLSID_FilterMapper2, graphserver::FilterMapper::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = std::size(g_Templates);
