#pragma once
// The keying and compositing pass: walks the camera frame in place and shows, for every pixel
// (or 2 x 2 block on wide frames), the background where the green screen was, the camera colour
// where the person is, and a blend of the un-mixed foreground over the background at edges and
// on green spill.
#include "filter/KeyColor.h"
#include "filter/KeyingSettings.h"
#include "filter/KeyingTables.h"

#include <cstdint>
#include <span>

// The prepared background: whether one is loaded, its buffer (top row first, rows of
// 3 * bgBufferWidth bytes) and the buffer column shown at frame column 0.
struct BackgroundView {
    bool backgroundLoaded = false;
    const uint8_t* backgroundBuffer = nullptr;
    int32_t bgBufferWidth = 0;
    int32_t bgBufferHeight = 0;
    int32_t backgroundScrollPos = 0;
};

// Values the frame sequence derives from the settings: the estimated key colour, the clip
// margins (ClipMargins), the keying step (1, or 2 for 2 x 2 blocks) and the bottom rows that
// carry the message band and are never keyed.
struct KeyingPassState {
    KeyColor key;
    int32_t clipLeftMargin = 0;
    int32_t clipRightMargin = 0;
    int32_t blockSize = 1;
    int32_t messageBandHeight = 0;
};

// Whether the background and previous-frame buffers cover a frame of width x height and the
// derived values are usable (block size 1 or 2, band height not negative).
bool KeyingBuffersCoverFrame(int32_t width, int32_t height, const KeyingSettings& settings,
    const KeyingPassState& state, const BackgroundView& background, std::span<uint8_t> previousFrame);

// Keys a bottom-up RGB24 frame of width x height pixels in place. settings: one frame's
// snapshot of the keying values; showOnlyBackground: the output shows the background alone;
// previousFrame: the smoothing's memory of the frames before, read and updated when
// settings.deNoise is set; tables: the filter's tables, brought to this frame's key and values
// and kept for the next frames.
// Returns false, leaving the frame untouched, when keying is off, no background is loaded, or
// the background or previous-frame buffer does not cover the frame (a frame of a new size
// before the buffers were prepared again). Streaming thread.
bool KeyFrame(uint8_t* frame, int32_t width, int32_t height, const KeyingSettings& settings,
    bool showOnlyBackground, const KeyingPassState& state, const BackgroundView& background,
    std::span<uint8_t> previousFrame, KeyingTables& tables);
