#pragma once
// Turns the picture named by SetBackground into the prepared background buffer: loads it (or
// the fallback picture, or shows the failure box), keeps it locked for reading, places it
// still or scrolling and samples it into a buffer of the frame's height.
//
// BackgroundFields is the state the preparation keeps from one call to the next (the held
// picture, the prepared buffer and its placement), bound by reference to the caller's.
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/BitmapData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace filter {

inline constexpr wchar_t kBackgroundLoadFailedCaption[] = L"Could not load Background image";
// A prepared buffer larger than this is refused like a failed allocation: a very wide
// picture of a few rows can ask for a scroll range of millions of columns.
inline constexpr size_t kMaxBackgroundBufferBytes = size_t {256} << 20;

// What SetBackground sets, as one group: the setter stores it for the next frame, which takes
// it over whole and prepares the background from it.
struct BackgroundSettings {
    // The picture file, and the one loaded when it cannot be.
    std::wstring backgroundPath;
    std::wstring fallbackPath;
    // The picture moves to and fro across the frame instead of standing still.
    bool scrollBackground = false;
    // Size and position sliders in percent (100: the picture fills the frame, centred).
    int32_t backgroundZoom = 100;
    int32_t backgroundUpDown = 100;
    int32_t backgroundRightLeft = 100;
    // The output shows the background alone, without the camera picture (a keying mode).
    bool showOnlyBackground = false;
};

struct BackgroundFields {
    // The held picture, locked for reading while held.
    std::unique_ptr<Gdiplus::Bitmap>& pBackgroundBitmap;
    Gdiplus::BitmapData& backgroundData;
    int32_t& imageHeight;
    int32_t& imageWidth;
    int32_t& imageStride;
    const uint8_t*& imageBits;
    // The requested path whose load gave the held picture.
    std::wstring& loadedPath;
    // Set while the prepared buffer holds a sampled picture; the keying reads the buffer only then.
    bool& backgroundLoaded;
    bool& backgroundPrepared;
    // The prepared buffer, top row first, and its placement.
    std::unique_ptr<uint8_t[]>& pBackgroundBuffer;
    int32_t& bgBufferWidth;
    int32_t& bgBufferHeight;
    double& backgroundScale;
    int32_t& backgroundOffsetX;
    int32_t& backgroundOffsetY;
    int32_t& backgroundScrollRange;
    int32_t& backgroundScrollPos;
    int32_t& backgroundScrollDir;
};

// Called on the streaming thread when the background is not prepared for the current
// settings. Gives true when the buffer is ready (the keying set-up follows), false when the
// frame must leave unchanged: neither picture loaded (after one message box with the
// requested path, raised on this thread and waited for) or the buffer could not be made.
// After a failed load no picture is held, the buffer prepared before stays in use, and the
// next request loads anew even for the path loaded before.
bool PrepareBackground(
    const BackgroundSettings& settings, BackgroundFields& fields, int32_t width, int32_t height);

// Unlocks and releases the held picture, if any. Called on the streaming thread before
// another load, and by the filter's destructor.
void ReleaseBackgroundPicture(
    std::unique_ptr<Gdiplus::Bitmap>& pBackgroundBitmap, Gdiplus::BitmapData& backgroundData);

} // namespace filter
