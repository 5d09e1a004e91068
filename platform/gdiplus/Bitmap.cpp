/*
 * A bitmap holding 24-bit pixel rows in one owned buffer, filled by decoding a file or zeroed for
 * a given size. Both constructors record a failure in m_lastStatus and leave m_pixels empty, which
 * LockBits then refuses. LockBits and UnlockBits share m_locked and m_lockId: a lock hands out a
 * pointer into the buffer together with a new id in Reserved, and only data carrying the current
 * id unlocks. GdipCreateBitmapFromFile wraps the file constructor and deletes the object when it
 * fails.
 */
#include "platform/gdiplus/Bitmap.h"

#include "platform/gdiplus/LibraryState.h"
#include "platform/gdiplus/PictureFile.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Gdiplus {

namespace {

// Tells one lock from the next, so an UnlockBits with stale data is refused.
std::atomic<ULONG_PTR> g_nextLockId {1};

} // namespace

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    // Nothing is decoded before the library has been started.
    if (!detail::IsStarted()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    detail::PictureFile picture;
    // The size and pixels are taken over only when decoding returned Ok, so a failed file leaves
    // width and height at 0.
    m_lastStatus = detail::DecodePictureFile(filename, picture);
    if (m_lastStatus != Ok)
        return;
    m_width = picture.width;
    m_height = picture.height;
    m_stride = picture.stride;
    m_pixels = std::move(picture.pixels);
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    if (!detail::IsStarted()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    if (width <= 0 || height <= 0 || format != PixelFormat24bppRGB) {
        m_lastStatus = InvalidParameter;
        return;
    }
    // Stride and size arrive as 64-bit values so they can be checked before narrowing. A negative
    // total, or a stride beyond INT32_MAX, counts as OutOfMemory.
    const int64_t stride = detail::Stride24(width);
    const int64_t total = detail::Picture24Bytes(width, height);
    if (stride > INT32_MAX || total < 0 || uint64_t(total) > SIZE_MAX) {
        m_lastStatus = OutOfMemory;
        return;
    }
    const auto bytes = static_cast<size_t>(total);
    m_pixels.reset(new (std::nothrow) BYTE[bytes]);
    if (!m_pixels) {
        m_lastStatus = OutOfMemory;
        return;
    }
    // All bytes zero gives the black picture the header promises.
    std::memset(m_pixels.get(), 0, bytes);
    m_width = width;
    m_height = height;
    m_stride = static_cast<INT>(stride);
}

Bitmap::~Bitmap() = default;

// Records the status so GetLastStatus reports the most recent failed call. Successful calls leave
// it unchanged.
Status Bitmap::Fail(Status status)
{
    m_lastStatus = status;
    return status;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedBitmapData)
{
    if (!m_pixels)
        return Fail(InvalidParameter);
    // A null rect locks the whole picture.
    const Rect area = rect != nullptr ? *rect : Rect(0, 0, m_width, m_height);
    // At least one of the read and write flags must be set, and no other bit. Flags of 0, or a
    // read flag plus any other bit, are refused.
    const bool modeKnown = (flags & (ImageLockModeRead | ImageLockModeWrite)) != 0
        && (flags & ~UINT(ImageLockModeRead | ImageLockModeWrite)) == 0;
    if (lockedBitmapData == nullptr || !modeKnown || format != PixelFormat24bppRGB)
        return Fail(InvalidParameter);
    // Compared in 64 bits so X + Width cannot wrap.
    if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0
        || int64_t(area.X) + area.Width > m_width || int64_t(area.Y) + area.Height > m_height)
        return Fail(InvalidParameter);
    // Bounds are checked before the lock state, so a bad rect gives InvalidParameter even while
    // the bitmap is locked.
    if (m_locked)
        return Fail(WrongState);
    m_locked = true;
    // Each lock, on any bitmap, draws a new id from the shared counter, so data left from an
    // earlier lock cannot unlock a later one.
    m_lockId = g_nextLockId++;
    lockedBitmapData->Width = UINT(area.Width);
    lockedBitmapData->Height = UINT(area.Height);
    lockedBitmapData->Stride = m_stride;
    lockedBitmapData->PixelFormat = PixelFormat24bppRGB;
    // Stride stays the whole picture's, so each row of the area starts one Stride further on.
    // Example: X 2, Y 3, stride 32 puts Scan0 at 3*32 + 2*3 = 102 bytes.
    lockedBitmapData->Scan0 = m_pixels.get() + size_t(area.Y) * size_t(m_stride) + size_t(area.X) * 3;
    lockedBitmapData->Reserved = m_lockId;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* lockedBitmapData)
{
    if (lockedBitmapData == nullptr)
        return Fail(InvalidParameter);
    // Needs a lock in place and the id that this lock handed out.
    if (!m_locked || lockedBitmapData->Reserved != m_lockId)
        return Fail(WrongState);
    m_locked = false;
    return Ok;
}

Status GdipCreateBitmapFromFile(const WCHAR* filename, Bitmap** bitmap)
{
    if (bitmap == nullptr)
        return InvalidParameter;
    *bitmap = nullptr;
    auto* made = new (std::nothrow) Bitmap(filename, FALSE);
    if (made == nullptr)
        return OutOfMemory;
    // The constructor reports failure only through its status, so the status is checked before the
    // pointer is handed out.
    const Status status = made->GetLastStatus();
    if (status != Ok) {
        delete made;
        return status;
    }
    *bitmap = made;
    return Ok;
}

} // namespace Gdiplus
