// The kit's picture work: scaling by mode with mirror and turn, YUYV for the loopback device,
// and .bmp files.
#include "kit/BmpFile.h"
#include "kit/PictureScaler.h"
#include "kit/Rgb24ToYuyv.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WithoutWaiting.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace kit;

// Each pixel's blue byte says its column, green its row, red 200.
Picture Numbered(int width, int height)
{
    Picture p;
    p.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* at = &p.pixels[(static_cast<size_t>(y) * width + x) * 3];
            // Values are one-based so that 0 can mean black in the expectations. The uint8_t cast
            // wraps past 255, so sizes above 255 would repeat numbers.
            at[0] = static_cast<uint8_t>(x + 1);
            at[1] = static_cast<uint8_t>(y + 1);
            // Red is 200 in every source pixel, so a copied pixel can be told from a black bar by
            // its red byte alone.
            at[2] = 200;
        }
    return p;
}

// A picture's rows (bottom row first) as text: the source column+1 of each pixel, '.' black.
std::vector<std::string> Columns(const Picture& p)
{
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* at = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 3];
            // A copied pixel prints its blue byte as a digit, so '1' is source column 0. This
            // reads as a digit only while widths stay below 10.
            row += at[2] == 0 ? '.' : static_cast<char>('0' + at[0]);
        }
        rows.push_back(row);
    }
    return rows;
}

// Reads the green byte, which is source row + 1, down target column x, starting from storage row
// 0. A bar reads 0.
std::vector<int> RowSources(const Picture& p, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < p.height; ++y)
        rows.push_back(p.pixels[(static_cast<size_t>(y) * p.width + x) * 3 + 1]);
    return rows;
}

