#pragma once
// The renderer's one input pin "Input": takes bottom-up RGB24 video of any size up to
// kMaxPictureSide a side, in a VIDEOINFOHEADER, and hands each frame to the renderer. Its own
// allocator lets upstream write frames straight into the device's channel (ChannelAllocator.h).
#include "kit/ChannelAllocator.h"
#include "platform/strmbase/CBaseInputPin.h"

namespace kit {

class PellixRenderer;

class PellixInputPin final : public CBaseInputPin, private FrameReserver {
public:
    PellixInputPin(PellixRenderer* renderer, CCritSec* lock, HRESULT* hr);

    // The channel allocator, unless upstream has settled on another one. [control thread]
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    // Samples taken from here on carry their own memory; the renderer calls it before it goes.
    // [any thread]
    void DetachAllocator();

    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override;
    // Takes the frame size of the connection. [control thread, filter lock held]
    HRESULT Active() override;
    // [streaming thread]
    HRESULT Receive(IMediaSample* sample) override;

private:
    // Channel memory for a frame of the arriving size. [streaming thread]
    std::shared_ptr<const void> ReserveFrame(BYTE** bytes, LONG* size) override;

    PellixRenderer* m_renderer;
    ComPtr<ChannelAllocator> m_channelAllocator;
    // The size of the frames arriving: the connection's, or a sample's changed type.
    // [streaming thread, set before it starts]
    LONG m_width = 0;
    LONG m_height = 0;
};

} // namespace kit
