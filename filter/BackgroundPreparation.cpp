#include "filter/BackgroundPreparation.h"

#include "filter/BackgroundFill.h"
#include "filter/BackgroundPlacement.h"
#include "platform/gdiplus/Geometry.h"
#include "platform/user/WinUser.h"

#include <new>

namespace filter {

namespace {

// One load attempt: the picture decoded and locked whole as 24-bit, or nothing.
std::unique_ptr<Gdiplus::Bitmap> LoadLocked(const wchar_t* path, Gdiplus::BitmapData& data)
{
    if (path == nullptr)
        return nullptr;
    Gdiplus::Bitmap* raw = nullptr;
    const Gdiplus::Status status = Gdiplus::GdipCreateBitmapFromFile(path, &raw);
    std::unique_ptr<Gdiplus::Bitmap> picture(raw);
    if (status != Gdiplus::Ok || !picture || picture->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    const Gdiplus::Rect whole(0, 0, INT(picture->GetWidth()), INT(picture->GetHeight()));
    if (picture->LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &data)
        != Gdiplus::Ok)
        return nullptr;
    return picture;
}

std::unique_ptr<uint8_t[]> AllocateBuffer(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    if (bytes / 3 / size_t(height) != size_t(width) || bytes > kMaxBackgroundBufferBytes)
        return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

} // namespace

void ReleaseBackgroundPicture(
    std::unique_ptr<Gdiplus::Bitmap>& pBackgroundBitmap, Gdiplus::BitmapData& backgroundData)
{
    if (!pBackgroundBitmap)
        return;
    pBackgroundBitmap->UnlockBits(&backgroundData);
    pBackgroundBitmap.reset();
}

bool PrepareBackground(const BackgroundSettings& settings, BackgroundFields& f, int32_t width, int32_t height)
{
    // Set first, so a failure is met once per SetBackground.
    f.backgroundPrepared = true;

    // The same path reuses the held picture without reading the file; with none held (a
    // failed load since) it is loaded anew.
    if (!f.pBackgroundBitmap || settings.backgroundPath != f.loadedPath) {
        ReleaseBackgroundPicture(f.pBackgroundBitmap, f.backgroundData);
        f.imageBits = nullptr;
        auto picture = LoadLocked(settings.backgroundPath.c_str(), f.backgroundData);
        if (!picture)
            picture = LoadLocked(settings.fallbackPath.c_str(), f.backgroundData);
        if (!picture) {
            // The requested path, also when it was the fallback that failed last.
            MessageBoxW(nullptr, settings.backgroundPath.c_str(), kBackgroundLoadFailedCaption, MB_OK);
            return false;
        }
        f.pBackgroundBitmap = std::move(picture);
        // The requested path, also when the fallback was loaded: the same request reuses it.
        f.loadedPath = settings.backgroundPath;
        f.imageHeight = INT(f.pBackgroundBitmap->GetHeight());
        f.imageWidth = INT(f.pBackgroundBitmap->GetWidth());
        f.imageStride = f.backgroundData.Stride;
        f.imageBits = static_cast<const uint8_t*>(f.backgroundData.Scan0);
        f.backgroundLoaded = true;
    }

    const BackgroundPlacement p = settings.scrollBackground
        ? PlaceScrollingBackground(
            f.imageWidth, f.imageHeight, width, height, settings.backgroundZoom, settings.backgroundUpDown)
        : PlaceStillBackground(f.imageWidth, f.imageHeight, width, height, settings.backgroundZoom,
            settings.backgroundUpDown, settings.backgroundRightLeft);
    f.backgroundScale = p.backgroundScale;
    f.backgroundOffsetX = p.backgroundOffsetX;
    f.backgroundOffsetY = p.backgroundOffsetY;
    f.backgroundScrollRange = p.backgroundScrollRange;
    f.bgBufferWidth = p.bgBufferWidth;
    f.bgBufferHeight = p.bgBufferHeight;
    f.backgroundScrollPos = 0;

    f.pBackgroundBuffer.reset();
    f.pBackgroundBuffer = AllocateBuffer(p.bgBufferWidth, p.bgBufferHeight);
    if (!f.pBackgroundBuffer) {
        // Nothing to key against and nothing to scroll until the next preparation.
        f.backgroundLoaded = false;
        f.backgroundScrollRange = 0;
        f.bgBufferWidth = 0;
        f.bgBufferHeight = 0;
        return false;
    }
    FillBackground(f.imageBits, f.imageWidth, f.imageHeight, f.imageStride, p, f.pBackgroundBuffer.get());
    f.backgroundLoaded = true;
    f.backgroundScrollDir = +1;
    return true;
}

} // namespace filter
