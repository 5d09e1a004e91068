/*
 * Implements the filter graph manager. It owns the member filters and their unique names, connects
 * pins directly or through intelligent connect, and drives every member through stop, pause and
 * run in connection order. Each public method first takes an Operation, which serializes threads
 * on one mutex and lets a nested call on the owning thread go on without locking again; the *Held
 * variants expect to run inside one. Joining filters get the graph's own clock. Peer pins that
 * refused to disconnect are kept and disconnected at the next stop.
 */
#include "platform/dshow/graph/FilterGraph.h"

#include "platform/dshow/DshowResults.h"
#include "platform/dshow/VideoWindow.h"
#include "platform/dshow/graph/PinQueries.h"
#include "platform/dshow/graph/SystemClock.h"
#include "platform/strmbase/CEnumReferences.h"
#include "platform/user/MessageBoxPresenter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <unordered_set>

namespace graphserver {

namespace {

// Used when AddFilter gets a null or empty name.
constexpr const wchar_t* kDefaultName = L"Filter";

// Breaks the filter's connections on both sides; returns the peer pins that refused because
// their filter is not stopped.
std::vector<ComPtr<IPin>> DisconnectBothSides(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> refused;
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        if (ComPtr<IPin> peer = PeerOf(pin.Get())) {
            // The peer is asked first, and the filter's own pin is disconnected whatever the peer
            // answered.
            if (peer->Disconnect() == VFW_E_NOT_STOPPED)
                refused.push_back(std::move(peer));
            pin->Disconnect();
        }
    }
    return refused;
}

} // namespace

CUnknown* FilterGraph::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    if (outer) {
        *hr = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    auto* graph = new (std::nothrow) FilterGraph;
    if (!graph)
        *hr = E_OUTOFMEMORY;
    return graph;
}

FilterGraph::Operation::Operation(FilterGraph& graph)
    : m_graph(graph)
{
    // A nested call on the thread that already owns the operation neither locks nor records
    // itself, so only the outermost Operation holds the mutex.
    if (graph.m_operationThread.load() == std::this_thread::get_id())
        return;
    m_lock = std::unique_lock(graph.m_operation);
    // Other threads read this id without the mutex; seeing a different id, they go on to wait on
    // the mutex.
    graph.m_operationThread = std::this_thread::get_id();
}

FilterGraph::Operation::~Operation()
{
    // Only the owning Operation clears the id, and it does so in the body, before m_lock's
    // destructor unlocks, so a nested Operation never ends the outer hold.
    if (m_lock.owns_lock())
        m_graph.m_operationThread = std::thread::id();
}

FilterGraph::FilterGraph()
    : CUnknown(L"Filter graph", nullptr)
    , m_clock(ComPtr<IReferenceClock>::AddRef(new SystemClock))
{
}

FilterGraph::~FilterGraph()
{
    // Stopping first means no member is streaming while its connections are broken.
    StopFilters();
    for (const Member& member : m_filters)
        Leave(member);
}

