#pragma once
// A picture in memory, decoded from a file or made blank of a size. Its pixels are kept as
// 24-bit blue, green, red rows, top row first, so a 24-bit lock hands them out in place.
#include "platform/gdiplus/BitmapData.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Geometry.h"
#include "platform/gdiplus/Status.h"

#include <cstddef>
#include <memory>

namespace Gdiplus {

class Bitmap {
public:
    // Decodes a JPEG, PNG, BMP, GIF, TIFF or ICO file; the first frame of an animation or of a
    // multi-page file. Embedded colour profiles and orientation are never applied. A missing
    // file, a path that is no valid text, an empty, truncated or unknown file, or a picture
    // whose 24-bit lock would exceed 256 MiB leave the bitmap empty with a failed status.
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // A black picture of the size; only PixelFormat24bppRGB is made.
    Bitmap(INT width, INT height, PixelFormat format);
    ~Bitmap();

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // The status of the construction or of the last call that failed.
    Status GetLastStatus() const { return m_lastStatus; }
    // 0 for an empty bitmap.
    UINT GetWidth() const { return UINT(m_width); }
    UINT GetHeight() const { return UINT(m_height); }
    PixelFormat GetPixelFormat() const { return PixelFormat24bppRGB; }

    // Locks rect (inside the picture, not empty) for ImageLockModeRead and/or ImageLockModeWrite
    // as PixelFormat24bppRGB; one lock at a time (WrongState for a second). The rows are the
    // picture's own, valid until UnlockBits.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData);
    Status UnlockBits(BitmapData* lockedBitmapData);

private:
    friend class Graphics;

    Status Fail(Status status);

    INT m_width = 0;
    INT m_height = 0;
    INT m_stride = 0;
    std::unique_ptr<BYTE[]> m_pixels;
    bool m_locked = false;
    ULONG_PTR m_lockId = 0;
    Status m_lastStatus = Ok;
};

// The flat form of the file constructor: *bitmap gets a new picture the caller deletes, or
// null with the failed status.
Status GdipCreateBitmapFromFile(const WCHAR* filename, Bitmap** bitmap);

} // namespace Gdiplus
