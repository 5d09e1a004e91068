// The preview renderer's server. The renderer is made by its class identifier alone and never
// registered with the filter mapper, so intelligent connect never inserts it.
#include "platform/strmbase/CFactoryTemplate.h"
#include "platform/vmr/VideoMixingRenderer.h"

#include <iterator>

CFactoryTemplate g_Templates[] = {
    {L"Video Mixing Renderer 9", &CLSID_VideoMixingRenderer9, vmr::VideoMixingRenderer::CreateInstance, nullptr,
        nullptr},
};
int g_cTemplates = std::size(g_Templates);
