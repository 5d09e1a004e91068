/*
 * Builds filter chains from an output pin either to a given input pin or to renderers, trying
 * registered filters one after another in a depth-first search. Connect and Render start at depth
 * 0. ConnectThrough and RenderAt each hand ThroughCandidates a finishing step that recurses on the
 * inserted filter's free output pins. ThroughCandidates records each filter it adds in m_inserted,
 * and RollBack trims that list back to a mark, so a failed branch removes only the filters it
 * added. The candidate list is read and sorted once, in the constructor, and every step of the
 * search reuses it.
 */
#include "platform/dshow/graph/IntelligentConnect.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/DshowResults.h"
#include "platform/dshow/graph/PinQueries.h"

#include <algorithm>

namespace graphserver {

namespace {
// How many filters one connection may insert in a row: enough for a decoder followed by a
// colour converter, small enough that a registry of unsuitable filters fails quickly.
constexpr int kMaxInserted = 3;
} // namespace

IntelligentConnect::IntelligentConnect(GraphEditor& graph)
    : m_graph(graph)
{
    // Candidates are read from the registry only here, so every level of the search sees the same
    // list.
    m_candidates = platform::FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    std::erase_if(m_candidates,
        [](const platform::RegisteredFilter& filter) { return filter.data.merit <= MERIT_DO_NOT_USE; });
    // stable_sort keeps registry order among equal merits, so ties are tried in the order the
    // registry listed them.
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
        [](const auto& a, const auto& b) { return a.data.merit > b.data.merit; });
}

HRESULT IntelligentConnect::Connect(IPin* output, IPin* input)
{
    // No direct attempt is made at the top level: the search starts by inserting a filter. Any
    // failure of the search is reported as VFW_E_CANNOT_CONNECT.
    return SUCCEEDED(ConnectThrough(output, input, 0)) ? S_OK : VFW_E_CANNOT_CONNECT;
}

HRESULT IntelligentConnect::Render(IPin* output)
{
    return SUCCEEDED(RenderAt(output, 0)) ? S_OK : VFW_E_CANNOT_RENDER;
}

HRESULT IntelligentConnect::ConnectAt(IPin* output, IPin* input, int depth)
{
    // Below the top level a direct connection is tried first, so a chain stops as soon as an
    // inserted filter's output fits the target.
    if (SUCCEEDED(m_graph.ConnectDirectHeld(output, input, nullptr)))
        return S_OK;
    return ConnectThrough(output, input, depth);
}

HRESULT IntelligentConnect::ConnectThrough(IPin* output, IPin* input, int depth)
{
    // depth counts the filters already inserted. With kMaxInserted 3, only depths 0, 1 and 2 may
    // insert, so at most three filters stand in a row.
    if (depth >= kMaxInserted)
        return VFW_E_CANNOT_CONNECT;
    // needsOutput is true because the target input still has to follow the inserted filter. The
    // finishing step succeeds on the first free output that reaches input.
    return ThroughCandidates(output, true, [&](IBaseFilter* inserted) {
        for (const ComPtr<IPin>& next : FreePinsOf(inserted, PINDIR_OUTPUT))
            if (SUCCEEDED(ConnectAt(next.Get(), input, depth + 1)))
                return S_OK;
        return VFW_E_CANNOT_CONNECT;
    });
}

HRESULT IntelligentConnect::RenderAt(IPin* output, int depth)
{
    if (depth >= kMaxInserted)
        return VFW_E_CANNOT_RENDER;
    // Every free output of the inserted filter must render. A filter with no free outputs, such as
    // a renderer, ends its chain with S_OK.
    return ThroughCandidates(output, false, [&](IBaseFilter* inserted) {
        for (const ComPtr<IPin>& next : FreePinsOf(inserted, PINDIR_OUTPUT))
            if (FAILED(RenderAt(next.Get(), depth + 1)))
                return VFW_E_CANNOT_RENDER;
        return S_OK;
    });
}

HRESULT IntelligentConnect::ThroughCandidates(IPin* output, bool needsOutput, const Finish& finish)
{
    // The offered types are read once and matched against each candidate's registry data, before
    // any instance is created.
    const std::vector<platform::RegisteredPinType> offered = TypesOf(output);
    for (const platform::RegisteredFilter& candidate : m_candidates) {
        if (!candidate.data.HasMatchingPin(false, offered, false, false)
            || (needsOutput && !candidate.data.HasMatchingPin(true, {}, false, false)))
            continue;
        ComPtr<IBaseFilter> filter;
        if (FAILED(CoCreateInstance(candidate.clsid, filter)) || !filter)
            continue;
        if (FAILED(m_graph.AddFilterHeld(filter.Get(), candidate.friendlyName.c_str())))
            continue;
        // mark is the list size before this candidate is added.
        const size_t mark = m_inserted.size();
        m_inserted.push_back(filter);
        for (const ComPtr<IPin>& input : FreePinsOf(filter.Get(), PINDIR_INPUT)) {
            if (FAILED(m_graph.ConnectDirectHeld(output, input.Get(), nullptr)))
                continue;
            if (SUCCEEDED(finish(filter.Get())))
                return S_OK;
            // RollBack(mark + 1) removes whatever the finishing step inserted downstream but keeps
            // this filter, so its next free input pin can still be tried.
            RollBack(mark + 1);
            m_graph.DisconnectHeld(output);
            m_graph.DisconnectHeld(input.Get());
        }
        // RollBack(mark) removes the candidate itself once none of its input pins led anywhere.
        RollBack(mark);
    }
    return VFW_E_CANNOT_CONNECT;
}

void IntelligentConnect::RollBack(size_t keep)
{
    while (m_inserted.size() > keep) {
        // Filters are removed newest first, the reverse of the order they were added.
        m_graph.RemoveFilterHeld(m_inserted.back().Get());
        m_inserted.pop_back();
    }
}

} // namespace graphserver
