// Webcam formats reach an RGB24 sink through intelligent connect: the converter it inserts
// delivers what a plain reference conversion gives, drops the frames its kernel refuses and
// is never chosen for a type it cannot take.
#include "platform/convert/FormatConverters.h"
#include "platform/dshow/Graph.h"
#include "tests/platform/dshow/converters/ConverterServerEnvironment.h"
#include "tests/platform/dshow/converters/FrameSource.h"
#include "tests/support/filters/GraphConformance.h"
#include "tests/support/filters/RecordingSink.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <turbojpeg.h>

using convertertests::FrameSource;
using convertertests::VideoType;
using platform::MakeFourcc;
using testfilters::RecordingSink;
using Frame = std::vector<BYTE>;

namespace {

constexpr DWORD kYuy2 = MakeFourcc('Y', 'U', 'Y', '2');
constexpr DWORD kMjpg = MakeFourcc('M', 'J', 'P', 'G');
constexpr DWORD kNv12 = MakeFourcc('N', 'V', '1', '2');
constexpr DWORD kI420 = MakeFourcc('I', '4', '2', '0');

// Produces repeatable bytes from a linear congruential step, keeping the top byte of each state.
// The same size and seed always give the same frame, and the tests rely on this to predict every
// sample.
Frame Noise(size_t bytes, uint32_t seed)
{
    Frame frame(bytes);
    for (BYTE& b : frame) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<BYTE>(seed >> 24);
    }
    return frame;
}

// BT.601 limited range in double precision, rounded.
void YuvPixel(int y, int u, int v, BYTE* bgr)
{
    // Example: y = 235 and u = v = 128 give c = 1.164383 * 219 = 255.0, so all three channels are
    // 255; y = 16 gives 0.
    const double c = 1.164383 * (y - 16);
    // lround followed by clamp holds results below 0 at 0 and results past 255 at 255, instead of
    // letting the BYTE cast wrap them.
    const auto put = [](double value) { return static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L)); };
    bgr[0] = put(c + 2.017232 * (u - 128));
    bgr[1] = put(c - 0.391762 * (u - 128) - 0.812968 * (v - 128));
    bgr[2] = put(c + 1.596027 * (v - 128));
}

// Samples (y, u, v) of pixel (x, row) of a top-down frame.
using YuvAt = std::function<void(const Frame&, int w, int h, int x, int row, int yuv[3])>;

// Converts a whole frame pixel by pixel through the sampler into packed BGR rows of w * 3 bytes
// with no row padding.
Frame YuvReference(const Frame& source, int w, int h, const YuvAt& at)
{
    Frame out(static_cast<size_t>(w) * h * 3);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            int yuv[3];
            at(source, w, h, x, row, yuv);
            // The output is bottom-up: the source's top row is the last one.
            YuvPixel(yuv[0], yuv[1], yuv[2], &out[(static_cast<size_t>(h - 1 - row) * w + x) * 3]);
        }
    return out;
}

// YUY2 packs two pixels into four bytes as Y0 U Y1 V, with rows of w * 2 bytes. For x = 3 the luma
// is byte 6 and the shared chroma are bytes 5 and 7.
const YuvAt kYuy2At = [](const Frame& s, int w, int, int x, int row, int yuv[3]) {
    const BYTE* line = &s[static_cast<size_t>(row) * w * 2];
    yuv[0] = line[x * 2];
    yuv[1] = line[(x / 2) * 4 + 1];
    yuv[2] = line[(x / 2) * 4 + 3];
};
// NV12 has a w * h luma plane followed by interleaved U,V pairs at half height with the same
// w-byte stride. For w = 10, h = 6, x = 3 and row = 3, the chroma pair starts at 60 + 10 + 2 = 72.
const YuvAt kNv12At = [](const Frame& s, int w, int h, int x, int row, int yuv[3]) {
    const BYTE* chroma = &s[static_cast<size_t>(w) * h + static_cast<size_t>(row / 2) * w + (x / 2) * 2];
    yuv[0] = s[static_cast<size_t>(row) * w + x];
    yuv[1] = chroma[0];
    yuv[2] = chroma[1];
};
// I420 has a luma plane followed by separate U and V planes of (w / 2) * (h / 2) bytes each. For w
// = 10 and h = 6, the U plane starts at 60 and the V plane at 75.
const YuvAt kI420At = [](const Frame& s, int w, int h, int x, int row, int yuv[3]) {
    const size_t luma = static_cast<size_t>(w) * h;
    const size_t at = static_cast<size_t>(row / 2) * (w / 2) + x / 2;
    yuv[0] = s[static_cast<size_t>(row) * w + x];
    yuv[1] = s[luma + at];
    yuv[2] = s[luma + luma / 4 + at];
};

