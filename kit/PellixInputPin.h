#pragma once
// The renderer's one input pin "Input": takes bottom-up RGB24 video of any size up to
// kMaxPictureSide a side, in a VIDEOINFOHEADER, and hands each frame to the renderer.
#include "platform/strmbase/CBaseInputPin.h"

namespace kit {

class PellixRenderer;

class PellixInputPin final : public CBaseInputPin {
public:
    PellixInputPin(PellixRenderer* renderer, CCritSec* lock, HRESULT* hr);

    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override;
    // Takes the frame size of the connection. [control thread, filter lock held]
    HRESULT Active() override;
    // [streaming thread]
    HRESULT Receive(IMediaSample* sample) override;

private:
    PellixRenderer* m_renderer;
    // The size of the frames arriving: the connection's, or a sample's changed type.
    // [streaming thread, set before it starts]
    LONG m_width = 0;
    LONG m_height = 0;
};

} // namespace kit
