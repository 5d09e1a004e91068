#pragma once
// The loopback device's format: packed YUYV (Y0 U Y1 V), top-down, BT.601 limited range as
// webcams deliver it, chroma from the mean of each pixel pair. [any thread; pure]
#include <cstddef>
#include <cstdint>

namespace kit {

// Converts the top evenHeight rows and left evenWidth columns (both even, at most the
// picture's) of a bottom-up RGB24 picture width pixels wide into yuyv (evenWidth x 2 bytes a
// row, evenHeight rows).
void Rgb24ToYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv, int evenWidth, int evenHeight);

} // namespace kit
