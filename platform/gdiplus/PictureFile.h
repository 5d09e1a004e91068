#pragma once
// Decoding of a picture file into 24-bit blue, green, red rows through GdkPixbuf.
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Status.h"

#include <cstdint>
#include <memory>

namespace Gdiplus::detail {

struct PictureFile {
    INT width = 0;
    INT height = 0;
    // A multiple of 4, as in every 24-bit lock.
    INT stride = 0;
    std::unique_ptr<BYTE[]> pixels;
};

// The largest 24-bit picture decoded: a larger one is refused before decoding.
inline constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;

// Bytes per 24-bit row of a picture this wide (at most INT32_MAX), rounded up to a multiple of 4.
constexpr int64_t Stride24(int64_t width)
{
    return (width * 3 + 3) & ~int64_t(3);
}

// Bytes of a 24-bit picture of the size, by checked multiplication: -1 when a size is not
// positive or the product overflows, so a header claiming a huge size can never wrap into a
// small one.
constexpr int64_t Picture24Bytes(int64_t width, int64_t height)
{
    int64_t rowBytes = 0;
    int64_t bytes = 0;
    if (width <= 0 || height <= 0 || __builtin_mul_overflow(width, int64_t(3), &rowBytes)
        || __builtin_add_overflow(rowBytes, int64_t(3), &rowBytes)
        || __builtin_mul_overflow(rowBytes & ~int64_t(3), height, &bytes))
        return -1;
    return bytes;
}

// [any thread] Decodes a JPEG, PNG, BMP, GIF, TIFF or ICO file at path (wide text, zero
// terminated). On failure picture is left empty.
Status DecodePictureFile(const WCHAR* path, PictureFile& picture);

} // namespace Gdiplus::detail
