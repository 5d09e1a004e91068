#pragma once
// A renderer for tests: one input pin "In" that records every sample it receives (bytes,
// times, media times, flags, a changed media type, when it came), every end of stream and every flush and
// new segment, for the test thread to wait on and inspect.
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CBaseInputPin.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testfilters {

inline constexpr CLSID CLSID_RecordingSink {
    0x3c1d8a53, 0x7f0e, 0x4b6a, {0x9d, 0x21, 0x50, 0x8e, 0x7a, 0x11, 0xc4, 0x03}};

struct ReceivedSample {
    std::vector<BYTE> bytes;
    HRESULT timeResult;
    REFERENCE_TIME start;
    REFERENCE_TIME stop;
    HRESULT mediaTimeResult;
    LONGLONG mediaStart;
    LONGLONG mediaStop;
    bool syncPoint;
    bool preroll;
    bool discontinuity;
    // The type the sample carried when it changed, else empty.
    std::optional<CMediaType> mediaType;
    std::chrono::steady_clock::time_point received;
};

struct RecordingSinkOptions {
    // Which types the pin takes; by default RGB24 video in a VIDEOINFOHEADER.
    std::function<bool(const CMediaType&)> accepts;
    // Types the pin proposes when asked, in order.
    std::vector<CMediaType> preferredTypes;
    // Non-negative: the pin's allocator grants at most this many bytes per buffer, and the pin
    // takes no other allocator.
    LONG maxBufferBytes = -1;
    // Keep a reference on every sample until ReleaseHeldSamples, starving the upstream allocator.
    bool holdSamples = false;
    // Non-negative: at most this many of each sample's first bytes are recorded.
    LONG recordBytes = -1;
    // What Receive gives back after recording.
    HRESULT receiveResult = S_OK;
};

class RecordingSink : public CBaseFilter {
public:
    static ComPtr<RecordingSink> Create(RecordingSinkOptions options = {});
    ~RecordingSink() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    IPin* InputPin();

    // [any thread]
    std::vector<ReceivedSample> Samples() const;
    size_t SampleCount() const;
    int EndOfStreamCount() const;
    // The flushes and new segments in order: "BeginFlush", "EndFlush",
    // "NewSegment START STOP RATE".
    std::vector<std::string> StreamControls() const;
    // The type the pin connected with (empty when unconnected).
    CMediaType ConnectionType();
    bool WaitForSamples(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until count ends of stream have arrived in all.
    bool WaitForEndOfStream(
        int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void ReleaseHeldSamples();

private:
    class Pin;
    explicit RecordingSink(RecordingSinkOptions options);
    void Record(IMediaSample* sample);
    void RecordEndOfStream();
    void RecordStreamControl(std::string what);

    CCritSec m_filterLock;
    const RecordingSinkOptions m_options;
    std::unique_ptr<Pin> m_pin;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<ReceivedSample> m_samples;
    std::vector<ComPtr<IMediaSample>> m_held;
    int m_endOfStreams = 0;
    std::vector<std::string> m_streamControls;
};

} // namespace testfilters
