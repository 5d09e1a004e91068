/*
 * Tests the GDI+ Bitmap. Pictures in many formats are written under the fixture's Root, decoded
 * and read back through a 24-bit read lock with alpha dropped. Bad files and paths must fail
 * without leaving a picture. Sizes a file claims but cannot hold must be refused before memory is
 * taken for them. Further cases cover the flat creation call, blank bitmaps and their row stride,
 * and which lock rectangles, modes and formats are refused.
 */
#include "GdiplusSession.h"
#include "PictureWriter.h"
#include "tests/support/PeakMemory.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <tuple>

using namespace Gdiplus;
using testpictures::PngKind;
using testpictures::Rgba;

namespace {

struct Rgb {
    int r, g, b;
};

// The 4 x 2 test picture, top row first.
const std::vector<Rgba> kPicture = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {255, 255, 255, 255},
    {0, 0, 0, 255}, {128, 128, 128, 1}, {10, 20, 30, 255}, {200, 100, 50, 255}};

// Drops alpha, because the 24-bit lock discards it; the fully transparent {0, 255, 0, 0} is still
// expected as green.
std::vector<Rgb> Opaque(const std::vector<Rgba>& pixels)
{
    std::vector<Rgb> out;
    for (const Rgba& p : pixels)
        out.push_back({p.r, p.g, p.b});
    return out;
}

// Interleaves R, G, B and, with alpha, A for each pixel in row order, top row first.
std::vector<uint8_t> Samples(const std::vector<Rgba>& pixels, bool alpha)
{
    std::vector<uint8_t> out;
    for (const Rgba& p : pixels) {
        out.insert(out.end(), {p.r, p.g, p.b});
        if (alpha)
            out.push_back(p.a);
    }
    return out;
}

