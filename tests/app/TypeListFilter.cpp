/*
 * A single-threaded test source with one output pin that offers a fixed list of media types and
 * records what is set on it. The filter owns the type list, the lock and the pin. The pin reads
 * the list through its owner for both GetMediaType and the IAMStreamConfig capability calls, and
 * writes the last SetFormat type back to the owner. Camera control reads its ranges from a map the
 * test fills and logs every Set without checking it.
 */
#include "tests/app/TypeListFilter.h"

#include "platform/com/ComApi.h"
#include "platform/strmbase/CBaseOutputPin.h"
#include "tests/support/filters/TestVideo.h"

namespace testapp {

CMediaType VideoType(LONG width, LONG height, DWORD bitRate, bool videoInfo)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    // Without videoInfo the type carries no format block, so no size or bit rate can be read from
    // it.
    if (!videoInfo) {
        type.SetFormatType(&FORMAT_None);
        return type;
    }
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    info->dwBitRate = bitRate;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = 24;
    return type;
}

class TypeListFilter::Pin final : public CBaseOutputPin, public IAMStreamConfig {
public:
    explicit Pin(TypeListFilter* filter)
        : CBaseOutputPin(L"Type list pin", filter, &filter->m_lock, nullptr, L"Capture")
        , m_owner(filter)
    {
    }

    // Both base classes declare IUnknown, so these resolve it to CBasePin's.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // IAMStreamConfig is answered with this pin. Every other interface falls through to
        // CBaseOutputPin.
        if (ppv && riid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
        return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    // Every type is accepted, including types not in the list.
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // Position n offers m_types[n], in the order the test built the list.
        return testfilters::OfferedType(position, m_owner->m_types, type);
    }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }

    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        // Copies the caller's type, so the caller keeps ownership of its own. A later SetFormat
        // replaces it.
        m_owner->m_setFormat = CMediaType(*type);
        return S_OK;
    }
    HRESULT GetFormat(AM_MEDIA_TYPE**) override { return E_NOTIMPL; }
    HRESULT GetNumberOfCapabilities(int* count, int* size) override
    {
        // With CapsFailure::Count the count itself fails, before any type can be read.
        if (m_owner->m_capsFailure == CapsFailure::Count)
            return E_FAIL;
        *count = static_cast<int>(m_owner->m_types.size());
        *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        // An index outside the list returns S_FALSE, not an error. For example, index 3 of three
        // types.
        if (index < 0 || static_cast<size_t>(index) >= m_owner->m_types.size())
            return S_FALSE;
        // With LastFetch only the final index fails. With three types, indexes 0 and 1 succeed and
        // index 2 returns E_FAIL.
        if (m_owner->m_capsFailure == CapsFailure::LastFetch
            && static_cast<size_t>(index) + 1 == m_owner->m_types.size())
            return E_FAIL;
        *type = CreateMediaType(&m_owner->m_types[static_cast<size_t>(index)]);
        *reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps) = {};
        return S_OK;
    }

private:
    TypeListFilter* m_owner;
};

TypeListFilter::TypeListFilter(std::vector<CMediaType> types)
    : CBaseFilter(L"Type list source", nullptr, &m_lock, GUID_NULL)
    , m_types(std::move(types))
    , m_pin(std::make_unique<Pin>(this))
{
}

TypeListFilter::~TypeListFilter() = default;

ComPtr<TypeListFilter> TypeListFilter::Create(std::vector<CMediaType> types)
{
    // strmbase objects start with no references, so AddRef gives the returned pointer its first
    // one.
    return ComPtr<TypeListFilter>::AddRef(new TypeListFilter(std::move(types)));
}

HRESULT TypeListFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IID_IAMCameraControl)
        return GetInterface(static_cast<IAMCameraControl*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TypeListFilter::GetRange(
    LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue, LONG* capsFlags)
{
    const auto found = m_ranges.find(property);
    // A property the test left out of m_ranges reports E_PROP_ID_UNSUPPORTED, as a camera without
    // that control would.
    if (found == m_ranges.end())
        return E_PROP_ID_UNSUPPORTED;
    const CameraRange& range = found->second;
    *minimum = range.minimum;
    *maximum = range.maximum;
    *step = range.step;
    *defaultValue = range.defaultValue;
    *capsFlags = range.flags;
    return S_OK;
}

HRESULT TypeListFilter::Set(LONG property, LONG value, LONG flags)
{
    // Logged without checking it against the range, so tests can see values a camera would refuse.
    m_cameraSets.emplace_back(property, value, flags);
    return S_OK;
}

CBasePin* TypeListFilter::GetPin(int index)
{
    // Only index 0 exists, matching GetPinCount's 1. Any other index gives null.
    return index == 0 ? m_pin.get() : nullptr;
}

IPin* TypeListFilter::OutputPin()
{
    return m_pin.get();
}

} // namespace testapp
