// The keying filter object: construction, destruction, its interfaces, its property page and
// its persisted effect settings.
#include "filter/CEZrgb24.h"

#include "filter/BackgroundPreparation.h"
#include "filter/EffectTiming.h"
#include "platform/com/ComApi.h"
#include "platform/gdiplus/GdiplusStartup.h"

#include <new>

namespace {

// Writes the value's low byte first, so an int32_t 0x01020304 goes out as 04 03 02 01 whatever the
// host order; a negative value is sign-extended to 64 bits first and its low bytes are written.
template <typename T> HRESULT WriteLittleEndian(IStream* stream, T value)
{
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return stream->Write(bytes, sizeof(T), nullptr);
}

// A short read is a failure: a value half read from an old stream would be wrong.
template <typename T> HRESULT ReadLittleEndian(IStream* stream, T& value)
{
    uint8_t bytes[sizeof(T)];
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes, sizeof(T), &read);
    if (FAILED(hr))
        return hr;
    if (read != sizeof(T))
        return E_FAIL;
    // Bytes are put back least significant first; for an int32_t whose bytes are all 0xFF, the
    // 64-bit result 0xFFFFFFFF converts back to -1.
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= uint64_t {bytes[i]} << (8 * i);
    value = static_cast<T>(bits);
    return S_OK;
}

} // namespace

CUnknown* CEZrgb24::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    // A failed allocation returns null with E_OUTOFMEMORY rather than throwing; any other result
    // in hr comes from the base constructors.
    CEZrgb24* filter = new (std::nothrow) CEZrgb24(outer, hr);
    if (!filter && hr)
        *hr = E_OUTOFMEMORY;
    return filter;
}

CEZrgb24::CEZrgb24(IUnknown* outer, HRESULT* hr)
    : CTransformFilter(nullptr, outer, CLSID_KeyingFilter)
    , CPersistStream(outer, hr)
{
    m_effectStart = ReadEffectTiming(kEffectStartKey, kEffectStartDefault);
    m_effectLength = ReadEffectTiming(kEffectLengthKey, kEffectLengthDefault);
    // One start per filter, ended by its destructor; a failed start shows later as pictures
    // and text that cannot be made.
    const Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &startup, nullptr);
}

CEZrgb24::~CEZrgb24()
{
    // The picture is a GDI+ object, so it is released before GdiplusShutdown.
    filter::ReleaseBackgroundPicture(m_pBackgroundBitmap, m_backgroundData);
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

HRESULT CEZrgb24::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IIPEffect)
        return GetInterface(static_cast<IIPEffect*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CEZrgb24::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    // The caller frees the array with CoTaskMemFree, as ISpecifyPropertyPages requires.
    pages->cElems = 1;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_KeyingFilterPropertyPage;
    return S_OK;
}

HRESULT CEZrgb24::WriteSettings(IStream* stream)
{
    int32_t effect;
    {
        // Only the id is read under the lock; the stream writes then run without holding it.
        CAutoLock lock(&m_effectLock);
        effect = m_effectId;
    }
    HRESULT hr = WriteLittleEndian(stream, effect);
    if (SUCCEEDED(hr))
        hr = WriteLittleEndian(stream, m_effectStart);
    if (SUCCEEDED(hr))
        hr = WriteLittleEndian(stream, m_effectLength);
    // Any success code, S_FALSE included, comes back as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CEZrgb24::ReadFromStream(IStream* stream)
{
    int32_t effect = 0;
    HRESULT hr = ReadLittleEndian(stream, effect);
    if (FAILED(hr))
        return hr;
    {
        CAutoLock lock(&m_effectLock);
        // The id is stored before the timings are read, so a stream that ends after it still
        // changes the effect while the call fails.
        m_effectId = effect;
    }
    hr = ReadLittleEndian(stream, m_effectStart);
    if (SUCCEEDED(hr))
        hr = ReadLittleEndian(stream, m_effectLength);
    return FAILED(hr) ? hr : S_OK;
}