// Keeps the first three bytes of every four-byte pixel and drops the fourth. Rows keep their
// order, with no flip.
Frame Rgb32Reference(const Frame& source, int w, int h)
{
    Frame out;
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(), &source[static_cast<size_t>(i) * 4], &source[static_cast<size_t>(i) * 4 + 3]);
    return out;
}

// Encodes top-down BGR with 4:2:0 chroma at quality 90.
Frame JpegOf(const Frame& bgr, int w, int h)
{
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, bgr.data(), w, w * 3, h, TJPF_BGR, &jpeg, &size, TJSAMP_420, 90, 0);
    Frame out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return out;
}

// Decodes straight into a bottom-up BGR buffer, the orientation the sink must receive.
Frame JpegReference(const Frame& jpeg, int w, int h)
{
    Frame out(static_cast<size_t>(w) * h * 3);
    tjhandle decoder = tjInitDecompress();
    tjDecompress2(decoder, jpeg.data(), jpeg.size(), out.data(), w, w * 3, h, TJPF_BGR, TJFLAG_BOTTOMUP);
    tjDestroy(decoder);
    return out;
}

// Only the common length is compared, so callers check sizes first. BYTE operands promote to int,
// so 3 - 250 gives a difference of 247 with no wraparound.
int LargestDifference(const Frame& a, const Frame& b)
{
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

class ConverterGraph : public ConverterServerEnvironment {
protected:
    // Connects a source of type through intelligent connect to an RGB24 sink, in a new graph.
    HRESULT Connect(const CMediaType& type, std::vector<Frame> frames)
    {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros need a void function,
        // and this one returns the connect result.
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        m_source = FrameSource::Create(type, std::move(frames));
        m_sink = RecordingSink::Create();
        EXPECT_EQ(m_graph->AddFilter(m_source.Get(), L"Source Filter"), S_OK);
        EXPECT_EQ(m_graph->AddFilter(m_sink.Get(), L"Sink"), S_OK);
        return m_graph->Connect(m_source->OutputPin(), m_sink->InputPin());
    }
    // Runs until the source's end of stream has come through and gives what arrived.
    std::vector<testfilters::ReceivedSample> RunToEnd()
    {
        ComPtr<IMediaControl> control = m_graph.As<IMediaControl>();
        EXPECT_EQ(control->Run(), S_OK);
        // Waiting for end of stream before Stop means every frame the source sent has passed
        // through before Samples is read.
        EXPECT_TRUE(m_sink->WaitForEndOfStream());
        EXPECT_EQ(control->Stop(), S_OK);
        return m_sink->Samples();
    }
    void TearDown() override
    {
        m_graph.Reset();
        m_source.Reset();
        m_sink.Reset();
        ConverterServerEnvironment::TearDown();
    }

    ComPtr<IGraphBuilder> m_graph;
    ComPtr<FrameSource> m_source;
    ComPtr<RecordingSink> m_sink;
};

struct FormatCase {
    const char* name;
    GUID subtype;
    DWORD compression;
    WORD bitCount;
    int width;
    int height;
    // The source frame and what the sink must receive.
    std::function<Frame(int w, int h)> frame;
    std::function<Frame(const Frame&, int w, int h)> reference;
    int tolerance;
};

std::vector<FormatCase> FormatCases()
{
    // The argument is twice the bytes per pixel, so 1.5-byte formats stay whole: noise(3) for a 10
    // by 6 NV12 frame gives 10 * 6 * 3 / 2 = 90 bytes.
    const auto noise = [](size_t bytesPerPixelTimes2) {
        return [=](int w, int h) { return Noise(static_cast<size_t>(w) * h * bytesPerPixelTimes2 / 2, 7); };
    };
    const auto yuv
        = [](YuvAt at) { return [=](const Frame& s, int w, int h) { return YuvReference(s, w, h, at); }; };
    // The YUV cases allow a difference of 1 for rounding against the double-precision reference,
    // while RGB32 and MJPG must match exactly. Even widths and heights keep the 2 by 2 chroma
    // sampling whole.
    return {
        {"YUY2", MEDIASUBTYPE_YUY2, kYuy2, 16, 10, 6, noise(4), yuv(kYuy2At), 1},
        {"NV12", MEDIASUBTYPE_NV12, kNv12, 12, 10, 6, noise(3), yuv(kNv12At), 1},
        {"I420", MEDIASUBTYPE_I420, kI420, 12, 10, 6, noise(3), yuv(kI420At), 1},
        {"RGB32", MEDIASUBTYPE_RGB32, BI_RGB, 32, 7, 3, noise(8), Rgb32Reference, 0},
        {"MJPG", MEDIASUBTYPE_MJPG, kMjpg, 24, 24, 16,
            [](int w, int h) { return JpegOf(Noise(static_cast<size_t>(w) * h * 3, 3), w, h); },
            JpegReference, 0},
    };
}

} // namespace