// Reads every pixel through a 24-bit read lock of the whole picture.
std::vector<Rgb> LockedPixels(Bitmap& bitmap)
{
    // The 24-bit lock converts from whatever format the decoder produced.
    const Rect all(0, 0, INT(bitmap.GetWidth()), INT(bitmap.GetHeight()));
    BitmapData data;
    EXPECT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    EXPECT_EQ(data.PixelFormat, PixelFormat24bppRGB);
    // Rows must be padded to a whole number of 4-byte words and hold at least three bytes per
    // pixel.
    EXPECT_EQ(data.Stride % 4, 0);
    EXPECT_GE(data.Stride, INT(data.Width * 3));
    std::vector<Rgb> pixels;
    for (UINT y = 0; y < data.Height; ++y) {
        const auto* row = static_cast<const BYTE*>(data.Scan0) + y * data.Stride;
        for (UINT x = 0; x < data.Width; ++x)
            pixels.push_back({row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
    }
    EXPECT_EQ(bitmap.UnlockBits(&data), Ok);
    return pixels;
}

using Writer = std::function<void(const std::filesystem::path&)>;

struct DecodeCase {
    const char* file;
    Writer write;
    int width;
    int height;
    std::vector<Rgb> expected;
    // Largest difference allowed per channel (lossy formats).
    int tolerance;
};

class BitmapTest : public GdiplusSession {
protected:
    // Writes the picture under the fixture's Root and returns its path for decoding.
    std::filesystem::path Write(const char* name, const Writer& write)
    {
        const auto path = Root() / name;
        write(path);
        return path;
    }
};

TEST_F(BitmapTest, DecodesEveryFormatAndLayoutAs24BitWithAlphaDropped)
{
    const std::vector<uint8_t> grey = {0, 50, 128, 255, 1, 2, 3, 254};
    std::vector<Rgb> greyExpected;
    for (int v : grey)
        greyExpected.push_back({v, v, v});
    // Four palette entries of three bytes each; index 3 reads bytes 9 to 11, giving (10, 20, 30).
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<Rgb> paletteExpected;
    for (uint8_t i : indices)
        paletteExpected.push_back({palette[i * 3u], palette[i * 3u + 1], palette[i * 3u + 2]});
    // A fully opaque copy of the picture is saved with alpha for the icon case, so its expected
    // colors equal Opaque(kPicture).
    std::vector<Rgba> opaque = kPicture;
    for (Rgba& p : opaque)
        p.a = 255;
    // JPEG is lossy, so its case uses one solid color and allows each channel to differ by up to
    // 4.
    const std::vector<Rgba> solid(16 * 16, Rgba {200, 100, 50, 255});
    // Captures the content by value, so the writer can still run after this helper has returned.
    auto bytes = [](std::string content) {
        return [content](const std::filesystem::path& p) { testpictures::WriteFile(p, content); };
    };
    auto pixbuf = [](const char* type, int w, int h, std::vector<Rgba> pixels, bool alpha) {
        return [=](const std::filesystem::path& p) {
            testpictures::SaveWithPixbuf(p, type, w, h, pixels, alpha);
        };
    };

    const DecodeCase cases[] = {
        {"rgb.png", bytes(testpictures::Png(4, 2, PngKind::Rgb, Samples(kPicture, false))), 4, 2,
            Opaque(kPicture), 0},
        {"rgba.png", bytes(testpictures::Png(4, 2, PngKind::Rgba, Samples(kPicture, true))), 4, 2,
            Opaque(kPicture), 0},
        {"grey.png", bytes(testpictures::Png(4, 2, PngKind::Grey, grey)), 4, 2, greyExpected, 0},
        {"indexed.png", bytes(testpictures::Png(4, 2, PngKind::Palette, indices, palette)), 4, 2,
            paletteExpected, 0},
        {"indexed.bmp", bytes(testpictures::Bmp8(4, 2, palette, indices)), 4, 2, paletteExpected, 0},
        {"rgb555.bmp",
            bytes(testpictures::Bmp16(4, 2, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x7C00, 0x03E0, 0x001F})), 4,
            2,
            {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0},
                {0, 0, 255}},
            0},
        {"rgb.bmp", pixbuf("bmp", 4, 2, kPicture, false), 4, 2, Opaque(kPicture), 0},
        {"rgb.tiff", pixbuf("tiff", 4, 2, kPicture, false), 4, 2, Opaque(kPicture), 0},
        {"icon.ico", pixbuf("ico", 4, 2, opaque, true), 4, 2, Opaque(kPicture), 0},
        {"one.gif", bytes(testpictures::Gif1x1(10, 20, 30)), 1, 1, {{10, 20, 30}}, 0},
        {"solid.jpg", pixbuf("jpeg", 16, 16, solid, false), 16, 16, Opaque(solid), 4},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = Write(c.file, c.write);
        Bitmap bitmap(path.wstring().c_str());
        // ASSERT leaves the whole test body, so the first failing case stops every case after it.
        ASSERT_EQ(bitmap.GetLastStatus(), Ok);
        ASSERT_EQ(bitmap.GetWidth(), UINT(c.width));
        ASSERT_EQ(bitmap.GetHeight(), UINT(c.height));
        const std::vector<Rgb> pixels = LockedPixels(bitmap);
        ASSERT_EQ(pixels.size(), c.expected.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(pixels[i].r, c.expected[i].r, c.tolerance);
            EXPECT_NEAR(pixels[i].g, c.expected[i].g, c.tolerance);
            EXPECT_NEAR(pixels[i].b, c.expected[i].b, c.tolerance);
        }
    }
}