TEST(PictureScaler, ModesMirrorAndTurn)
{
    struct Case {
        const char* name;
        // Source width and height, then target width and height.
        int sw, sh, tw, th;
        // The layout fields are positional as the cases use them: mode, then mirror, then upside
        // down. An empty {} gives an unmirrored, upright Fit.
        PictureLayout layout;
        std::string bottomRow;
        std::vector<int> firstColumnRows; // source row + 1 per target row, 0 for black
        int column; // which target column the rows are read from
    };
    // Fit keeps the smaller ratio: 4 x 2 into 4 x 4 keeps scale 1, so the two source rows land in
    // target rows 1 and 2, with rows 0 and 3 black. 2 x 2 into 4 x 2 centres the square at columns
    // 1 and 2, which is why that case reads column 1. Fill keeps the larger ratio, so a 4 x 2
    // source in 2 x 2 keeps columns 1 and 2. Halving 8 columns to 4 expects the second column of
    // each pair: 2, 4, 6, 8.
    const Case cases[] = {
        {"same size is a copy", 4, 2, 4, 2, {}, "1234", {1, 2}, 0},
        {"mirror", 4, 2, 4, 2, {ScaleMode::Fit, true, false}, "4321", {1, 2}, 0},
        {"upside down", 4, 2, 4, 2, {ScaleMode::Fit, false, true}, "1234", {2, 1}, 0},
        {"fit a wide frame: bars above and below", 4, 2, 4, 4, {}, "....", {0, 1, 2, 0}, 0},
        {"fit a tall frame: bars beside", 2, 2, 4, 2, {}, ".12.", {1, 2}, 1},
        {"fill a wide frame: sides cropped", 4, 2, 2, 2, {ScaleMode::Fill}, "23", {1, 2}, 0},
        {"stretch", 2, 1, 4, 2, {ScaleMode::Stretch}, "1122", {1, 1}, 0},
        {"downscale by two", 8, 2, 4, 1, {ScaleMode::Stretch}, "2468", {2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture source = Numbered(c.sw, c.sh);
        Picture target;
        // Scale gets raw pointers with the sizes passed beside them, so the target is sized here
        // to match tw and th.
        target.Resize(c.tw, c.th);
        // A new scaler for each case, so nothing built for one case carries over to the next.
        PictureScaler scaler;
        scaler.Scale(source.pixels.data(), c.sw, c.sh, target.pixels.data(), c.tw, c.th, c.layout);
        const std::vector<std::string> rows = Columns(target);
        // rows[0] is storage row 0, the bottom row.
        EXPECT_EQ(rows[0], c.bottomRow);
        std::vector<int> sources = RowSources(target, c.column);
        EXPECT_EQ(sources, c.firstColumnRows);
    }
}

TEST(PictureScaler, ChangedSizesRebuildTheMaps)
{
    // One scaler is reused. The second call changes the source width from 2 to 4 and turns on
    // mirroring, so maps kept from the first call would still double columns instead of reversing
    // all four.
    PictureScaler scaler;
    const Picture small = Numbered(2, 1);
    const Picture large = Numbered(4, 1);
    Picture target;
    target.Resize(4, 1);
    scaler.Scale(small.pixels.data(), 2, 1, target.pixels.data(), 4, 1, {ScaleMode::Stretch});
    EXPECT_EQ(Columns(target)[0], "1122");
    scaler.Scale(large.pixels.data(), 4, 1, target.pixels.data(), 4, 1, {ScaleMode::Stretch, true});
    EXPECT_EQ(Columns(target)[0], "4321");
}

TEST(Rgb24ToYuyv, Bt601LimitedRangeTopDownWithPairedChroma)
{
    struct Case {
        uint8_t b, g, r;
        uint8_t y, u, v;
    };
    // Each case is one colour in B, G, R order with its expected Y, U and V. Red traced: Y = ((66
    // * 255 + 128) >> 8) + 16 = 66 + 16 = 82.
    const Case cases[] = {
        {0, 0, 0, 16, 128, 128},
        {255, 255, 255, 235, 128, 128},
        {0, 0, 255, 82, 90, 240},
        {0, 255, 0, 144, 54, 34},
        {255, 0, 0, 41, 240, 110},
    };
    for (const Case& c : cases) {
        // Two equal pixels make one YUYV pair, so both Y bytes must match and the averaged chroma
        // equals that single colour.
        const uint8_t rgb[6] = {c.b, c.g, c.r, c.b, c.g, c.r};
        uint8_t yuyv[4];
        // A 2 x 1 source gives 4 output bytes: Y0, U, Y1, V.
        Rgb24ToYuyv(rgb, 2, 1, yuyv, 2, 1);
        EXPECT_EQ(yuyv[0], c.y);
        EXPECT_EQ(yuyv[1], c.u);
        EXPECT_EQ(yuyv[2], c.y);
        EXPECT_EQ(yuyv[3], c.v);
    }
    // Odd sizes: the last column and the bottom row are left out; rows go top first.
    Picture p = Numbered(3, 3);
    // Turns each pixel grey from its green byte (row + 1) times 60, so storage rows 0, 1 and 2
    // become 60, 120 and 180.
    for (size_t i = 0; i < p.pixels.size(); i += 3)
        p.pixels[i] = p.pixels[i + 2] = p.pixels[i + 1] = static_cast<uint8_t>(p.pixels[i + 1] * 60);
    uint8_t yuyv[8];
    // A 3 x 3 source into 2 x 2 output keeps columns 0 and 1 and storage rows 2 and 1. Each output
    // row is 2 * 2 = 4 bytes, so yuyv[4] starts the second output row.
    Rgb24ToYuyv(p.pixels.data(), 3, 3, yuyv, 2, 2);
    // Grey 180 is storage row 2, the top row, so it comes out first. For a grey, the three
    // coefficients add up to 220.
    EXPECT_EQ(yuyv[0], (((66 + 129 + 25) * 180 + 128) >> 8) + 16) << "top row first";
    EXPECT_EQ(yuyv[4], (((66 + 129 + 25) * 120 + 128) >> 8) + 16);
}

TEST(Rgb24ToYuyv, EveryRowWidthMatchesTheFormula)
{
    // Random pixels, every even width up to 70 (blocks of 32 and 16 pixels and every tail).
    Picture picture;
    picture.Resize(71, 3);
    // The fixed seed and uint32_t wraparound give the same pixels on every run, so a failing width
    // can be repeated.
    uint32_t seed = 12345;
    for (uint8_t& byte : picture.pixels) {
        seed = seed * 1103515245 + 12345;
        // Keeps bits 16 to 23 of the seed.
        byte = static_cast<uint8_t>(seed >> 16);
    }
    // Channel c of pixel (x, y) in the 71-wide source, with y a storage row.
    const auto at = [&](int x, int y, int c) { return picture.pixels[(static_cast<size_t>(y) * 71 + x) * 3 + c]; };
    // The source stays 71 wide while the output width changes, so the source stride never equals
    // the output width, and columns past the width are dropped.
    for (int width = 2; width <= 70; width += 2) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> yuyv(static_cast<size_t>(width) * 2 * 2);
        Rgb24ToYuyv(picture.pixels.data(), 71, 3, yuyv.data(), width, 2);
        int wrong = 0;
        for (int row = 0; row < 2; ++row) {
            // Output row 0 comes from storage row 2, the top row, and output row 1 from storage
            // row 1. Storage row 0 is left out.
            const int y = 2 - row;
            for (int x = 0; x < width; x += 2) {
                const uint8_t* out = &yuyv[(static_cast<size_t>(row) * width + x) * 2];
                const auto luma = [&](int px) {
                    // Adding 128 before the shift rounds to nearest instead of down.
                    return (((66 * at(px, y, 2) + 129 * at(px, y, 1) + 25 * at(px, y, 0) + 128) >> 8) + 16);
                };
                // Chroma comes from the pair's average per channel, rounded half up: blue bytes 10
                // and 13 give (23 + 1) >> 1 = 12.
                const int b = (at(x, y, 0) + at(x + 1, y, 0) + 1) >> 1;
                const int g = (at(x, y, 1) + at(x + 1, y, 1) + 1) >> 1;
                const int r = (at(x, y, 2) + at(x + 1, y, 2) + 1) >> 1;
                // Mismatched pairs are counted, so each width gives one expectation, reported with
                // its width by SCOPED_TRACE.
                wrong += out[0] != luma(x) || out[2] != luma(x + 1)
                    || out[1] != ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128
                    || out[3] != ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

class BmpFileTest : public testsupport::IsolatedEnvironment {};

TEST_F(BmpFileTest, WritesPaddedBottomUpRowsAndReadsThemBack)
{
    struct Case {
        int width;
        size_t fileSize;
    };
    // Each row is padded to a multiple of 4 bytes after a 54-byte header. Widths 1 to 4 take 3, 6,
    // 9 and 12 bytes, padded to 4, 8, 12 and 12, giving file sizes of 58, 62, 66 and 66.
    const Case cases[] = {{1, 58}, {2, 62}, {3, 66}, {4, 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Picture picture = Numbered(c.width, 1);
        // The same path is used for every case, so each write replaces the previous file.
        const std::filesystem::path path = Root() / "picture.bmp";
        ASSERT_EQ(WriteBmp24(path, picture), S_OK);
        EXPECT_EQ(std::filesystem::file_size(path), c.fileSize);
        Picture read;
        ASSERT_EQ(ReadBmp24(path, read), S_OK);
        EXPECT_EQ(read.width, c.width);
        // Equal pixels show that the padding was dropped and the rows came back in their stored
        // order.
        EXPECT_EQ(read.pixels, picture.pixels);
    }
    // With five padded rows, a row read back at the wrong offset or in the wrong order would show.
    const Picture tall = Numbered(3, 5);
    ASSERT_EQ(WriteBmp24(Root() / "tall.bmp", tall), S_OK);
    Picture read;
    ASSERT_EQ(ReadBmp24(Root() / "tall.bmp", read), S_OK);
    EXPECT_EQ(read.pixels, tall.pixels);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root()), {}), 4) << "home, state and the two pictures: no temporary file";
}

TEST_F(BmpFileTest, RefusesWhatIsNotA24BitPicture)
{
    // Rows of 6 bytes padded to 8, so the pixel data is 16 bytes.
    const Picture picture = Numbered(2, 2);
    const std::filesystem::path good = Root() / "good.bmp";
    ASSERT_EQ(WriteBmp24(good, picture), S_OK);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        // The valid file's bytes are the base for every damaged copy.
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Overwrites bytes from offset with value. The string's size, not a terminator, decides how
    // many bytes change, which is why the byte strings holding zeros are built with explicit
    // lengths.
    const auto patched = [&](size_t offset, std::string value) {
        std::string copy = bytes;
        copy.replace(offset, value.size(), value);
        return copy;
    };
    struct Case {
        const char* name;
        std::string content;
    };
    // Each case is the valid file with one change, named for what it breaks. 'rows missing' drops
    // 4 of the 16 pixel bytes, and 'headers cut' stops at 30 of the 54 header bytes.
    const Case cases[] = {
        {"not a bitmap", patched(0, "XX")},
        {"32 bits", patched(28, std::string("\x20\x00", 2))},
        {"compressed", patched(30, std::string("\x01", 1))},
        {"wider than 8192", patched(18, std::string("\x01\x20\x00\x00", 4))},
        {"zero width", patched(18, std::string("\x00\x00\x00\x00", 4))},
        {"rows missing", bytes.substr(0, bytes.size() - 4)},
        {"headers cut", bytes.substr(0, 30)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Root() / "bad.bmp";
        // The temporary stream closes at the end of this statement, so the read below sees all of
        // the content.
        std::ofstream(path, std::ios::binary) << c.content;
        // Pre-filled at 1 x 1, so a failed read that touched the output would show up as a changed
        // width.
        Picture read = Numbered(1, 1);
        EXPECT_EQ(ReadBmp24(path, read), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
        EXPECT_EQ(read.width, 1) << "left alone";
    }
    Picture read;
    // A missing file is file-not-found. An empty path is an invalid argument. A folder that does
    // not exist is not created but reported as path-not-found.
    EXPECT_EQ(ReadBmp24(Root() / "missing.bmp", read), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WriteBmp24("", picture), E_INVALIDARG);
    EXPECT_EQ(WriteBmp24(Root() / "no" / "such" / "folder.bmp", picture), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(BmpFileTest, OnlyRegularFilesAreReadOrReplacedAndNothingElseIsWaitedFor)
{
    const std::filesystem::path fifo = Root() / "fifo.bmp";
    // The rest of the test needs the named pipe, so its creation is asserted.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path folder = Root() / "folder.bmp";
    std::filesystem::create_directory(folder);
    const Picture picture = Numbered(2, 2);
    Picture read = Numbered(1, 1);
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
    };
    // Reading anything but a regular file is invalid data, including /dev/zero, whose reads never
    // end. Writing where a FIFO or folder stands is access denied instead of replacing it.
    const Case cases[] = {
        {"read a FIFO", [&] { return ReadBmp24(fifo, read); }, HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {"read a folder", [&] { return ReadBmp24(folder, read); }, HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {"read a device", [&] { return ReadBmp24("/dev/zero", read); },
            HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {"replace a FIFO", [&] { return WriteBmp24(fifo, picture); },
            HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {"replace a folder", [&] { return WriteBmp24(folder, picture); },
            HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call runs through WithoutWaiting, given the FIFO's path.
        EXPECT_EQ(testsupport::WithoutWaiting(fifo, c.call), c.result);
    }
    EXPECT_EQ(read.width, 1) << "left alone";
    // The FIFO must still be a FIFO and the folder must still be empty; a write that replaced them
    // or wrote inside the folder would fail these.
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(BmpFileTest, WrittenFilesTakeTheUmasksModeAndAnyLegalName)
{
    const Picture picture = Numbered(2, 2);
    struct Mode {
        mode_t umask;
        std::filesystem::perms perms;
    };
    using std::filesystem::perms;
    // New files get mode 0666 less the umask: 0666 & ~022 = 0644 and 0666 & ~077 = 0600.
    const Mode modes[] = {{022, perms(0644)}, {077, perms(0600)}, {002, perms(0664)}, {0, perms(0666)}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.umask);
        const std::filesystem::path path = Root() / ("umask" + std::to_string(m.umask) + ".bmp");
        // The umask is process-wide, so it is set and restored right around the one write.
        const mode_t previous = umask(m.umask);
        const HRESULT written = WriteBmp24(path, picture);
        umask(previous);
        ASSERT_EQ(written, S_OK);
        EXPECT_EQ(std::filesystem::status(path).permissions(), m.perms);
    }
    struct Name {
        size_t length;
        HRESULT result;
    };
    const Name names[]
        = {{5, S_OK}, {250, S_OK}, {255, S_OK}, {256, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.length);
        // The length counts the whole name including ".bmp". 255 bytes is accepted and 256 is
        // refused as too long.
        const std::filesystem::path path = Root() / (std::string(n.length - 4, 'n') + ".bmp");
        EXPECT_EQ(WriteBmp24(path, picture), n.result);
        Picture read;
        // Reading back succeeds exactly when the write did.
        EXPECT_EQ(ReadBmp24(path, read) == S_OK, n.result == S_OK);
    }
    // Two entries were there before, plus 4 umask files and 3 accepted names; any leftover
    // temporary would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root()), {}), 2 + 4 + 3)
        << "no temporary file left";
}

TEST_F(BmpFileTest, AClaimedSizeIsCheckedAgainstTheFileBeforeItsMemoryIsTaken)
{
    // A minimal 54-byte 24-bit header with no pixel data. put32 writes little-endian, and each
    // case sets width and height before appending its own pixel bytes.
    std::string bytes(54, '\0');
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    bytes[26] = 1;
    bytes[28] = 24;
    struct Case {
        const char* what;
        int32_t width, height;
        size_t pixelBytes;
    };
    // 8192 x 8192 at 3 bytes each would need 201,326,592 bytes (192 MiB), far above the 64 MiB
    // allowed below. A negative height claims the same rows top-down. 3 x 2 needs rows of 12 bytes
    // (9 padded), 24 bytes in all, but gets 12.
    const Case cases[] = {
        {"8192 x 8192, no rows", 8192, 8192, 0},
        {"8192 x -8192, no rows", 8192, -8192, 0},
        {"8192 x 8192, one row", 8192, 8192, 8192 * 3},
        {"3 x 2, a row short", 3, 2, 12},
    };
    // Peak taken before the cases, so only growth during these reads counts.
    const int64_t peakBefore = testsupport::PeakAddressSpaceBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put32(18, static_cast<uint32_t>(c.width));
        put32(22, static_cast<uint32_t>(c.height));
        const std::filesystem::path path = Root() / "claim.bmp";
        std::ofstream(path, std::ios::binary) << bytes << std::string(c.pixelBytes, '\x40');
        Picture read;
        EXPECT_EQ(ReadBmp24(path, read), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    }
    // 64 << 20 is 67,108,864 bytes, a third of the 8192 x 8192 claim.
    EXPECT_LT(testsupport::PeakAddressSpaceBytes() - peakBefore, int64_t {64} << 20)
        << "no memory taken for the claim";
}

} // namespace
