/*
 * Maps the IAMCameraControl and IAMVideoProcAmp identifiers onto the device-neutral CameraProperty
 * through one table, checks each request and hands it, under the filter lock, to the derived
 * class's GetPropertyRange, GetProperty and SetProperty. The filter implements IAMCameraControl
 * itself, and a forwarder that shares the filter's reference count implements IAMVideoProcAmp.
 * Both reach the same RangeOf, SetOf and GetOf, with a flag that picks which half of the table
 * applies. IKsPropertySet only reports support, Load opens the device once, and ReportStreamError
 * turns a producer failure into graph events.
 */
#include "platform/capture/CaptureSourceFilter.h"

#include "platform/com/ComApi.h"

namespace platform {

namespace {

// One table row: the interface the identifier belongs to, its identifier on that interface, and
// the property the derived class is asked about.
struct PropertyRow {
    bool cameraControl; // IAMCameraControl, else IAMVideoProcAmp
    LONG id;
    CameraProperty property;
};

// Three camera-control rows and eight video-processing rows; an identifier not listed here is
// refused before the device is asked.
constexpr PropertyRow kProperties[] = {
    {true, CameraControl_Zoom, CameraProperty::Zoom},
    {true, CameraControl_Exposure, CameraProperty::Exposure},
    {true, CameraControl_Focus, CameraProperty::Focus},
    {false, VideoProcAmp_Brightness, CameraProperty::Brightness},
    {false, VideoProcAmp_Contrast, CameraProperty::Contrast},
    {false, VideoProcAmp_Saturation, CameraProperty::Saturation},
    {false, VideoProcAmp_Sharpness, CameraProperty::Sharpness},
    {false, VideoProcAmp_Gamma, CameraProperty::Gamma},
    {false, VideoProcAmp_WhiteBalance, CameraProperty::WhiteBalance},
    {false, VideoProcAmp_BacklightCompensation, CameraProperty::BacklightCompensation},
    {false, VideoProcAmp_Gain, CameraProperty::Gain},
};

constexpr LONG ERROR_BUSY = 170;
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr HRESULT E_ACCESSDENIED = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

} // namespace

// Each listed error has its own HRESULT except NotACaptureDevice and Unsupported, which share
// not-supported; a value outside the enumeration leaves the switch and becomes E_FAIL.
HRESULT CaptureErrorResult(CaptureError error)
{
    switch (error) {
    case CaptureError::None:
        return S_OK;
    case CaptureError::NotFound:
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case CaptureError::AccessDenied:
        return E_ACCESSDENIED;
    case CaptureError::Busy:
        return HRESULT_FROM_WIN32(ERROR_BUSY);
    case CaptureError::Gone:
        return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    case CaptureError::NotACaptureDevice:
    case CaptureError::Unsupported:
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    case CaptureError::InvalidArgument:
        return E_INVALIDARG;
    case CaptureError::OutOfMemory:
        return E_OUTOFMEMORY;
    case CaptureError::Io:
        return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }
    return E_FAIL;
}

// Its IUnknown calls go to the filter, so the forwarder has no reference count or identity of its
// own and lives exactly as long as the filter's m_procAmp; its three methods reach the shared code
// with cameraControl false.
struct CaptureSourceFilter::ProcAmp final : IAMVideoProcAmp {
    explicit ProcAmp(CaptureSourceFilter& filter)
        : m_filter(filter)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_filter.QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_filter.AddRef(); }
    ULONG Release() override { return m_filter.Release(); }
    HRESULT GetRange(
        LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue, LONG* capsFlags) override
    {
        return m_filter.RangeOf(false, property, minimum, maximum, step, defaultValue, capsFlags);
    }
    HRESULT Set(LONG property, LONG value, LONG flags) override
    {
        return m_filter.SetOf(false, property, value, flags);
    }
    HRESULT Get(LONG property, LONG* value, LONG* flags) override
    {
        return m_filter.GetOf(false, property, value, flags);
    }

