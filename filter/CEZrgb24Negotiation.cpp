// The keying filter's media types and buffers: RGB24 video in, the very same type out, one
// output buffer of the input sample size.
#include "filter/CEZrgb24.h"
#include "platform/strmbase/CTransformInputPin.h"

bool CEZrgb24::IsSupportedType(const CMediaType* type)
{
    if (!type || type->majortype != MEDIATYPE_Video || type->subtype != MEDIASUBTYPE_RGB24)
        return false;
    // The format type is not looked at, but the block must hold a whole VIDEOINFOHEADER.
    if (!type->pbFormat || type->cbFormat < sizeof(VIDEOINFOHEADER))
        return false;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biBitCount == 24;
}

HRESULT CEZrgb24::CheckInputType(const CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (type->formattype != FORMAT_VideoInfo)
        return E_INVALIDARG;
    return IsSupportedType(type) ? S_OK : E_FAIL;
}

HRESULT CEZrgb24::CheckTransform(const CMediaType* input, const CMediaType* output)
{
    if (!input || !output)
        return E_POINTER;
    return IsSupportedType(input) && *input == *output ? S_OK : E_FAIL;
}

HRESULT CEZrgb24::GetMediaType(int position, CMediaType* type)
{
    if (!m_input->IsConnected())
        return E_UNEXPECTED;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    if (!type)
        return E_POINTER;
    const CMediaType& current = m_input->CurrentMediaType();
    *type = current;
    // The copy drops a format block it cannot allocate: a type without it is not the input's.
    return type->FormatLength() == current.FormatLength() ? S_OK : E_OUTOFMEMORY;
}

HRESULT CEZrgb24::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (!m_input->IsConnected())
        return E_UNEXPECTED;
    if (!allocator || !props)
        return E_POINTER;
    props->cBuffers = 1;
    props->cbBuffer = static_cast<LONG>(m_input->CurrentMediaType().GetSampleSize());
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}
