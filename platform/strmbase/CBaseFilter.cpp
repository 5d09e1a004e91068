/*
 * Implements the base filter's COM interfaces on top of the pins a derived filter supplies. State
 * changes run under the shared filter lock: Stop deactivates the connected pins, Pause activates
 * them when leaving Stopped, and Run pauses first when needed and then starts them. m_state is
 * atomic so that streaming threads can read it without the lock. JoinFilterGraph keeps raw
 * pointers to the graph and its event sink, and NotifyEvent forwards through that sink. Register
 * and Unregister send GetSetupData to FilterMapper2.
 */
#include "platform/strmbase/CBaseFilter.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/Graph.h"
#include "platform/strmbase/CBasePin.h"
#include "platform/strmbase/CEnumPins.h"

#include <cwchar>
#include <new>

CBaseFilter::CBaseFilter(LPCWSTR name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* hr)
    : CUnknown(name, outer, hr)
    , m_lock(lock)
    , m_clsid(clsid)
{
}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    if (riid == IID_IAMovieSetup)
        return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_lock);
    HRESULT result = S_OK;
    // An already stopped filter skips its pins. Otherwise every connected pin is visited even
    // after a failure, the first failure is returned, and the state becomes Stopped regardless.
    if (m_state.load() != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Inactive();
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
    }
    m_state = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_lock);
    // From Paused or Running the pins are left alone. The first failed Active returns at once, and
    // the state stays unchanged.
    if (m_state.load() == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_lock);
    m_start = start;
    if (m_state.load() == State_Stopped) {
        // From Stopped, going through Pause activates the pins, so the filter passes Stopped,
        // Paused, Running.
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // When the filter is already running, the pins are not called again; only m_start changes.
    if (m_state.load() != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Run(start);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_state = State_Running;
    return S_OK;
}

// The timeout is ignored and the state is read atomically without the lock.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state.load();
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    CAutoLock lock(m_lock);
    m_clock = ComPtr<IReferenceClock>::AddRef(clock);
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    CAutoLock lock(m_lock);
    *clock = m_clock.Get();
    if (*clock)
        (*clock)->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    // The nothrow form lets an allocation failure become E_OUTOFMEMORY instead of throwing.
    auto* enumerator = new (std::nothrow) CEnumPins(this);
    if (!enumerator) {
        *pins = nullptr;
        return E_OUTOFMEMORY;
    }
    return GetInterface(static_cast<IEnumPins*>(enumerator), reinterpret_cast<void**>(pins));
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        if (candidate && candidate->Name() == id)
            return GetInterface(static_cast<IPin*>(candidate), reinterpret_cast<void**>(pin));
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    CAutoLock lock(m_lock);
    // wcsncpy does not terminate a truncated copy, so the last slot is set to the terminator
    // explicitly, keeping at most MAX_FILTER_NAME - 1 characters.
    std::wcsncpy(info->achName, m_name.c_str(), MAX_FILTER_NAME - 1);
    info->achName[MAX_FILTER_NAME - 1] = L'\0';
    // The graph is returned with a reference the caller must release.
    info->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    CAutoLock lock(m_lock);
    m_graph = graph;
    IMediaEventSink* sink = nullptr;
    if (graph && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))
        && sink)
        sink->Release(); // the graph owns the filter: holding it back would make a cycle
    // Leaving the graph (null) clears the sink, and a failed query also leaves it null; m_sink is
    // atomic because NotifyEvent reads it on streaming threads.
    m_sink = graph ? sink : nullptr;
    m_name = name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR* info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

namespace {

HRESULT RegisterWithMapper(const AMOVIESETUP_FILTER* setup, bool registering)
{
    // S_FALSE means there is no setup data, so no mapper is created.
    if (!setup)
        return S_FALSE;
    ComPtr<IFilterMapper2> mapper;
    const HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, mapper);
    if (FAILED(hr))
        return hr;
    return RegisterFilterSetup(mapper.Get(), *setup, registering);
}

} // namespace

HRESULT CBaseFilter::Register()
{
    return RegisterWithMapper(GetSetupData(), true);
}

HRESULT CBaseFilter::Unregister()
{
    return RegisterWithMapper(GetSetupData(), false);
}

HRESULT CBaseFilter::NotifyEvent(LONG code, intptr_t param1, intptr_t param2)
{
    IMediaEventSink* sink = m_sink.load();
    // Outside a graph there is no sink, and the event is dropped with S_OK.
    return sink ? sink->Notify(code, param1, param2) : S_OK;
}
