#pragma once
// The preview renderer's input pin "VMR Input0": takes uncompressed RGB24 or RGB32 video in a
// VIDEOINFOHEADER and hands every frame to its renderer.
#include "platform/strmbase/CBaseInputPin.h"
#include "platform/vmr/LatestFrame.h"

#include <optional>

namespace vmr {

class VideoMixingRenderer;

// The memory layout of frames of that type, or nothing when the renderer cannot show them.
std::optional<FrameLayout> LayoutOf(const AM_MEDIA_TYPE& type);

class VmrInputPin final : public CBaseInputPin {
public:
    VmrInputPin(VideoMixingRenderer* renderer, CCritSec* lock);

    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    // Three buffers: the renderer may keep two samples (one waiting for the window, one being
    // painted) and upstream fills a third. [control thread]
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // Decides, as streaming starts, whether samples are kept for the window or copied: kept only
    // when upstream's allocator has the three buffers, so it never waits for the window.
    // [control thread]
    HRESULT Active() override;
    // [streaming thread]
    HRESULT Receive(IMediaSample* sample) override;

private:
    VideoMixingRenderer* m_renderer;
    bool m_keepSamples = false; // set by Active, before upstream's thread starts
    // Set when connecting, before the upstream thread starts; then read and, when a sample
    // changes the type, rewritten by that thread alone.
    FrameLayout m_layout;
};

} // namespace vmr
