#pragma once
// The description file of a test camera: a small line-oriented text of ours. Each line is a
// keyword and its values; '#' starts a comment.
//
//   name Studio Camera                      friendly name in the video-input category
//   scene green-screen                      or white-paper
//   in-use yes                              refuses to run, as a webcam another program holds
//   still-starting yes                      answers Run with S_FALSE (running, its start not yet
//                                           complete), as some webcams do
//   format YUY2 640 480 30                  subtype, width, height, frames per second (0:
//   format MJPG 3264 2448 15 0              unknown), optional bit rate (else computed)
//   property brightness 0 255 1 128 manual  range, step, default, capabilities (auto and/or
//                                           manual); a property not listed is absent
//   property-set {GUID} 2 S_OK              answers QuerySupported(set, 0) with these support
//                                           flags and this result (S_OK or S_FALSE)
//
// Subtypes: RGB24, RGB32, YUY2, NV12, I420, MJPG; the YUV subtypes need even sizes.
// Properties: exposure, focus, zoom, white-balance, brightness, sharpness, contrast, gamma,
// gain, saturation, backlight-compensation.
#include "platform/capture/CameraControls.h"
#include "platform/capture/CaptureFormats.h"
#include "platform/com/ComTypes.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TestCameraScene : uint8_t { GreenScreen, WhitePaper };

inline constexpr size_t kCameraPropertyCount = 11;

struct TestCameraPropertySet {
    GUID set = GUID_NULL;
    DWORD support = 0;
    HRESULT result = S_OK;
};

struct TestCameraDescription {
    std::wstring name;
    TestCameraScene scene = TestCameraScene::GreenScreen;
    bool inUse = false;
    bool stillStarting = false;
    std::vector<CaptureFormat> formats;
    // Indexed by CameraProperty; empty when the camera lacks the property.
    std::array<std::optional<PropertyRange>, kCameraPropertyCount> properties;
    std::vector<TestCameraPropertySet> propertySets;

    // Nothing, with the line and the reason in error, when the text is not a description.
    static std::optional<TestCameraDescription> Parse(std::string_view text, std::string& error);
    static std::optional<TestCameraDescription> Read(const std::filesystem::path& file, std::string& error);
};

// The keyword of a property in the file (and in the log of values set).
const char* CameraPropertyName(CameraProperty property);

} // namespace platform
