#pragma once
// The loopback device's format: packed YUYV (Y0 U Y1 V), top-down, BT.601 limited range as
// webcams deliver it, in 8-bit fixed point:
//   Y = ((66 R + 129 G + 25 B + 128) >> 8) + 16              for each pixel
//   U = ((-38 R - 74 G + 112 B + 128) >> 8) + 128            from the pair's rounded means
//   V = ((112 R - 94 G - 18 B + 128) >> 8) + 128             (a + b + 1) >> 1 of each colour
// (>> rounds toward minus infinity). Rows run on AVX2 or SSSE3 where the processor has it,
// bit for bit as the scalar rows. [any thread; pure]
#include <cstddef>
#include <cstdint>

namespace kit {

// Converts the top evenHeight rows and left evenWidth columns (both even, at most the
// picture's) of a bottom-up RGB24 picture width pixels wide into yuyv (evenWidth x 2 bytes a
// row, evenHeight rows).
void Rgb24ToYuyv(const uint8_t* rgb, int width, int height, uint8_t* yuyv, int evenWidth, int evenHeight);
// One row: evenWidth pixels of rgb into evenWidth x 2 bytes of yuyv.
using Rgb24RowConverter = void (*)(const uint8_t* rgb, uint8_t* yuyv, int evenWidth);
// The row converter of the active CPU level (platform/cpu), chosen once per frame.
Rgb24RowConverter ActiveRgb24RowToYuyv();

} // namespace kit