TEST_F(BitmapTest, BadFilesAndPathsFailWithoutPicture)
{
    const std::string png = testpictures::Png(4, 2, PngKind::Rgb, Samples(kPicture, false));
    testpictures::SaveWithPixbuf(
        Root() / "whole.jpg", "jpeg", 64, 64, std::vector<Rgba>(64 * 64, {9, 9, 9, 255}), false);
    std::string jpeg;
    {
        std::ifstream in(Root() / "whole.jpg", std::ios::binary);
        // The whole JPEG is read in so that its first half can be written as a truncated file.
        jpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Announces 20000 x 20000 (a 1.1 GiB lock) and 8192 x 10923, the first size past 256 MiB.
    const std::string huge = testpictures::PngHeader(20000, 20000);
    const std::string justPast = testpictures::PngHeader(8192, 10923);
    // Its 24-bit lock would take more bytes than a signed 64-bit number holds.
    const std::string overflowing = testpictures::BmpHeader(1734438249, 1785737061);
    // A directory and a FIFO named like pictures must be rejected as unknown formats.
    std::filesystem::create_directory(Root() / "folder.png");
    ASSERT_EQ(mkfifo((Root() / "pipe.png").c_str(), 0600), 0);

    struct BadCase {
        std::wstring path;
        std::optional<std::string> content; // the file written first, if any
        Status expected; // Ok: any failure
    };
    const std::wstring root = Root().wstring() + L"/";
    const BadCase cases[] = {
        {root + L"missing.jpg", std::nullopt, FileNotFound},
        {root + L"empty.jpg", "", UnknownImageFormat},
        {root + L"text.png", "just some text, no picture\n", UnknownImageFormat},
        {root + L"truncated.png", png.substr(0, png.size() / 2), Ok},
        {root + L"truncated.jpg", jpeg.substr(0, jpeg.size() / 2), Ok},
        {root + L"picture.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>",
            UnknownImageFormat},
        {root + L"huge.png", huge, OutOfMemory},
        {root + L"just-past.png", justPast, OutOfMemory},
        {root + L"overflowing.bmp", overflowing, OutOfMemory},
        {root + L"folder.png", std::nullopt, UnknownImageFormat},
        {root + L"pipe.png", std::nullopt, UnknownImageFormat},
        {root + L"lone-surrogate-\xD800.png", std::nullopt, InvalidParameter},
        {L"", std::nullopt, InvalidParameter},
    };
    for (const BadCase& c : cases) {
        // The case's index comes from pointer arithmetic on the array.
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        // Only cases with content write a file; the others rely on the path being absent, being
        // the directory or FIFO, or being invalid.
        if (c.content)
            testpictures::WriteFile(c.path, *c.content);
        Bitmap bitmap(c.path.c_str());
        if (c.expected == Ok)
            EXPECT_NE(bitmap.GetLastStatus(), Ok);
        else
            EXPECT_EQ(bitmap.GetLastStatus(), c.expected);
        EXPECT_EQ(bitmap.GetWidth(), 0u);
        BitmapData data;
        // A failed bitmap has no picture to lock.
        EXPECT_NE(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);

        // A non-null marker, so the test can see that the flat call clears the pointer on failure.
        Bitmap* flat = reinterpret_cast<Bitmap*>(1);
        EXPECT_NE(GdipCreateBitmapFromFile(c.path.c_str(), &flat), Ok);
        EXPECT_EQ(flat, nullptr);
    }
    EXPECT_EQ(Bitmap(static_cast<const WCHAR*>(nullptr)).GetLastStatus(), InvalidParameter);
}

TEST_F(BitmapTest, AClaimedSizeTheFileCannotHoldIsRefusedBeforeItsMemoryIsTaken)
{
    // The 54 bytes are the file header and the info header; byte 28 is the bit-count field, set to
    // 24. The file claims 8192 × 8192 × 3 = 201326592 bytes of pixels that it does not hold.
    std::string bmp24 = testpictures::BmpHeader(8192, 8192).substr(0, 54);
    bmp24[28] = 24;
    const std::vector<uint16_t> words(8, 0x7FFF);
    const std::string bmp16 = testpictures::Bmp16(4, 2, words);
    struct Case {
        const char* what;
        std::string content;
        Status expected;
    };
    const Case cases[] = {
        {"54-byte 24-bit BMP of 8192 x 8192", bmp24, UnknownImageFormat},
        {"1-bit BMP of 8192 x 8192 without rows", testpictures::BmpHeader(8192, 8192), UnknownImageFormat},
        {"PNG of 8192 x 8192 without pixels", testpictures::PngHeader(8192, 8192), UnknownImageFormat},
        {"16-bit BMP a row short", bmp16.substr(0, bmp16.size() - 8), UnknownImageFormat},
        {"16-bit BMP whole", bmp16, Ok},
    };
    // Peak address space is measured around every case; growth under 64 << 20 = 67108864 bytes
    // shows that no claimed-size buffer was taken.
    const int64_t peakBefore = testsupport::PeakAddressSpaceBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Root() / "claim.bmp";
        testpictures::WriteFile(path, c.content);
        EXPECT_EQ(Bitmap(path.wstring().c_str()).GetLastStatus(), c.expected);
    }
    EXPECT_LT(testsupport::PeakAddressSpaceBytes() - peakBefore, int64_t {64} << 20)
        << "no memory taken for a claim";
}

TEST_F(BitmapTest, FlatCallGivesTheDecodedPicture)
{
    const auto path = Write("rgb.png", [](const std::filesystem::path& p) {
        testpictures::WriteFile(p, testpictures::Png(4, 2, PngKind::Rgb, Samples(kPicture, false)));
    });
    Bitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(path.wstring().c_str(), &bitmap), Ok);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 4u);
    EXPECT_EQ(bitmap->GetHeight(), 2u);
    // The bitmap from the flat call belongs to the caller, who deletes it.
    delete bitmap;
}

