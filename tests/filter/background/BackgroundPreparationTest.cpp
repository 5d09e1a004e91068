// The preparation on real picture files: loading, the fallback, the failure box, the reuse of
// the held picture and what stays in use after a failure.
#include "filter/BackgroundPreparation.h"

#include "platform/com/Text.h"
#include "platform/gdiplus/GdiplusStartup.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/WinUser.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/IsolatedEnvironment.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

// A PNG whose every pixel carries its own column and row (as in the placement tests), so a
// buffer pixel tells which picture pixel it shows.
void WriteCodedPicture(const std::filesystem::path& path, int32_t width, int32_t height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            uint8_t* p = &rgb[(size_t(r) * width + c) * 3];
            p[0] = uint8_t(0x80 | ((c >> 8) & 7) | (((r >> 8) & 7) << 3));
            p[1] = uint8_t(r & 0xFF);
            p[2] = uint8_t(c & 0xFF);
        }
    testpictures::WriteFile(path, testpictures::Png(width, height, testpictures::PngKind::Rgb, rgb));
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The filter's background fields, at their values after construction.
struct Fields {
    std::unique_ptr<Gdiplus::Bitmap> m_pBackgroundBitmap;
    Gdiplus::BitmapData m_backgroundData;
    int32_t m_imageHeight = 0, m_imageWidth = 0, m_imageStride = 0;
    const uint8_t* m_imageBits = nullptr;
    std::wstring m_loadedPath = L"NoSet";
    bool m_backgroundLoaded = false, m_backgroundPrepared = false;
    std::unique_ptr<uint8_t[]> m_pBackgroundBuffer;
    int32_t m_bgBufferWidth = 0, m_bgBufferHeight = 0;
    double m_backgroundScale = 0;
    int32_t m_backgroundOffsetX = 0, m_backgroundOffsetY = 0, m_backgroundScrollRange = 0;
    int32_t m_backgroundScrollPos = -1, m_backgroundScrollDir = 1;

    ~Fields() { filter::ReleaseBackgroundPicture(m_pBackgroundBitmap, m_backgroundData); }

    bool Prepare(const filter::BackgroundSettings& settings)
    {
        filter::BackgroundFields f {m_pBackgroundBitmap, m_backgroundData, m_imageHeight, m_imageWidth,
            m_imageStride, m_imageBits, m_loadedPath, m_backgroundLoaded, m_backgroundPrepared,
            m_pBackgroundBuffer, m_bgBufferWidth, m_bgBufferHeight, m_backgroundScale, m_backgroundOffsetX,
            m_backgroundOffsetY, m_backgroundScrollRange, m_backgroundScrollPos, m_backgroundScrollDir};
        return filter::PrepareBackground(settings, f, W, H);
    }

    // The picture column and row shown at buffer pixel (x, y), or nothing for black.
    std::optional<std::pair<int, int>> Shows(int32_t x, int32_t y) const
    {
        const uint8_t* p = &m_pBackgroundBuffer[(size_t(y) * m_bgBufferWidth + x) * 3];
        if (!(p[2] & 0x80))
            return std::nullopt;
        return std::pair {p[0] | ((p[2] & 7) << 8), p[1] | (((p[2] >> 3) & 7) << 8)};
    }
};

class BackgroundPreparationTest : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
        m_wide = Path("wide.png");
        WriteCodedPicture(Root() / "wide.png", 1280, 720);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(m_token);
        IsolatedEnvironment::TearDown();
    }

    std::wstring Path(const char* name) const { return (Root() / name).wstring(); }

    static filter::BackgroundSettings Settings(
        const std::wstring& path, const std::wstring& fallback, bool scroll = false, int32_t zoom = 100)
    {
        return {path.c_str(), fallback.c_str(), scroll, zoom, 100, 100};
    }

    ULONG_PTR m_token = 0;
    platform::MessageBoxRecorder m_boxes;
    std::wstring m_wide;
    const std::wstring m_missing = L"/nonexistent/picture.jpg";
};

