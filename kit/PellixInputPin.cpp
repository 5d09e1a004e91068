#include "kit/PellixInputPin.h"

#include "kit/PellixRenderer.h"
#include "kit/Picture.h"

namespace kit {

PellixInputPin::PellixInputPin(PellixRenderer* renderer, CCritSec* lock, HRESULT* hr)
    : CBaseInputPin(L"Pellix input pin", renderer, lock, hr, L"Input")
    , m_renderer(renderer)
{
}

HRESULT PellixInputPin::CheckMediaType(const CMediaType* type)
{
    if (!type || type->majortype != MEDIATYPE_Video || type->subtype != MEDIASUBTYPE_RGB24)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const VIDEOINFOHEADER* info = VideoInfoOf(*type);
    if (!info)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight <= 0
        || header.biWidth > kMaxPictureSide || header.biHeight > kMaxPictureSide)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT PellixInputPin::Active()
{
    const VIDEOINFOHEADER* info = VideoInfoOf(m_mt);
    m_width = info ? info->bmiHeader.biWidth : 0;
    m_height = info ? info->bmiHeader.biHeight : 0;
    return CBaseInputPin::Active();
}

HRESULT PellixInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    // The base has checked a changed type; its size holds from this sample on.
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        if (const VIDEOINFOHEADER* info = VideoInfoOf(*changed)) {
            m_width = info->bmiHeader.biWidth;
            m_height = info->bmiHeader.biHeight;
        }
        DeleteMediaType(changed);
    }
    BYTE* bytes = nullptr;
    const size_t needed = static_cast<size_t>(m_width) * m_height * 3;
    // A short sample cannot be a whole frame; it is passed over.
    if (needed == 0 || FAILED(sample->GetPointer(&bytes)) || !bytes || sample->GetActualDataLength() < 0
        || static_cast<size_t>(sample->GetActualDataLength()) < needed)
        return S_OK;
    m_renderer->RenderFrame(bytes, m_width, m_height);
    return S_OK;
}

} // namespace kit
