#pragma once
// One webcam frame as its format lays it out in memory, and the size rules every conversion
// kernel checks before it touches a byte.
#include <cstddef>
#include <cstdint>

namespace platform {

// Larger frames are treated as a corrupt size report: no webcam delivers them, and the
// checks below stay far from any overflow.
inline constexpr int kMaxFrameDimension = 16384;

struct SourceFrame {
    const uint8_t* data = nullptr;
    size_t size = 0; // bytes readable at data
    int width = 0;
    int height = 0;
    // Bytes from one row of the first plane to the next; 0 means the format's tight row.
    int stride = 0;
};

// Both dimensions in 1..kMaxFrameDimension.
bool IsPlausibleFrameSize(int width, int height);

// Bytes of a bottom-up RGB24 frame with rows of width * 3 bytes (no row padding).
size_t Rgb24FrameBytes(int width, int height);

// The stride a kernel uses: the given one, or tightRow when 0. Returns -1 when the given
// stride is negative or shorter than tightRow.
int64_t EffectiveStride(int stride, int64_t tightRow);

// What every kernel needs before anything else: source data and an output, a plausible size,
// and an output that holds the whole RGB24 frame of that size.
bool HasPlausibleBuffers(const SourceFrame& source, const uint8_t* rgb24, size_t rgb24Size);

// The stride of a source of one plane of rows, each tightRow bytes of pixels: as
// EffectiveStride gives it, or -1 also when the data holds fewer than height rows. The size
// must be plausible.
int64_t PackedStride(const SourceFrame& source, int64_t tightRow);

} // namespace platform
