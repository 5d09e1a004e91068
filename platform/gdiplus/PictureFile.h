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

// Bytes per 24-bit row of a picture this wide, rounded up to a multiple of 4.
constexpr int64_t Stride24(int64_t width)
{
    return (width * 3 + 3) & ~int64_t(3);
}

// [any thread] Decodes a JPEG, PNG, BMP, GIF, TIFF or ICO file at path (wide text, zero
// terminated). On failure picture is left empty.
Status DecodePictureFile(const WCHAR* path, PictureFile& picture);

} // namespace Gdiplus::detail
