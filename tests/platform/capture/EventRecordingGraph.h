/*
 * Acts as the graph for filters tested alone. AddFilter and RemoveFilter only ask the filter to
 * join or leave it. Notify appends each reported event under a mutex and wakes waiters, so filter
 * threads can report while the test thread blocks in WaitForEvent or copies the history with
 * Events.
 */
#pragma once
// A stand-in graph for filters tested alone: it builds nothing and records the events its
// filters report through IMediaEventSink, for the test thread to wait on.
#include "platform/dshow/Graph.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform::testing {

// Keeps the code and first parameter of a notification; the second parameter is dropped.
struct GraphEvent {
    LONG code;
    intptr_t param1;
};

// Lives on the test's stack; filters keep no reference on their graph.
class EventRecordingGraph final : public IFilterGraph, public IMediaEventSink {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IFilterGraph)
            *ppv = static_cast<IFilterGraph*>(this);
        else if (riid == IID_IMediaEventSink)
            *ppv = static_cast<IMediaEventSink*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // The counts are constant and Release never deletes, since the object's lifetime is the test's
    // scope.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override
    {
        // No list of filters is kept, which is why enumeration and lookup by name answer
        // E_NOTIMPL.
        return filter->JoinFilterGraph(this, name);
    }
    HRESULT RemoveFilter(IBaseFilter* filter) override { return filter->JoinFilterGraph(nullptr, nullptr); }
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin* pin) override { return pin->Disconnect(); }
    HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }

    // [any thread]
    HRESULT Notify(LONG code, intptr_t param1, intptr_t) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back({code, param1});
        }
        m_changed.notify_all();
        return S_OK;
    }
    bool WaitForEvent(LONG code, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The predicate searches the whole history, so an event notified before the wait returns
        // true at once. False means the timeout passed with no event of that code.
        return m_changed.wait_for(lock, timeout, [&] {
            for (const GraphEvent& event : m_events)
                if (event.code == code)
                    return true;
            return false;
        });
    }
    std::vector<GraphEvent> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<GraphEvent> m_events;
};

} // namespace platform::testing