    CaptureSourceFilter& m_filter;
};

// The pin receives the filter as its CaptureProducer and shares m_filterLock; CBaseFilter is given
// only the lock's address, so the lock need not be constructed yet.
CaptureSourceFilter::CaptureSourceFilter(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr)
    : CBaseFilter(name, outer, &m_filterLock, clsid, hr)
    , m_procAmp(std::make_unique<ProcAmp>(*this))
    , m_pin(new CapturePin(this, &m_filterLock, static_cast<CaptureProducer&>(*this), hr))
{
}

// The derived class stops its producer in its own destructor, before its device goes.
CaptureSourceFilter::~CaptureSourceFilter() = default;

HRESULT CaptureSourceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IAMCameraControl)
        return GetInterface(static_cast<IAMCameraControl*>(this), ppv);
    if (riid == IID_IAMVideoProcAmp)
        return GetInterface(m_procAmp.get(), ppv);
    if (riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    if (riid == IID_IPersistPropertyBag)
        return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CaptureSourceFilter::GetPin(int index)
{
    // Index 0 is the only pin, matching GetPinCount's 1; any other index, negative included, gives
    // null.
    return index == 0 ? m_pin.get() : nullptr;
}

// Linear search of the table. The interface flag is part of the key because the two interfaces
// number their properties in separate enumerations, so one identifier can name different
// properties.
bool CaptureSourceFilter::Lookup(bool cameraControl, LONG id, CameraProperty& property) const
{
    for (const PropertyRow& row : kProperties) {
        if (row.cameraControl == cameraControl && row.id == id) {
            property = row.property;
            return true;
        }
    }
    return false;
}

HRESULT CaptureSourceFilter::RangeOf(bool cameraControl, LONG id, LONG* minimum, LONG* maximum, LONG* step,
    LONG* defaultValue, LONG* capsFlags)
{
    // Pointers are checked before the identifier, so a null output gives E_POINTER even for an
    // unsupported property; on any failure the outputs are left untouched.
    if (!minimum || !maximum || !step || !defaultValue || !capsFlags)
        return E_POINTER;
    CameraProperty property;
    if (!Lookup(cameraControl, id, property))
        return E_PROP_ID_UNSUPPORTED;
    // The device is asked under the filter lock, so property calls run one at a time with each
    // other and with Load.
    CAutoLock lock(&m_filterLock);
    PropertyRange range;
    const HRESULT hr = GetPropertyRange(property, range);
    if (FAILED(hr))
        return hr;
    *minimum = range.minimum;
    *maximum = range.maximum;
    *step = range.step;
    *defaultValue = range.defaultValue;
    *capsFlags = range.flags;
    return S_OK;
}

HRESULT CaptureSourceFilter::SetOf(bool cameraControl, LONG id, LONG value, LONG flags)
{
    CameraProperty property;
    if (!Lookup(cameraControl, id, property))
        return E_PROP_ID_UNSUPPORTED;
    // Exactly one mode is accepted: zero, or auto and manual combined, is refused before the
    // device is asked.
    if (flags != kPropertyFlagAuto && flags != kPropertyFlagManual)
        return E_INVALIDARG;
    CAutoLock lock(&m_filterLock);
    PropertyRange range;
    const HRESULT hr = GetPropertyRange(property, range);
    if (FAILED(hr))
        return hr;
    // The requested mode must be one the device lists in its capability flags.
    if (!(range.flags & flags))
        return E_INVALIDARG;
    // Bounds are inclusive and apply only to a manual value. With a range of 0 to 255, value 300
    // in manual mode gives E_INVALIDARG, while 300 in auto mode reaches SetProperty. The step is
    // not checked.
    if (flags == kPropertyFlagManual && (value < range.minimum || value > range.maximum))
        return E_INVALIDARG;
    return SetProperty(property, value, flags);
}

HRESULT CaptureSourceFilter::GetOf(bool cameraControl, LONG id, LONG* value, LONG* flags)
{
    if (!value || !flags)
        return E_POINTER;
    CameraProperty property;
    if (!Lookup(cameraControl, id, property))
        return E_PROP_ID_UNSUPPORTED;
    CAutoLock lock(&m_filterLock);
    return GetProperty(property, *value, *flags);
}

HRESULT CaptureSourceFilter::GetRange(
    LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue, LONG* capsFlags)
{
    return RangeOf(true, property, minimum, maximum, step, defaultValue, capsFlags);
}

HRESULT CaptureSourceFilter::Set(LONG property, LONG value, LONG flags)
{
    return SetOf(true, property, value, flags);
}

HRESULT CaptureSourceFilter::Get(LONG property, LONG* value, LONG* flags)
{
    return GetOf(true, property, value, flags);
}

// Writing always fails: a set the device answers gives E_PROP_ID_UNSUPPORTED, and any other set
// gives the failure QuerySupported returned.
HRESULT CaptureSourceFilter::Set(REFGUID set, DWORD id, void*, DWORD, void*, DWORD)
{
    DWORD support = 0;
    const HRESULT hr = QuerySupported(set, id, &support);
    return FAILED(hr) ? hr : E_PROP_ID_UNSUPPORTED;
}

HRESULT CaptureSourceFilter::Get(REFGUID set, DWORD id, void*, DWORD, void*, DWORD, DWORD* returned)
{
    // The returned byte count is zeroed before anything else, so it reads zero whatever the
    // outcome.
    if (returned)
        *returned = 0;
    DWORD support = 0;
    const HRESULT hr = QuerySupported(set, id, &support);
    return FAILED(hr) ? hr : E_PROP_ID_UNSUPPORTED;
}

HRESULT CaptureSourceFilter::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    if (!support)
        return E_POINTER;
    *support = 0;
    CAutoLock lock(&m_filterLock);
    return QuerySupportedSet(set, id, support);
}

