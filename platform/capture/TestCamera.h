#pragma once
// The test camera (CLSID_TestCamera): a software video-input device made from a description
// file (TestCameraDescription.h). It offers the file's formats, camera properties and property
// sets, makes frames of its scene that follow the property values (TestCameraPicture.h) in
// the chosen subtype and size (each frame drawn and encoded once per set of values, then
// copied out), and appends every value and flag set on it to a log beside
// the description ("<description>.log", one "<property> <value> auto|manual" line per set),
// so tests can see what an application did to the camera.
#include "platform/capture/CaptureSourceFilter.h"
#include "platform/capture/TestCameraPicture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace platform {

// The name of the thread that makes a test camera's frames and delivers them downstream.
inline constexpr const char* kTestCameraThreadName = "tw-test-camera";

class TestCamera final : public CaptureSourceFilter {
public:
    // The class factory's entry: an empty camera, given its description by Load
    // ("DescriptionFile").
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    ~TestCamera() override;

    // The log of values set, for a description file. [any thread]
    static std::filesystem::path LogPath(const std::filesystem::path& descriptionFile);

    // Runs as any filter does; S_FALSE in place of S_OK when the description says
    // "still-starting yes". [control thread]
    HRESULT Run(REFERENCE_TIME start) override;

protected:
    HRESULT LoadDevice(IPropertyBag* bag) override;
    HRESULT GetPropertyRange(CameraProperty property, PropertyRange& range) override;
    HRESULT GetProperty(CameraProperty property, LONG& value, LONG& flags) override;
    HRESULT SetProperty(CameraProperty property, LONG value, LONG flags) override;
    HRESULT QuerySupportedSet(REFGUID set, DWORD id, DWORD* support) override;

    // Refuses with HRESULT_FROM_WIN32(ERROR_BUSY) when the description says "in-use yes",
    // else starts the frame thread. [control thread]
    HRESULT StartProducing(const CaptureFormat& format) override;
    void StopProducing() override;

private:
    TestCamera(IUnknown* outer, HRESULT* hr);
    PropertyLevels Levels() const; // [frame thread]
    void Produce(CaptureFormat format); // [frame thread]

    std::filesystem::path m_descriptionFile;
    TestCameraDescription m_description;
    // Current values and modes, written on the control thread, read by the frame thread.
    mutable std::mutex m_valuesMutex;
    std::array<LONG, kCameraPropertyCount> m_values {};
    std::array<LONG, kCameraPropertyCount> m_flags {};

    std::mutex m_threadMutex;
    std::condition_variable m_wake;
    bool m_stopping = false; // guarded by m_threadMutex
    std::thread m_thread;
};

} // namespace platform
