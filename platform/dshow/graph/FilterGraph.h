#pragma once
// The filter graph manager: holds the filters of one graph, connects their pins (directly or
// through registered filters), and moves them through stopped, paused and running together.
//
// Threads: building the graph and changing its state happen on the application's UI thread
// (calls from other threads are serialised). Filters stream on their own threads and may call
// QueryInterface, AddRef, Release and IMediaEventSink::Notify from there; no lock of the graph
// is held while it calls into a filter, except the one serialising graph operations, which a
// streaming thread never takes. That lock is not recursive: a filter calling one of the graph's
// operations from inside another (on the thread that holds it) is refused with
// VFW_E_WRONG_STATE rather than deadlocked.
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/IntelligentConnect.h"
#include "platform/strmbase/CUnknown.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace graphserver {

class FilterGraph final : public CUnknown,
                          public IGraphBuilder,
                          public IMediaControl,
                          public IMediaPosition,
                          public IMediaEventSink,
                          private GraphEditor {
public:
    // The class table's creation function; the graph cannot be aggregated
    // (CLASS_E_NOAGGREGATION).
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);

    // Any thread. The graph's own interfaces, and the video window of the first filter that has
    // one.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFilterGraph, UI thread. A name already in use gets a " 0001"-style suffix and the result
    // VFW_S_DUPLICATE_NAME; NULL or an empty name means "Filter".
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    // Stops the filter if the graph is not stopped, disconnects its pins on both sides and lets
    // it leave the graph. A peer whose filter is still running keeps its side of the connection
    // until the graph next stops. VFW_E_NOT_FOUND when it is not in this graph.
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    // Both pins' filters must be in this graph (VFW_E_NOT_IN_GRAPH), output an output pin and
    // input an input pin (VFW_E_INVALID_DIRECTION).
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    // Breaks the pin's connection on both sides and connects the same two pins again, letting
    // them negotiate a type anew. VFW_E_NOT_STOPPED unless the graph is stopped.
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override;

    // IGraphBuilder, UI thread.
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;

    // IMediaControl, UI thread. Filters are paused and run from the renderers up to the
    // sources and stopped from the sources down, so a source's streaming thread ends before
    // the filters it delivers to stop. A filter that fails to pause or run stops the whole
    // graph again and its result is returned.
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG milliseconds, OAFilterState* state) override;

    // IMediaPosition, UI thread: a graph of live sources has no duration and no position.
    HRESULT get_Duration(double* length) override;
    HRESULT put_CurrentPosition(double time) override;
    HRESULT get_CurrentPosition(double* time) override;

    // IMediaEventSink, any thread: filters report stream ends and errors; nothing in this
    // system reads them back, so they are accepted and dropped.
    HRESULT Notify(LONG eventCode, intptr_t param1, intptr_t param2) override;

private:
    struct Member {
        ComPtr<IBaseFilter> filter;
        std::wstring name;
    };

    // Holds the operation lock for one public operation; false when the calling thread is
    // already inside one.
    class Operation {
    public:
        explicit Operation(FilterGraph& graph);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        explicit operator bool() const { return m_lock.owns_lock(); }

    private:
        FilterGraph& m_graph;
        std::unique_lock<std::mutex> m_lock;
    };

    FilterGraph();
    // Stops the graph and lets every filter leave it.
    ~FilterGraph() override;

    // The operations with the operation lock held; intelligent connection calls them too.
    HRESULT AddFilterHeld(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilterHeld(IBaseFilter* filter) override;
    HRESULT ConnectDirectHeld(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT DisconnectHeld(IPin* pin) override;

    // The members in order: every filter after all filters it delivers to (downstream first).
    std::vector<ComPtr<IBaseFilter>> DownstreamFirst() const;
    // The interface from the first filter, in the graph's order, that answers it.
    HRESULT QueryFilters(REFIID riid, void** ppv);
    bool Contains(IBaseFilter* filter) const;
    bool NameInUse(const std::wstring& name) const;
    std::wstring UniqueName(LPCWSTR wanted, bool& renamed) const;
    HRESULT PinInGraph(IPin* pin, PIN_DIRECTION wanted) const;
    // Stops every filter from the sources down, then breaks the connections left to filters
    // removed while the graph ran.
    HRESULT StopFilters();
    // Brings every filter to paused, or to running at start; stops the graph on failure.
    HRESULT ChangeState(FILTER_STATE target, REFERENCE_TIME start);
    void Leave(const Member& member);

    // Serialises graph operations; m_operationThread is the thread inside one, if any.
    std::mutex m_operation;
    std::atomic<std::thread::id> m_operationThread;
    std::vector<Member> m_filters;
    // Pins of member filters that were connected to a filter removed while they ran.
    std::vector<ComPtr<IPin>> m_orphanedPins;
    FILTER_STATE m_state = State_Stopped;
    ComPtr<IReferenceClock> m_clock;
};

} // namespace graphserver
