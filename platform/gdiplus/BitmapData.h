#pragma once
// What Bitmap::LockBits hands out: the locked area's size, row distance, format and first row.
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    // Bytes from the start of one row to the start of the next; a multiple of 4.
    INT Stride = 0;
    Gdiplus::PixelFormat PixelFormat = 0;
    // The top row of the locked area; row r starts r * Stride bytes further.
    void* Scan0 = nullptr;
    // Identifies the lock to UnlockBits.
    ULONG_PTR Reserved = 0;
};

} // namespace Gdiplus
