#pragma once
// The base of every filter: its state (stopped, paused, running), its graph, its clock and
// its pins. A derived filter supplies the pins through GetPinCount and GetPin and the lock
// that guards its state.
//
// Threads: the control thread (whoever drives the graph: Stop, Pause, Run, JoinFilterGraph,
// connections) holds the filter lock; streaming threads never take it, they read the state.
#include "platform/dshow/FilterMapper.h"
#include "platform/strmbase/AMovieSetup.h"
#include "platform/strmbase/CCritSec.h"
#include "platform/strmbase/CUnknown.h"

#include <atomic>
#include <string>

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
public:
    // lock guards the filter's state and is shared with its pins.
    CBaseFilter(LPCWSTR name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* hr = nullptr);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    // IBaseFilter, IMediaFilter, IPersist and IAMovieSetup. [any thread]
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetClassID(CLSID* clsid) override;

    // Each connected pin goes inactive (allocators decommitted) before the state is stopped.
    // [control thread]
    HRESULT Stop() override;
    // From stopped, each connected pin goes active first. [control thread]
    HRESULT Pause() override;
    // Pauses first when stopped; start is the stream time zero on the clock. [control thread]
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    // The filter keeps the graph without a reference, and the graph's event sink too.
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* info) override;

    // Registers the filter's setup data with the filter mapper (S_FALSE without setup data).
    HRESULT Register() override;
    HRESULT Unregister() override;

    virtual int GetPinCount() = 0;
    // The pin at index, or NULL past the last; the filter keeps it. [any thread]
    virtual CBasePin* GetPin(int index) = 0;
    // What Register gives the filter mapper; none by default.
    virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

    // [any thread]
    bool IsStopped() const { return m_state.load() == State_Stopped; }
    bool IsActive() const { return m_state.load() != State_Stopped; }
    FILTER_STATE State() const { return m_state.load(); }
    // The stream time zero given to Run.
    REFERENCE_TIME StreamStart() const { return m_start; }
    IFilterGraph* Graph() const { return m_graph; }
    CCritSec* FilterLock() const { return m_lock; }

    // Tells the graph's event sink, when the filter is in a graph. [any thread]
    HRESULT NotifyEvent(LONG code, intptr_t param1, intptr_t param2);

protected:
    std::atomic<FILTER_STATE> m_state {State_Stopped};
    REFERENCE_TIME m_start = 0;
    ComPtr<IReferenceClock> m_clock;

private:
    CCritSec* m_lock;
    CLSID m_clsid;
    std::wstring m_name;
    IFilterGraph* m_graph = nullptr;
    std::atomic<IMediaEventSink*> m_sink {nullptr};
};