TEST_F(ConverterGraph, EachWebcamFormatArrivesAsBottomUpRgb24MatchingTheReference)
{
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        // Both frames come from the same seed and are identical, so one reference checks every
        // sample.
        const std::vector<Frame> frames {c.frame(c.width, c.height), c.frame(c.width, c.height)};
        ASSERT_EQ(Connect(VideoType(c.subtype, c.compression, c.bitCount, c.width, c.height), frames), S_OK);

        const CMediaType connected = m_sink->ConnectionType();
        const VIDEOINFOHEADER* info = VideoInfoOf(connected);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->bmiHeader.biWidth, c.width);
        EXPECT_EQ(info->bmiHeader.biHeight, c.height);
        // The connected type carries 333333 units of 100 ns per frame, and the second sample must
        // start one such frame after the first.
        EXPECT_EQ(info->AvgTimePerFrame, 333333);

        const auto samples = RunToEnd();
        ASSERT_EQ(samples.size(), 2u);
        const Frame want = c.reference(frames[0], c.width, c.height);
        for (const auto& sample : samples) {
            ASSERT_EQ(sample.bytes.size(), want.size());
            EXPECT_LE(LargestDifference(sample.bytes, want), c.tolerance);
        }
        EXPECT_EQ(samples[1].start, 333333);
    }
}

TEST_F(ConverterGraph, FramesTheKernelRefusesAreDroppedAndStreamingGoesOn)
{
    const int w = 16;
    const int h = 8;
    const Frame jpeg = JpegOf(Noise(w * h * 3, 5), w, h);
    const Frame truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    Frame corrupt = jpeg;
    std::fill(corrupt.begin() + static_cast<long>(corrupt.size() / 3), corrupt.end() - 2, BYTE {0xFF});
    // Six frames go in: the whole JPEG, its first half, a copy with its middle overwritten by
    // 0xFF, random bytes of the same length, a single byte, and the whole JPEG again.
    ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_MJPG, kMjpg, 24, w, h),
                  {jpeg, truncated, corrupt, Noise(jpeg.size(), 9), Frame(1), jpeg}),
        S_OK);

    const auto samples = RunToEnd();
    ASSERT_EQ(samples.size(), 2u);
    const Frame want = JpegReference(jpeg, w, h);
    EXPECT_EQ(samples[0].bytes, want);
    EXPECT_EQ(samples[1].bytes, want);
    // Only the first and sixth frames survive. The sixth keeps its own start of index 5 times the
    // frame duration, so dropped frames leave a gap rather than shifting later ones.
    EXPECT_EQ(samples[1].start, 5 * 333333);
}

