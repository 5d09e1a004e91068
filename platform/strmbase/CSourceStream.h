#pragma once
// An output pin with a streaming thread of its own: started when the filter leaves the stopped
// state, it takes an empty sample, has FillBuffer fill it and delivers it, until FillBuffer
// ends the stream or the filter stops. Stopping decommits the allocator before joining the
// thread, so a thread waiting for a buffer returns at once.
#include "platform/strmbase/CBaseOutputPin.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CSource;

class CSourceStream : public CBaseOutputPin {
public:
    // Adds itself to filter, which owns it from then on.
    CSourceStream(LPCWSTR objectName, HRESULT* hr, CSource* filter, LPCWSTR pinName);
    ~CSourceStream() override;

    // Fills the next frame: S_OK delivers it, S_FALSE ends the stream (end of stream is sent
    // downstream), a failure ends it with EC_ERRORABORT. [streaming thread]
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    // Before the first and after the last frame of a run. [streaming thread]
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }

    // Commit the allocator and start the thread; stop and join it. [control thread]
    HRESULT Active() override;
    HRESULT Inactive() override;

    // Asks the thread to end, frees it from a buffer wait and joins it. [control thread]
    void StopThread();

protected:
    // Sleeps until deadline, woken at once when the control thread asks the streaming thread to
    // end: false then. A FillBuffer that paces its frames waits here. [streaming thread]
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    void StreamingLoop();

    CSource* m_source;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested {false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal; // notified, under m_stopMutex, when a stop is asked
};
