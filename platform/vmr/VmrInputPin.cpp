/*
 * Takes uncompressed RGB video and hands each frame to the renderer. LayoutOf turns a media type
 * into a FrameLayout and rejects anything else. SetMediaType stores that layout when connecting.
 * Active decides whether samples may be kept or must be copied. Receive picks up a type change
 * carried on a sample, checks that the sample is long enough for the layout, and passes the bytes
 * on.
 */
#include "platform/vmr/VmrInputPin.h"

#include "platform/vmr/VideoMixingRenderer.h"

#include <cstdlib>

namespace vmr {

std::optional<FrameLayout> LayoutOf(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (type.majortype != MEDIATYPE_Video || !info || info->bmiHeader.biCompression != BI_RGB)
        return std::nullopt;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // The subtype and biBitCount must agree: RGB24 with a 32-bit header gives 0 and is rejected.
    const int bytesPerPixel = type.subtype == MEDIASUBTYPE_RGB24 && header.biBitCount == 24 ? 3
        : type.subtype == MEDIASUBTYPE_RGB32 && header.biBitCount == 32                 ? 4
                                                                                         : 0;
    // A width of at most 16384 keeps the stride at most 65536 bytes (16384 × 4), so the int stride
    // cannot overflow.
    constexpr LONG kLargest = 16384;
    if (!bytesPerPixel || header.biWidth <= 0 || header.biWidth > kLargest || header.biHeight == 0
        || std::abs(header.biHeight) > kLargest)
        return std::nullopt;
    FrameLayout layout;
    layout.width = header.biWidth;
    layout.height = std::abs(header.biHeight);
    layout.bytesPerPixel = bytesPerPixel;
    // Rows as the system's frames lay them: width times the pixel size, no padding.
    layout.stride = header.biWidth * bytesPerPixel;
    // A positive biHeight is a bottom-up bitmap, a negative one a top-down bitmap; a height of 0
    // was rejected above.
    layout.bottomUp = header.biHeight > 0;
    return layout;
}

VmrInputPin::VmrInputPin(VideoMixingRenderer* renderer, CCritSec* lock)
    : CBaseInputPin(L"VMR input pin", renderer, lock, nullptr, L"VMR Input0")
    , m_renderer(renderer)
{
}

HRESULT VmrInputPin::CheckMediaType(const CMediaType* type)
{
    // S_FALSE, not an error code, tells the caller the type is refused.
    return LayoutOf(*type) ? S_OK : S_FALSE;
}

HRESULT VmrInputPin::SetMediaType(const CMediaType* type)
{
    const std::optional<FrameLayout> layout = LayoutOf(*type);
    // A refused type returns before the base class sees it, so m_layout keeps its previous value.
    if (!layout)
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_layout = *layout;
    return CBaseInputPin::SetMediaType(type);
}

namespace {

constexpr LONG kBuffersToKeepSamples = 3;

} // namespace

HRESULT VmrInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props)
{
    if (!props)
        return E_POINTER;
    // Only the buffer count is asked for; the other fields stay as the caller filled them.
    props->cBuffers = kBuffersToKeepSamples;
    return S_OK;
}

HRESULT VmrInputPin::Active()
{
    ALLOCATOR_PROPERTIES props {};
    // With no allocator, failed properties or fewer than three buffers, frames are copied instead
    // of kept.
    m_keepSamples = m_allocator && SUCCEEDED(m_allocator->GetProperties(&props)) && props.cBuffers >= kBuffersToKeepSamples;
    return CBaseInputPin::Active();
}

HRESULT VmrInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // A non-S_OK result from the base class, for example S_FALSE, goes back upstream and nothing
    // is rendered.
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        // A changed type the pin cannot show leaves the old layout in place, and the sample is
        // judged against that layout.
        if (const std::optional<FrameLayout> layout = LayoutOf(*changed))
            m_layout = *layout;
        DeleteMediaType(changed);
    }
    BYTE* bytes = nullptr;
    const LONG length = sample->GetActualDataLength();
    // For example, 640×480 RGB32 needs 2560 × 480 = 1,228,800 bytes.
    const size_t needed = static_cast<size_t>(m_layout.stride) * static_cast<size_t>(m_layout.height);
    // A short sample is counted but not shown.
    if (FAILED(sample->GetPointer(&bytes)) || !bytes || length < 0 || static_cast<size_t>(length) < needed)
        m_renderer->Render(m_layout, nullptr, nullptr);
    else
        m_renderer->Render(m_layout, bytes, m_keepSamples ? sample : nullptr);
    // Always S_OK, even for a short sample, so upstream keeps streaming.
    return S_OK;
}

} // namespace vmr