TEST_F(ConverterGraph, AShortUncompressedFrameIsDropped)
{
    const Frame whole = Noise(8 * 4 * 2, 1);
    // An 8 by 4 YUY2 frame needs 64 bytes; this one has 63.
    const Frame shortFrame(whole.begin(), whole.end() - 1);
    ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_YUY2, kYuy2, 16, 8, 4), {shortFrame, whole}), S_OK);
    const auto samples = RunToEnd();
    ASSERT_EQ(samples.size(), 1u);
    // The frame that survives is the second one, so it starts one frame duration in.
    EXPECT_EQ(samples[0].start, 333333);
}

TEST_F(ConverterGraph, NoConverterTakesATypeItCannotConvert)
{
    struct Refused {
        const char* why;
        CMediaType type;
    };
    // Each type has a flaw that no converter may accept. -2147483647 - 1 spells INT_MIN because
    // 2147483648 does not fit in int, and a negative RGB height marks a top-down frame.
    const Refused cases[] = {
        {"absurd width", VideoType(MEDIASUBTYPE_YUY2, kYuy2, 16, 40000, 480)},
        {"absurd height", VideoType(MEDIASUBTYPE_MJPG, kMjpg, 24, 640, -2147483647 - 1)},
        {"zero width", VideoType(MEDIASUBTYPE_NV12, kNv12, 12, 0, 480)},
        {"compression not the subtype's", VideoType(MEDIASUBTYPE_YUY2, kMjpg, 16, 640, 480)},
        {"top-down RGB32", VideoType(MEDIASUBTYPE_RGB32, BI_RGB, 32, 640, -480)},
        {"RGB of another depth", VideoType(MEDIASUBTYPE_RGB32, BI_RGB, 16, 640, 480)},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Connect(c.type, {}), VFW_E_CANNOT_CONNECT);
    }
}

TEST_F(ConverterGraph, EachConverterConformsInAGraphAndCarriesEveryFramesTimesAndFlags)
{
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Frame> frames {
            c.frame(c.width, c.height), c.frame(c.width, c.height), c.frame(c.width, c.height)};
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        m_source = FrameSource::Create(VideoType(c.subtype, c.compression, c.bitCount, c.width, c.height), frames);
        m_sink = RecordingSink::Create();
        ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_sink.Get(), L"Sink"), S_OK);
        const Frame want = c.reference(frames[0], c.width, c.height);
        // The callback checks each run the conformance helper performs. A failed ASSERT inside it
        // leaves only the callback, not the test.
        testfilters::CheckGraphConformance(m_graph.Get(), m_source->OutputPin(), *m_sink.Get(), frames.size(),
            [&](const std::vector<testfilters::ReceivedSample>& run) {
                ASSERT_EQ(run.size(), frames.size());
                for (size_t i = 0; i < run.size(); ++i) {
                    const testfilters::ReceivedSample& s = run[i];
                    SCOPED_TRACE(i);
                    ASSERT_EQ(s.bytes.size(), want.size());
                    EXPECT_LE(LargestDifference(s.bytes, want), c.tolerance);
                    EXPECT_EQ(s.timeResult, S_OK);
                    // Sample i spans i to i + 1 frame durations at media time i; the third sample,
                    // for example, runs from 666666 to 999999.
                    EXPECT_EQ(s.start, static_cast<REFERENCE_TIME>(i) * 333333);
                    EXPECT_EQ(s.stop, static_cast<REFERENCE_TIME>(i + 1) * 333333);
                    EXPECT_EQ(s.mediaTimeResult, S_OK);
                    EXPECT_EQ(s.mediaStart, static_cast<LONGLONG>(i));
                    EXPECT_TRUE(s.syncPoint) << "every converted frame stands on its own";
                    // The discontinuity flag is expected on the second sample alone, so a
                    // converter that drops it or sets it on other samples fails.
                    EXPECT_EQ(s.discontinuity, i == 1);
                    EXPECT_FALSE(s.preroll);
                }
            });
        // Tearing down and setting up again gives each format a fresh environment and resets the
        // graph and filter members.
        TearDown();
        SetUp();
    }
}
