/*
 * Carries a pin through connection. Connect tries a complete type on its own; otherwise it tries
 * the peer's enumerated types and then this pin's own, each through AttemptConnection. That step
 * runs the derived hooks CheckConnect, CheckMediaType and SetMediaType, then the peer's
 * ReceiveConnection, then CompleteConnect. ReceiveConnection is the other side of the same
 * handshake. A failure calls BreakConnect, and once m_connected is set also ForgetConnection, so a
 * failed attempt leaves no peer and an empty type. The remaining methods answer IPin queries from
 * m_connected, m_mt, the name and the direction.
 */
#include "platform/strmbase/CBasePin.h"

#include "platform/com/ComApi.h"
#include "platform/strmbase/CEnumMediaTypes.h"

#include <cwchar>

CBasePin::CBasePin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName,
    PIN_DIRECTION direction)
    : CUnknown(objectName, filter->GetOwner(), hr)
    , m_filter(filter)
    , m_lock(lock)
    , m_name(pinName ? pinName : L"")
    , m_direction(direction)
{
}

CBasePin::~CBasePin() = default;

HRESULT CBasePin::QueryInterface(REFIID riid, void** ppv)
{
    return NonDelegatingQueryInterface(riid, ppv);
}

ULONG CBasePin::AddRef()
{
    // Delegates to the owner, so holding a pin keeps its filter alive.
    return GetOwner()->AddRef();
}

ULONG CBasePin::Release()
{
    return GetOwner()->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IPin || riid == IID_IUnknown)
        return GetInterface(static_cast<IPin*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type)
{
    if (!receivePin)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    // Connections change only while the filter is stopped.
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (type) {
        const CMediaType hint(*type);
        return AgreeMediaType(receivePin, &hint);
    }
    return AgreeMediaType(receivePin, nullptr);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* type)
{
    // A complete hint is tried alone, without enumeration; a partial one (major type only, say)
    // filters the enumerated types instead.
    if (type && !type->IsPartiallySpecified())
        return AttemptConnection(receivePin, type);
    // The receiving pin's preferences first, then ours.
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    // The peer's types come first, so its preference wins when both lists hold an acceptable type.
    for (IPin* proposer : {receivePin, static_cast<IPin*>(this)}) {
        ComPtr<IEnumMediaTypes> types;
        if (FAILED(proposer->EnumMediaTypes(types.Receive())) || !types)
            continue;
        const HRESULT hr = TryMediaTypes(receivePin, type, types.Get());
        if (SUCCEEDED(hr))
            return hr;
        // A specific failure is kept over the generic code: if the peer's list ends with
        // VFW_E_TYPE_NOT_ACCEPTED and ours yields nothing, that code is returned.
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES)
            last = hr;
    }
    return last;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types)
{
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    AM_MEDIA_TYPE* candidate = nullptr;
    ULONG fetched = 0;
    while (types->Next(1, &candidate, &fetched) == S_OK && fetched == 1) {
        const CMediaType type(*candidate);
        // The enumerator's copy is freed at once; type is the local copy that is tried.
        DeleteMediaType(candidate);
        if (partial && !type.MatchesPartial(partial))
            continue;
        const HRESULT hr = AttemptConnection(receivePin, &type);
        if (SUCCEEDED(hr))
            return hr;
        last = hr;
    }
    return last;
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type)
{
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    if (CheckMediaType(type) != S_OK) {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Set before SetMediaType and the peer's ReceiveConnection, so every failure from here on must
    // also ForgetConnection.
    m_connected = ComPtr<IPin>::AddRef(receivePin);
    hr = SetMediaType(type);
    if (SUCCEEDED(hr)) {
        hr = receivePin->ReceiveConnection(this, type);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr))
                return S_OK;
            // The peer had accepted, so it is told to disconnect when our own completion fails.
            receivePin->Disconnect();
        }
    }
    BreakConnect();
    ForgetConnection();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    // CheckMediaType and SetMediaType take a CMediaType, so the offer is converted once.
    const CMediaType offered(*type);
    if (CheckMediaType(&offered) != S_OK) {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_connected = ComPtr<IPin>::AddRef(connector);
    hr = SetMediaType(&offered);
    if (SUCCEEDED(hr))
        hr = CompleteConnect(connector);
    if (SUCCEEDED(hr))
        return S_OK;
    BreakConnect();
    ForgetConnection();
    return hr;
}

HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_lock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // S_FALSE tells the caller there was nothing to disconnect.
    if (!m_connected)
        return S_FALSE;
    const HRESULT hr = BreakConnect();
    // When BreakConnect fails, the peer and type stay recorded.
    if (FAILED(hr))
        return hr;
    ForgetConnection();
    return S_OK;
}

void CBasePin::ForgetConnection()
{
    m_connected.Reset();
    // Cleared so ConnectionMediaType and CurrentMediaType show no stale type.
    m_mt.InitMediaType();
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    CAutoLock lock(m_lock);
    *pin = m_connected.Get();
    if (!*pin)
        return VFW_E_NOT_CONNECTED;
    (*pin)->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_lock);
    if (!m_connected) {
        *type = AM_MEDIA_TYPE {};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = m_filter;
    // The caller must release pFilter.
    m_filter->AddRef();
    info->dir = m_direction;
    // Longer names are cut to MAX_PIN_NAME - 1 characters; the last slot is set explicitly because
    // wcsncpy adds no terminator when it truncates.
    std::wcsncpy(info->achName, m_name.c_str(), MAX_PIN_NAME - 1);
    info->achName[MAX_PIN_NAME - 1] = L'\0';
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id)
{
    if (!id)
        return E_POINTER;
    // Room for the terminator: a 5-character name takes 6 WCHARs, 12 bytes with a 2-byte WCHAR;
    // the caller frees it with CoTaskMemFree.
    const size_t bytes = (m_name.size() + 1) * sizeof(WCHAR);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id)
        return E_OUTOFMEMORY;
    std::wmemcpy(*id, m_name.c_str(), m_name.size() + 1);
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const CMediaType candidate(*type);
    // Any result but S_OK, failure codes included, becomes S_FALSE.
    return CheckMediaType(&candidate) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    // nothrow new turns a failed allocation into E_OUTOFMEMORY instead of an exception.
    auto* enumerator = new (std::nothrow) CEnumMediaTypes(this);
    if (!enumerator) {
        *types = nullptr;
        return E_OUTOFMEMORY;
    }
    return GetInterface(static_cast<IEnumMediaTypes*>(enumerator), reinterpret_cast<void**>(types));
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    m_segmentStart = start;
    m_segmentStop = stop;
    m_segmentRate = rate;
    return S_OK;
}

HRESULT CBasePin::GetMediaType(int position, CMediaType*)
{
    // The default offers no types, so an enumeration over it ends at once.
    return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type)
{
    m_mt = *type;
    return S_OK;
}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION other;
    const HRESULT hr = pin->QueryDirection(&other);
    if (FAILED(hr))
        return hr;
    // Two input pins or two output pins cannot connect.
    return other == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*)
{
    return S_OK;
}

HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}