TEST_F(BitmapTest, DefaultBackgroundIsAFullHdPicture)
{
    Bitmap bitmap(std::filesystem::path(TW_DEFAULT_BACKGROUND).wstring().c_str());
    ASSERT_EQ(bitmap.GetLastStatus(), Ok);
    EXPECT_EQ(bitmap.GetWidth(), 1920u);
    EXPECT_EQ(bitmap.GetHeight(), 1080u);
}

TEST_F(BitmapTest, BlankBitmapIsBlackWithRowsOfWholeWords)
{
    Bitmap strip(5000, 48, PixelFormat24bppRGB);
    ASSERT_EQ(strip.GetLastStatus(), Ok);
    Rect all(0, 0, 5000, 48);
    BitmapData data;
    ASSERT_EQ(strip.LockBits(&all, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    // 5000 × 3 = 15000 is already a multiple of 4, so no padding is added.
    EXPECT_EQ(data.Stride, 15000);
    const auto* bytes = static_cast<const BYTE*>(data.Scan0);
    EXPECT_TRUE(std::all_of(bytes, bytes + 15000 * 48, [](BYTE b) { return b == 0; }));
    EXPECT_EQ(strip.UnlockBits(&data), Ok);

    Bitmap odd(5, 3, PixelFormat24bppRGB);
    ASSERT_EQ(odd.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    // 5 × 3 = 15 bytes are padded up to 16.
    EXPECT_EQ(data.Stride, 16);
    EXPECT_EQ(odd.UnlockBits(&data), Ok);

    for (auto [w, h, format] :
        {std::tuple {0, 5, PixelFormat24bppRGB}, {5, -1, PixelFormat24bppRGB}, {5, 5, 0}})
        EXPECT_EQ(Bitmap(w, h, format).GetLastStatus(), InvalidParameter);
}

TEST_F(BitmapTest, LockHandsOutTheRectangleAndRefusesWhatIsOutside)
{
    Bitmap bitmap(10, 8, PixelFormat24bppRGB);
    BitmapData whole;
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &whole), Ok);
    // Sets the first byte of the pixel at column 2, row 3; the rectangle below starts at that
    // pixel, so its Scan0 byte must read 77.
    static_cast<BYTE*>(whole.Scan0)[3 * whole.Stride + 2 * 3] = 77;
    ASSERT_EQ(bitmap.UnlockBits(&whole), Ok);

    Rect part(2, 3, 4, 2);
    BitmapData data;
    ASSERT_EQ(bitmap.LockBits(&part, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    EXPECT_EQ(data.Width, 4u);
    EXPECT_EQ(data.Height, 2u);
    EXPECT_EQ(*static_cast<const BYTE*>(data.Scan0), 77);
    BitmapData second;
    // A second lock while the first is held gives WrongState.
    EXPECT_EQ(bitmap.LockBits(&part, ImageLockModeRead, PixelFormat24bppRGB, &second), WrongState);
    BitmapData stale = data;
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    // Unlocking again with a stale copy of the data after the real unlock gives WrongState.
    EXPECT_EQ(bitmap.UnlockBits(&stale), WrongState);

    // Each rectangle either reaches outside the 10 × 8 picture or has a size that is not positive;
    // the INT32_MAX cases check that adding offset and size does not wrap around.
    const Rect outside[] = {{-1, 0, 2, 2}, {0, 0, 11, 8}, {9, 7, 2, 1}, {0, 0, 0, 8}, {0, 0, 10, -1},
        {INT32_MAX, 0, 1, 1}, {1, 1, INT32_MAX, 1}};
    for (const Rect& r : outside)
        EXPECT_EQ(bitmap.LockBits(&r, ImageLockModeRead, PixelFormat24bppRGB, &data), InvalidParameter);
    // A pixel format this lock does not accept is refused.
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, 0x0026200A, &data), InvalidParameter);
    // Mode 0 asks for neither reading nor writing, so it is refused.
    EXPECT_EQ(bitmap.LockBits(nullptr, 0, PixelFormat24bppRGB, &data), InvalidParameter);
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, nullptr), InvalidParameter);
}

} // namespace
