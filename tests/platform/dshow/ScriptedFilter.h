#pragma once
// A filter for graph tests that streams nothing: its pins connect by subtype (an output offers
// its subtypes in order, an input takes any of its own), and its state changes are written to
// a shared log as "name:Stop", "name:Pause", "name:Run". One thread.
#include "platform/dshow/Filters.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PinSpec {
    std::wstring name;
    PIN_DIRECTION direction;
    std::vector<GUID> subtypes;
};

class ScriptedPin;

class ScriptedFilter final : public IBaseFilter {
public:
    using Log = std::vector<std::string>;

    static ComPtr<ScriptedFilter> Create(
        std::string name, const std::vector<PinSpec>& pins, std::shared_ptr<Log> log = nullptr);

    IPin* Pin(size_t index) const;
    FILTER_STATE State() const { return m_state; }
    IFilterGraph* Graph() const { return m_graph; }
    const std::wstring& JoinedName() const { return m_joinedName; }
    bool HasClock() const { return static_cast<bool>(m_clock); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override { return Enter(State_Stopped, "Stop"); }
    HRESULT Pause() override { return Enter(State_Paused, "Pause"); }
    HRESULT Run(REFERENCE_TIME) override { return Enter(State_Running, "Run"); }
    HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* info) override;

    // Makes Run fail with this result (S_OK: succeed again).
    void FailRunWith(HRESULT result) { m_runResult = result; }
    // The subtypes the pin offers or takes from its next connection on.
    void SetSubtypes(size_t pin, std::vector<GUID> subtypes);
    // Called inside every Pause, as a filter calling back into its graph would.
    void OnPause(std::function<void()> call) { m_onPause = std::move(call); }

private:
    ScriptedFilter(std::string name, std::shared_ptr<Log> log);
    ~ScriptedFilter();
    HRESULT Enter(FILTER_STATE state, const char* what);

    ULONG m_references = 1;
    std::string m_name;
    std::shared_ptr<Log> m_log;
    std::vector<std::unique_ptr<ScriptedPin>> m_pins;
    FILTER_STATE m_state = State_Stopped;
    IFilterGraph* m_graph = nullptr;
    std::wstring m_joinedName;
    ComPtr<IReferenceClock> m_clock;
    HRESULT m_runResult = S_OK;
    std::function<void()> m_onPause;
};
