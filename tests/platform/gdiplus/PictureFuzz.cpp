// Feeds arbitrary bytes to the picture path: written to a file, decoded, locked as 24-bit and
// read row by row.
#include "platform/gdiplus/Gdiplus.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
    // One scratch file for the whole run, removed at exit.
    struct ScratchFile {
        ScratchFile()
        {
            char name[] = "/tmp/tw-picture-fuzz-XXXXXX";
            const int fd = mkstemp(name);
            if (fd >= 0)
                close(fd);
            path = name;
        }
        ~ScratchFile() { unlink(path.c_str()); }
        std::string path;
    };
    static const ScratchFile scratch;
    const std::string& path = scratch.path;

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap bitmap(wide.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return 0;
    const Gdiplus::Rect all(0, 0, INT(bitmap.GetWidth()), INT(bitmap.GetHeight()));
    Gdiplus::BitmapData locked;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &locked)
        != Gdiplus::Ok)
        return 0;
    // Touches the first and last byte of every row, so a short buffer shows under the sanitizer.
    unsigned sum = 0;
    for (UINT y = 0; y < locked.Height; ++y) {
        const auto* row = static_cast<const BYTE*>(locked.Scan0) + size_t(y) * size_t(locked.Stride);
        sum += row[0] + row[locked.Width * 3 - 1];
    }
    volatile unsigned sink = sum;
    (void)sink;
    bitmap.UnlockBits(&locked);
    return 0;
}
