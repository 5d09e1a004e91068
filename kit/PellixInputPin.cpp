/*
 * Accepts the picture type, tracks the frame size from the connection and from changed sample
 * types, and passes each whole frame to the renderer; the channel allocator it owns asks back
 * through ReserveFrame for channel memory at that size.
 */
#include "kit/PellixInputPin.h"

#include "kit/PellixRenderer.h"
#include "kit/PictureType.h"

namespace kit {

PellixInputPin::PellixInputPin(PellixRenderer* renderer, CCritSec* lock, HRESULT* hr)
    : CBaseInputPin(L"Pellix input pin", renderer, lock, hr, L"Input")
    , m_renderer(renderer)
    , m_channelAllocator(ComPtr<ChannelAllocator>::AddRef(new ChannelAllocator(this)))
{
}

HRESULT PellixInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_lock);
    // Only when no allocator is set yet, so one upstream has already settled on is kept.
    if (!m_allocator)
        m_allocator = ComPtr<IMemAllocator>::AddRef(m_channelAllocator.Get());
    return CBaseInputPin::GetAllocator(allocator);
}

void PellixInputPin::DetachAllocator()
{
    m_channelAllocator->Detach();
}

std::shared_ptr<const void> PellixInputPin::ReserveFrame(BYTE** bytes, LONG* size)
{
    return m_renderer->ReserveFrame(m_width, m_height, bytes, size);
}

HRESULT PellixInputPin::CheckMediaType(const CMediaType* type)
{
    return type && IsPictureType(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PellixInputPin::Active()
{
    const VIDEOINFOHEADER* info = VideoInfoOf(m_mt);
    // A connection type without a VIDEOINFOHEADER gives 0 x 0, which makes Receive skip every
    // frame.
    m_width = info ? info->bmiHeader.biWidth : 0;
    m_height = info ? info->bmiHeader.biHeight : 0;
    return CBaseInputPin::Active();
}

HRESULT PellixInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // Anything but S_OK from the base is returned as it is, and the frame is not rendered.
    if (hr != S_OK)
        return hr;
    // The base has checked a changed type; its size holds from this sample on.
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        if (const VIDEOINFOHEADER* info = VideoInfoOf(*changed)) {
            m_width = info->bmiHeader.biWidth;
            m_height = info->bmiHeader.biHeight;
        }
        // The changed type is a copy the sample hands over, so it is freed here.
        DeleteMediaType(changed);
    }
    BYTE* bytes = nullptr;
    // Three bytes per RGB24 pixel: 640 x 480 needs 921600 bytes.
    const size_t needed = static_cast<size_t>(m_width) * m_height * 3;
    // A short sample cannot be a whole frame; it is passed over.
    if (needed == 0 || FAILED(sample->GetPointer(&bytes)) || !bytes || sample->GetActualDataLength() < 0
        || static_cast<size_t>(sample->GetActualDataLength()) < needed)
        return S_OK;
    m_renderer->RenderFrame(bytes, m_width, m_height);
    return S_OK;
}

} // namespace kit