HRESULT FilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IFilterGraph is answered through IGraphBuilder, which derives from it.
    if (riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IID_IMediaControl)
        return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IID_IMediaPosition)
        return GetInterface(static_cast<IMediaPosition*>(this), ppv);
    if (riid == IID_IMediaEventSink)
        return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    // IVideoWindow is not the graph's own interface: the first member filter that has it answers.
    if (riid == IID_IVideoWindow)
        return QueryFilters(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT FilterGraph::QueryFilters(REFIID riid, void** ppv)
{
    *ppv = nullptr;
    std::vector<ComPtr<IBaseFilter>> filters;
    {
        // The lock is held only while the member list is copied.
        const Operation operation(*this);
        if (!operation)
            return VFW_E_WRONG_STATE;
        for (const Member& member : m_filters)
            filters.push_back(member.filter);
    }
    // Asked without the lock: a filter answers for itself alone.
    for (const ComPtr<IBaseFilter>& filter : filters) {
        if (SUCCEEDED(filter->QueryInterface(riid, ppv)))
            return S_OK;
    }
    return E_NOINTERFACE;
}

bool FilterGraph::Contains(IBaseFilter* filter) const
{
    return std::any_of(m_filters.begin(), m_filters.end(),
        [filter](const Member& member) { return member.filter.Get() == filter; });
}

bool FilterGraph::NameInUse(const std::wstring& name) const
{
    return std::any_of(
        m_filters.begin(), m_filters.end(), [&name](const Member& member) { return member.name == name; });
}

std::wstring FilterGraph::UniqueName(LPCWSTR wanted, bool& renamed) const
{
    // Room for the terminator and a " 0001"-style suffix within MAX_FILTER_NAME.
    constexpr size_t kSuffixLength = 5;
    // A null or empty name falls back to kDefaultName.
    std::wstring name = wanted && *wanted ? wanted : kDefaultName;
    // Truncated so the name and its terminator fit in MAX_FILTER_NAME.
    name.resize(std::min<size_t>(name.size(), MAX_FILTER_NAME - 1));
    renamed = NameInUse(name);
    if (!renamed)
        return name;
    // Shortened again so that the name plus a " 0001" suffix stays within MAX_FILTER_NAME - 1
    // characters.
    name.resize(std::min<size_t>(name.size(), MAX_FILTER_NAME - 1 - kSuffixLength));
    for (unsigned number = 1;; ++number) {
        wchar_t suffix[16];
        // For example, when "Filter" is taken the result is "Filter 0001", then "Filter 0002", and
        // so on.
        std::swprintf(suffix, 16, L" %04u", number);
        std::wstring candidate = name + suffix;
        if (!NameInUse(candidate))
            return candidate;
    }
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    if (!filter)
        return E_POINTER;
    const Operation operation(*this);
    return operation ? AddFilterHeld(filter, name) : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::AddFilterHeld(IBaseFilter* filter, LPCWSTR name)
{
    // A filter already in the graph is refused rather than given a second name.
    if (Contains(filter))
        return E_INVALIDARG;
    bool renamed = false;
    std::wstring unique = UniqueName(name, renamed);
    // The filter is told its name before it is stored; if it refuses, the graph keeps no reference
    // to it.
    const HRESULT joined = filter->JoinFilterGraph(this, unique.c_str());
    if (FAILED(joined))
        return joined;
    m_filters.push_back({ComPtr<IBaseFilter>::AddRef(filter), std::move(unique)});
    filter->SetSyncSource(m_clock.Get());
    // Still a success, telling the caller that the filter took a name other than the one asked
    // for.
    return renamed ? VFW_S_DUPLICATE_NAME : S_OK;
}

void FilterGraph::Leave(const Member& member)
{
    // Peers that refused because their filter was running are remembered; StopFilters disconnects
    // them later.
    for (ComPtr<IPin>& refused : DisconnectBothSides(member.filter.Get()))
        m_orphanedPins.push_back(std::move(refused));
    // The clock and the graph pointer are taken from the filter only after its pins are
    // disconnected.
    member.filter->SetSyncSource(nullptr);
    member.filter->JoinFilterGraph(nullptr, nullptr);
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter)
{
    if (!filter)
        return E_POINTER;
    const Operation operation(*this);
    return operation ? RemoveFilterHeld(filter) : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::RemoveFilterHeld(IBaseFilter* filter)
{
    const auto found = std::find_if(m_filters.begin(), m_filters.end(),
        [filter](const Member& member) { return member.filter.Get() == filter; });
    if (found == m_filters.end())
        return VFW_E_NOT_FOUND;
    // The graph's reference goes last, after the filter has left.
    const Member member = std::move(*found);
    m_filters.erase(found);
    if (m_state != State_Stopped) {
        // Message boxes are released so that a streaming thread blocked on one cannot stall this
        // filter's Stop.
        const platform::MessageBoxReleaseScope stopping;
        member.filter->Stop();
    }
    Leave(member);
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** filters)
{
    if (!filters)
        return E_POINTER;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    using FilterEnumerator = CEnumReferences<IEnumFilters, IBaseFilter>;
    // A copy of the member list, so later adds and removes do not change the enumerator.
    FilterEnumerator::List snapshot;
    for (const Member& member : m_filters)
        snapshot.push_back(member.filter);
    auto* enumerator = new (std::nothrow) FilterEnumerator(std::move(snapshot));
    if (!enumerator) {
        *filters = nullptr;
        return E_OUTOFMEMORY;
    }
    // GetInterface adds the caller's reference to the new enumerator.
    return GetInterface(static_cast<IEnumFilters*>(enumerator), reinterpret_cast<void**>(filters));
}

HRESULT FilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter)
{
    if (!name || !filter)
        return E_POINTER;
    *filter = nullptr;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    for (const Member& member : m_filters) {
        if (member.name == name) {
            *filter = ComPtr<IBaseFilter>(member.filter).Detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::PinInGraph(IPin* pin, PIN_DIRECTION wanted) const
{
    PIN_DIRECTION direction = PINDIR_INPUT;
    // Direction is checked before membership, so a wrong-direction pin gives
    // VFW_E_INVALID_DIRECTION even when its filter is not in the graph.
    if (FAILED(pin->QueryDirection(&direction)) || direction != wanted)
        return VFW_E_INVALID_DIRECTION;
    const ComPtr<IBaseFilter> filter = FilterOf(pin);
    return filter && Contains(filter.Get()) ? S_OK : VFW_E_NOT_IN_GRAPH;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    if (!output || !input)
        return E_POINTER;
    const Operation operation(*this);
    return operation ? ConnectDirectHeld(output, input, type) : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::ConnectDirectHeld(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    HRESULT hr = PinInGraph(output, PINDIR_OUTPUT);
    if (SUCCEEDED(hr))
        hr = PinInGraph(input, PINDIR_INPUT);
    if (FAILED(hr))
        return hr;
    // The output pin drives the connection; type is the proposed media type, or null to let the
    // pins choose.
    return output->Connect(input, type);
}

HRESULT FilterGraph::Reconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    // Connections change only while the filters are stopped.
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    const ComPtr<IPin> peer = PeerOf(pin);
    if (!peer)
        return VFW_E_NOT_CONNECTED;
    PIN_DIRECTION direction = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&direction)))
        return E_FAIL;
    // Whichever end is passed in, the two pins are sorted by direction, since ConnectDirectHeld
    // takes the output pin first.
    IPin* output = direction == PINDIR_OUTPUT ? pin : peer.Get();
    IPin* input = direction == PINDIR_OUTPUT ? peer.Get() : pin;
    // Both ends are disconnected, then connected again with no type imposed.
    output->Disconnect();
    input->Disconnect();
    return ConnectDirectHeld(output, input, nullptr);
}

HRESULT FilterGraph::Disconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    const Operation operation(*this);
    return operation ? DisconnectHeld(pin) : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::DisconnectHeld(IPin* pin)
{
    // Only this pin is disconnected; its peer keeps its side until it is disconnected too.
    return pin->Disconnect();
}

HRESULT FilterGraph::SetDefaultSyncSource()
{
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    // Gives the graph's clock to every member again, including any that was given another clock.
    for (const Member& member : m_filters)
        member.filter->SetSyncSource(m_clock.Get());
    return S_OK;
}

HRESULT FilterGraph::Connect(IPin* output, IPin* input)
{
    if (!output || !input)
        return E_POINTER;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    // A direct connection with no media type is tried first.
    const HRESULT direct = ConnectDirectHeld(output, input, nullptr);
    if (SUCCEEDED(direct))
        return direct;
    // Pins in the wrong direction, outside the graph or already taken cannot be helped.
    if (direct == VFW_E_INVALID_DIRECTION || direct == VFW_E_NOT_IN_GRAPH)
        return direct;
    if (PeerOf(output) || PeerOf(input))
        return VFW_E_ALREADY_CONNECTED;
    // Intelligent connect runs inside this Operation, so the graph stays held for the whole
    // search.
    return IntelligentConnect(*this).Connect(output, input);
}

HRESULT FilterGraph::Render(IPin* output)
{
    if (!output)
        return E_POINTER;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    const HRESULT inGraph = PinInGraph(output, PINDIR_OUTPUT);
    if (FAILED(inGraph))
        return inGraph;
    // Render starts only from an unconnected output pin.
    if (PeerOf(output))
        return VFW_E_ALREADY_CONNECTED;
    return IntelligentConnect(*this).Render(output);
}

std::vector<ComPtr<IBaseFilter>> FilterGraph::DownstreamFirst() const
{
    std::vector<ComPtr<IBaseFilter>> order;
    std::unordered_set<IBaseFilter*> visited;
    // Depth first along output connections; a filter is listed once everything it feeds is.
    std::function<void(const ComPtr<IBaseFilter>&)> visit = [&](const ComPtr<IBaseFilter>& filter) {
        // Each filter is visited once, which also ends the walk around any cycle.
        if (!visited.insert(filter.Get()).second)
            return;
        for (const ComPtr<IPin>& pin : PinsOf(filter.Get(), PINDIR_OUTPUT)) {
            const ComPtr<IBaseFilter> next = FilterOf(PeerOf(pin.Get()).Get());
            // Peers outside the graph are not followed.
            if (next && Contains(next.Get()))
                visit(next);
        }
        // Post-order: source→converter→renderer yields renderer, converter, source.
        order.push_back(filter);
    };
    // Every member is reached, including filters with no connections.
    for (const Member& member : m_filters)
        visit(member.filter);
    return order;
}

HRESULT FilterGraph::StopFilters()
{
    // A streaming thread waiting on a message box would hold up the stop for good.
    const platform::MessageBoxReleaseScope stopping;
    std::vector<ComPtr<IBaseFilter>> order = DownstreamFirst();
    // Reversed, so upstream filters stop before the filters they feed; the example above stops
    // source, converter, renderer.
    std::reverse(order.begin(), order.end());
    HRESULT result = S_OK;
    for (const ComPtr<IBaseFilter>& filter : order) {
        const HRESULT hr = filter->Stop();
        // Every filter is asked to stop; the first failure is returned, but it does not end the
        // loop.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    for (const ComPtr<IPin>& pin : m_orphanedPins) {
        // A refused pin that has since connected to a current member is left alone; one whose peer
        // is gone or outside the graph is disconnected now that the filters are stopped.
        const ComPtr<IBaseFilter> peerFilter = FilterOf(PeerOf(pin.Get()).Get());
        if (!peerFilter || !Contains(peerFilter.Get()))
            pin->Disconnect();
    }
    m_orphanedPins.clear();
    // The graph counts as stopped even when a filter failed to stop.
    m_state = State_Stopped;
    return result;
}

HRESULT FilterGraph::ChangeState(FILTER_STATE target, REFERENCE_TIME start)
{
    HRESULT result = S_OK;
    // Downstream filters change state before the filters that feed them.
    for (const ComPtr<IBaseFilter>& filter : DownstreamFirst()) {
        const HRESULT hr = target == State_Running ? filter->Run(start) : filter->Pause();
        if (FAILED(hr)) {
            // One failure stops the whole graph and returns that error.
            StopFilters();
            return hr;
        }
        // Any success other than S_OK, from a filter still on its way to the new state, makes the
        // result S_FALSE.
        if (hr != S_OK)
            result = S_FALSE;
    }
    m_state = target;
    return result;
}

HRESULT FilterGraph::Run()
{
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    if (m_state == State_Running)
        return S_OK;
    HRESULT paused = S_OK;
    // A stopped graph passes through paused before it runs.
    if (m_state == State_Stopped) {
        paused = ChangeState(State_Paused, 0);
        if (FAILED(paused))
            return paused;
    }
    REFERENCE_TIME start = 0;
    // The run's start time is the clock's current time.
    m_clock->GetTime(&start);
    const HRESULT ran = ChangeState(State_Running, start);
    // A failure or S_FALSE from running wins; otherwise the pause result is returned, which is
    // S_FALSE if pausing did not complete.
    return FAILED(ran) || ran == S_FALSE ? ran : paused;
}

HRESULT FilterGraph::Pause()
{
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    // Already paused: no filter is called again.
    if (m_state == State_Paused)
        return S_OK;
    return ChangeState(State_Paused, 0);
}

HRESULT FilterGraph::Stop()
{
    const Operation operation(*this);
    return operation ? StopFilters() : VFW_E_WRONG_STATE;
}

HRESULT FilterGraph::GetState(LONG milliseconds, OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    const Operation operation(*this);
    if (!operation)
        return VFW_E_WRONG_STATE;
    *state = m_state;
    HRESULT result = S_OK;
    for (const Member& member : m_filters) {
        FILTER_STATE filterState = State_Stopped;
        // A negative wait is treated as zero.
        const HRESULT hr
            = member.filter->GetState(static_cast<DWORD>(std::max<LONG>(milliseconds, 0)), &filterState);
        // *state has already been written, so it is set even when a filter fails.
        if (FAILED(hr))
            return hr;
        // Any filter still in transition makes the whole answer intermediate.
        if (hr == VFW_S_STATE_INTERMEDIATE)
            result = VFW_S_STATE_INTERMEDIATE;
    }
    return result;
}

HRESULT FilterGraph::get_Duration(double* length)
{
    // A live graph has no length, so zero is reported.
    if (!length)
        return E_POINTER;
    *length = 0.0;
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(double)
{
    // Live sources cannot be seeked.
    return E_NOTIMPL;
}

HRESULT FilterGraph::get_CurrentPosition(double* time)
{
    // The position is always reported as zero.
    if (!time)
        return E_POINTER;
    *time = 0.0;
    return S_OK;
}

HRESULT FilterGraph::Notify(LONG, intptr_t, intptr_t)
{
    // Events from filters are accepted and not kept.
    return S_OK;
}

} // namespace graphserver
