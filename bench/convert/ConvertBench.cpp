// Each converter on one frame, beside a plain copy of an RGB24 frame of the same size: the
// raw formats at the level this processor runs, and again at the slower levels it falls
// back to elsewhere.
#include "bench/FrameCopy.h"
#include "platform/convert/FormatConverters.h"
#include "platform/cpu/CpuLevel.h"

#include <turbojpeg.h>
#include <vector>

namespace {

// The bytes vary but repeat from run to run. Each is the low eight bits of i * 31 + (i >> 9): i =
// 1 gives 31, and i = 512 gives 15873, which wraps to 1.
std::vector<uint8_t> RawFrame(size_t bytes)
{
    std::vector<uint8_t> frame(bytes);
    for (size_t i = 0; i < bytes; ++i)
        frame[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    return frame;
}

// A camera-like 4:2:2 JPEG at quality 85 of a smooth picture.
std::vector<uint8_t> JpegFrame(int w, int h)
{
    // The picture is a smooth gradient: blue follows x and green follows y, both wrapping every
    // 256 pixels, while red is (x ^ y) & 0x3f.
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>((x ^ y) & 0x3f);
        }
    // Passing a null buffer with size 0 lets TurboJPEG allocate the output. It is copied out and
    // then freed with tjFree.
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, bgr.data(), w, w * 3, h, TJPF_BGR, &jpeg, &size, TJSAMP_422, 85, 0);
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return out;
}

void BM_Convert(benchmark::State& state, const char* name)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const platform::FormatConverter* converter = nullptr;
    // The converter is looked up by name; if two share a name, the last one wins.
    for (const auto& c : platform::FormatConverters())
        if (std::string(c.name) == name)
            converter = &c;
    const size_t pixels = static_cast<size_t>(w) * h;
    std::vector<uint8_t> source;
    const std::string format = name;
    // Source sizes follow each layout. YUY2 is 2 bytes per pixel, RGB32 is 4, and the rest get 1.5
    // bytes per pixel, as NV12 and I420 use. At 1280 x 720, YUY2 takes 1,843,200 bytes and NV12
    // takes 1,382,400.
    if (format == "MJPG")
        source = JpegFrame(w, h);
    else if (format == "YUY2")
        source = RawFrame(pixels * 2);
    else if (format == "RGB32")
        source = RawFrame(pixels * 4);
    else
        source = RawFrame(pixels * 3 / 2);
    std::vector<uint8_t> out(platform::Rgb24FrameBytes(w, h));
    const platform::SourceFrame frame {source.data(), source.size(), w, h, 0};
    for (auto _ : state) {
        if (!converter->convert(frame, out.data(), out.size()))
            state.SkipWithError("conversion refused the frame");
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory keeps the output writes from being dropped or moved out of the loop.
        benchmark::ClobberMemory();
    }
    // Throughput counts the RGB24 bytes written on each iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_ConvertAtLevel(benchmark::State& state, const char* name, platform::CpuLevel level)
{
    // ForceCpuLevel refuses a level the processor lacks, and the benchmark is then skipped.
    if (!platform::ForceCpuLevel(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    BM_Convert(state, name);
    // The best level is restored afterwards, so the benchmarks that follow run at the processor's
    // own level.
    platform::ForceCpuLevel(platform::BestCpuLevel());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Convert, Yuy2, "YUY2")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Convert, Mjpg, "MJPG")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Convert, Rgb32, "RGB32")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Convert, Nv12, "NV12")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Convert, I420, "I420")->Apply(Sizes);

using platform::CpuLevel;
// Each format is timed as a Plain and SSSE3 pair at both sizes, so the two can be compared.
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Yuy2Scalar, "YUY2", CpuLevel::Plain)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Yuy2Ssse3, "YUY2", CpuLevel::Ssse3)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Rgb32Scalar, "RGB32", CpuLevel::Plain)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Rgb32Ssse3, "RGB32", CpuLevel::Ssse3)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Nv12Scalar, "NV12", CpuLevel::Plain)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, Nv12Ssse3, "NV12", CpuLevel::Ssse3)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, I420Scalar, "I420", CpuLevel::Plain)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ConvertAtLevel, I420Ssse3, "I420", CpuLevel::Ssse3)->Apply(Sizes);