TEST_F(BackgroundPreparationTest, LoadsPlacesAndSamplesThePicture)
{
    Fields f;
    const auto settings = Settings(m_wide, m_missing, true);
    ASSERT_TRUE(f.Prepare(settings));
    EXPECT_TRUE(f.m_backgroundPrepared);
    EXPECT_TRUE(f.m_backgroundLoaded);
    EXPECT_EQ(f.m_loadedPath, settings.backgroundPath);
    EXPECT_EQ(f.m_imageWidth, 1280);
    EXPECT_EQ(f.m_imageHeight, 720);
    EXPECT_GE(f.m_imageStride, 1280 * 3);
    // Scrolling: 1.5 picture pixels per frame pixel leaves 213 columns to scroll.
    EXPECT_EQ(f.m_backgroundScrollRange, 213);
    EXPECT_EQ(f.m_bgBufferWidth, 853);
    EXPECT_EQ(f.m_bgBufferHeight, H);
    EXPECT_EQ(f.m_backgroundScrollPos, 0);
    EXPECT_EQ(f.m_backgroundScrollDir, 1);
    EXPECT_EQ(f.Shows(0, 0), (std::pair {0, 0}));
    EXPECT_EQ(f.Shows(852, 479), (std::pair {1278, 718}));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// The same path text, even in another string, reuses the held picture: a file changed on
// disk is not read again, but the new placement is applied.
TEST_F(BackgroundPreparationTest, SamePathReusesTheHeldPictureAndPlacesItAnew)
{
    Fields f;
    ASSERT_TRUE(f.Prepare(Settings(m_wide, m_missing)));
    EXPECT_EQ(f.Shows(639, 479), (std::pair {958, 718}));

    WriteCodedPicture(Root() / "wide.png", 640, 960);
    const std::wstring sameText = m_wide;
    f.m_backgroundScrollDir = -1;
    ASSERT_TRUE(f.Prepare(Settings(sameText, m_missing, false, 150)));
    EXPECT_EQ(f.m_imageWidth, 1280);
    EXPECT_EQ(f.Shows(639, 479), (std::pair {479, 359}));
    EXPECT_EQ(f.m_backgroundScrollDir, 1);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// Whatever is wrong with the requested file, the fallback picture is shown and no box is raised.
TEST_F(BackgroundPreparationTest, UnreadableRequestTakesTheFallbackWithoutABox)
{
    WriteBytes(Root() / "empty.jpg", "");
    WriteBytes(Root() / "text.png", "not a picture at all");
    std::filesystem::create_directory(Root() / "folder.jpg");
    const std::wstring invalidText = Path("bad") + wchar_t(0xD800) + L".jpg";

    for (const std::wstring& requested :
        {m_missing, Path("empty.jpg"), Path("text.png"), Path("folder.jpg"), invalidText}) {
        SCOPED_TRACE(platform::ToUtf8(requested));
        Fields f;
        const auto settings = Settings(requested, m_wide);
        ASSERT_TRUE(f.Prepare(settings));
        EXPECT_EQ(f.m_imageWidth, 1280);
        // The requested path names the picture, so the same request reuses it.
        EXPECT_EQ(f.m_loadedPath, settings.backgroundPath);
        EXPECT_EQ(f.Shows(639, 479), (std::pair {958, 718}));
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(BackgroundPreparationTest, TwoBadPathsRaiseOneBoxWithTheRequestedPath)
{
    WriteBytes(Root() / "broken.jpg", "\xFF\xD8\xFF garbage");
    Fields f;
    const std::wstring requested = Path("missing.jpg");
    EXPECT_FALSE(f.Prepare(Settings(requested, Path("broken.jpg"))));
    EXPECT_TRUE(f.m_backgroundPrepared);
    EXPECT_FALSE(f.m_backgroundLoaded);
    EXPECT_FALSE(f.m_pBackgroundBuffer);
    EXPECT_FALSE(f.m_pBackgroundBitmap);

    const auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, requested);
    EXPECT_EQ(boxes[0].caption, L"Could not load Background image");
    EXPECT_EQ(boxes[0].type, MB_OK);
}

// After a failed load the buffer prepared before stays in use, no picture is held, and a
// request for the path loaded before reads the file anew.
TEST_F(BackgroundPreparationTest, FailedLoadKeepsTheBufferAndForgetsThePicture)
{
    Fields f;
    const std::wstring first = m_wide;
    ASSERT_TRUE(f.Prepare(Settings(first, m_missing)));
    const uint8_t* buffer = f.m_pBackgroundBuffer.get();

    EXPECT_FALSE(f.Prepare(Settings(m_missing, m_missing)));
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_FALSE(f.m_pBackgroundBitmap);
    EXPECT_TRUE(f.m_backgroundLoaded);
    EXPECT_EQ(f.m_pBackgroundBuffer.get(), buffer);
    EXPECT_EQ(f.Shows(639, 479), (std::pair {958, 718}));
    EXPECT_EQ(f.m_loadedPath, first);

    WriteCodedPicture(Root() / "wide.png", 640, 960);
    ASSERT_TRUE(f.Prepare(Settings(first, m_missing)));
    EXPECT_EQ(f.m_imageWidth, 640);
    EXPECT_EQ(f.Shows(0, 0), (std::pair {0, 240}));
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

// A picture file literally named like the "nothing loaded yet" mark is still loaded.
TEST_F(BackgroundPreparationTest, FirstRequestAlwaysLoads)
{
    WriteCodedPicture(Root() / "NoSet", 1280, 720);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    Fields f;
    const bool prepared = f.Prepare(Settings(L"NoSet", m_missing));
    std::filesystem::current_path(previous);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(f.m_imageWidth, 1280);
    EXPECT_EQ(f.Shows(639, 479), (std::pair {958, 718}));
}

// A picture of one row scrolled at full height asks for millions of columns: the buffer is
// refused like a failed allocation, nothing is keyed against, and no box is raised.
TEST_F(BackgroundPreparationTest, OversizedBufferIsRefusedWithoutABox)
{
    WriteCodedPicture(Root() / "strip.png", 80000, 1);
    Fields f;
    const std::wstring strip = Path("strip.png");
    EXPECT_FALSE(f.Prepare(Settings(strip, m_missing, true)));
    EXPECT_FALSE(f.m_backgroundLoaded);
    EXPECT_FALSE(f.m_pBackgroundBuffer);
    EXPECT_EQ(f.m_backgroundScrollRange, 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // Still, the same picture fits the frame.
    ASSERT_TRUE(f.Prepare(Settings(strip, m_missing, false)));
    EXPECT_TRUE(f.m_backgroundLoaded);
    EXPECT_EQ(f.m_bgBufferWidth, W);
}

} // namespace
