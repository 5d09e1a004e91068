#pragma once
// The conversion kernels from what webcams deliver to the RGB24 the keying filter takes.
// Each writes a bottom-up RGB24 frame of the source's size (bytes blue, green, red; rows of
// width * 3 bytes; row 0 is the bottom row) into rgb24, which holds rgb24Size bytes. Sources
// are in their format's usual top-down layout, except RGB32, which is a bottom-up DIB like
// the output. A kernel returns false, having read and written nothing outside the two
// buffers, when the size is implausible, a dimension is odd where the format needs it even,
// a buffer is too short, or the data is corrupt. Kernels keep no state between calls and
// may run on several threads at once.
#include "platform/convert/SourceFrame.h"

namespace platform {

using ConvertKernel = bool (*)(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);

// Packed 4:2:2, Y0 U Y1 V; the width must be even.
bool Yuy2ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);
// A luma plane, then one plane of interleaved U V at half size; width and height even.
bool Nv12ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);
// Luma, U and V planes, the chroma planes at half size and half stride; width, height and
// stride even.
bool I420ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);
// B G R X pixels in a bottom-up DIB; the fourth byte is dropped.
bool Rgb32ToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);
// One baseline or progressive JPEG image of exactly the source's size (the stride is not
// used). Frames the decoder warns about (truncated or damaged data) are refused too.
bool MjpgToRgb24(const SourceFrame& source, uint8_t* rgb24, size_t rgb24Size);

} // namespace platform
