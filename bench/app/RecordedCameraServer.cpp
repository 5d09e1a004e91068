// A camera that only replays a recording: the benchmarks' yardstick for what the program costs
// when its camera does no work of its own. Installed like a test camera (its description gives
// the formats), it records one frame of the green-screen scene per start and from then on copies
// it out at the format's rate. It has no camera properties.
#include "bench/app/RecordedCamera.h"
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/CaptureMediaTypes.h"
#include "platform/capture/CaptureSourceFilter.h"
#include "platform/capture/TestCameraDescription.h"
#include "platform/capture/TestCameraEncoder.h"
#include "platform/capture/TestCameraPicture.h"
#include "platform/com/Text.h"
#include "platform/strmbase/DllEntry.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace platform;

// The camera's frame data lives in m_recording. Record writes it while no replay thread exists,
// and the thread that Replay runs then only reads it. StopProducing is the one way that thread
// ends.
class RecordedCamera final : public CaptureSourceFilter {
public:
    // The constructor reports its own result through hr via the base class. When the allocation
    // itself fails, this returns null and sets E_OUTOFMEMORY, but only when the caller passed an
    // hr to write.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr)
    {
        auto* camera = new (std::nothrow) RecordedCamera(outer, hr);
        if (!camera && hr)
            *hr = E_OUTOFMEMORY;
        return camera;
    }
    // The replay thread must be joined here, before m_recording, the mutex and the condition
    // variable are destroyed under it.
    ~RecordedCamera() override { StopProducing(); }

protected:
    // The device's property bag holds the path of a description file. A description that fails to
    // parse yields ERROR_INVALID_DATA, and the parser's error text is dropped. A description that
    // parses gives the pin the formats it offers.
    HRESULT LoadDevice(IPropertyBag* bag) override
    {
        std::wstring path;
        HRESULT hr = ReadText(bag, kDescriptionFileProperty, path);
        if (FAILED(hr))
            return hr;
        std::string error;
        const auto description = TestCameraDescription::Read(std::filesystem::path(ToUtf8(path)), error);
        if (!description)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        Pin().SetFormats(description->formats);
        return S_OK;
    }
    HRESULT GetPropertyRange(CameraProperty, PropertyRange&) override { return E_PROP_ID_UNSUPPORTED; }
    HRESULT GetProperty(CameraProperty, LONG&, LONG&) override { return E_PROP_ID_UNSUPPORTED; }
    HRESULT SetProperty(CameraProperty, LONG, LONG) override { return E_PROP_ID_UNSUPPORTED; }

    HRESULT StartProducing(const CaptureFormat& format) override
    {
        // Stopping first means Record never rewrites m_recording while an earlier replay thread is
        // still copying from it.
        StopProducing();
        Record(format);
        // StopProducing leaves the flag true, so it has to be cleared before the new thread's
        // first wait.
        m_stopping = false;
        m_thread = std::thread(&RecordedCamera::Replay, this, format);
        return S_OK;
    }
    void StopProducing() override
    {
        // When no replay is running there is nothing to stop, so calling this twice, or before any
        // start, does nothing.
        if (!m_thread.joinable())
            return;
        {
            // Setting the flag under the mutex means the thread cannot check it, miss the change,
            // and then sleep through the notify.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    RecordedCamera(IUnknown* outer, HRESULT* hr)
        : CaptureSourceFilter(L"Recorded camera", outer, CLSID_RecordedCamera, hr)
    {
    }

    // Every property level is set to 0.5. The scene is rendered at 3 bytes per pixel, which is
    // 2,764,800 bytes at 1280 x 720. The recording is first sized to a full capture frame and then
    // cut to the length the encoder returns.
    void Record(const CaptureFormat& format)
    {
        const size_t pixels = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
        std::vector<uint8_t> picture(pixels * 3);
        PropertyLevels neutral;
        neutral.fill(0.5);
        TestCameraPicture(TestCameraScene::GreenScreen, format.width, format.height)
            .Render(neutral, picture.data());
        m_recording.resize(CaptureFrameBytes(format));
        m_recording.resize(
            TestCameraEncoder(format).Encode(picture.data(), m_recording.data(), m_recording.size()));
    }

    void Replay(CaptureFormat format)
    {
        // Frame times count 100 ns units, so dividing by 10 gives microseconds; 333333 becomes
        // 33333 µs, about 30 frames a second.
        const auto interval = std::chrono::microseconds(format.averageTimePerFrame / 10);
        // Starting from now lets the first wait return at once, so the first frame goes out
        // without delay.
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            {
                // The lock is held only for the wait, so StopProducing is never blocked while a
                // frame is being copied. A true result from wait_until means the stop flag was
                // set.
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, next, [&] { return m_stopping; }))
                    return;
            }
            next += interval;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            Pin().DeliverFrame(
                [&](BYTE* buffer, size_t capacity) {
                    // An empty recording, or one larger than the buffer, is not copied, and zero
                    // bytes are reported.
                    if (m_recording.empty() || m_recording.size() > capacity)
                        return size_t {0};
                    std::memcpy(buffer, m_recording.data(), m_recording.size());
                    return m_recording.size();
                },
                std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10);
            // When a delivery overruns its slot, the schedule restarts from now. Without this, the
            // loop would fire a burst of back-to-back frames to catch up.
            next = std::max(next, std::chrono::steady_clock::now());
        }
    }

    std::vector<uint8_t> m_recording; // written before the replay thread starts
    std::mutex m_mutex;
    // This lets StopProducing wake the replay thread before its next frame is due.
    std::condition_variable m_wake;
    bool m_stopping = false; // guarded by m_mutex
    // This is joinable only between a start and the next stop.
    std::thread m_thread;
};

} // namespace

// The table's only entry maps CLSID_RecordedCamera to CreateInstance, and g_cTemplates gives the
// number of entries.
CFactoryTemplate g_Templates[] = {
    {L"Recorded Camera", &CLSID_RecordedCamera, RecordedCamera::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