HRESULT CaptureSourceFilter::QuerySupportedSet(REFGUID, DWORD, DWORD*)
{
    // The base answers no set at all; TestCamera overrides this.
    return E_PROP_SET_UNSUPPORTED;
}

HRESULT CaptureSourceFilter::Load(IPropertyBag* bag, IErrorLog*)
{
    if (!bag)
        return E_POINTER;
    CAutoLock lock(&m_filterLock);
    // Only a successful load counts: after a failure Load may be tried again, and after a success
    // it returns E_UNEXPECTED.
    if (m_loaded)
        return E_UNEXPECTED;
    const HRESULT hr = LoadDevice(bag);
    m_loaded = SUCCEEDED(hr);
    return hr;
}

HRESULT CaptureSourceFilter::ReadText(IPropertyBag* bag, LPCOLESTR name, std::wstring& text)
{
    VARIANT value;
    VariantInit(&value);
    // Setting the type asks the bag for a string value.
    value.vt = VT_BSTR;
    const HRESULT hr = bag->Read(name, &value, nullptr);
    if (FAILED(hr))
        return hr;
    // A null BSTR reads as empty text; the length comes from SysStringLen, so embedded nulls are
    // kept.
    text.assign(value.bstrVal ? value.bstrVal : L"", value.bstrVal ? SysStringLen(value.bstrVal) : 0);
    VariantClear(&value);
    return S_OK;
}

void CaptureSourceFilter::ReportStreamError(HRESULT hr, bool deviceLost)
{
    // EC_ERRORABORT comes first, then EC_DEVICE_LOST carrying the filter's IBaseFilter pointer,
    // and last the end of stream on the pin.
    NotifyEvent(EC_ERRORABORT, hr, 0);
    if (deviceLost)
        NotifyEvent(EC_DEVICE_LOST, reinterpret_cast<intptr_t>(static_cast<IBaseFilter*>(this)), 0);
    m_pin->DeliverEndOfStream();
}

} // namespace platform
