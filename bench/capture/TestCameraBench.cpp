// What one test camera frame costs: the scene under the camera's properties, then each
// subtype's encoding, beside a frame copy. The demo camera has to keep up with 30 frames a
// second at the sizes webcams offer.
#include "bench/FrameCopy.h"
#include "platform/capture/TestCameraEncoder.h"
#include "platform/capture/TestCameraPicture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;

// Each iteration renders the green-screen scene again at property level 0.6 into the same buffer.
// DoNotOptimize keeps the writes from being discarded.
void BM_TestCameraRender(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const TestCameraPicture picture(TestCameraScene::GreenScreen, width, height);
    PropertyLevels levels;
    levels.fill(0.6);
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    for (auto _ : state) {
        picture.Render(levels, bgr.data());
        benchmark::DoNotOptimize(bgr.data());
    }
}

void Encode(benchmark::State& state, const char* subtype)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::string error;
    // A one-line format, "format SUBTYPE W H 30", is enough for the encoder to get its format.
    const auto description = TestCameraDescription::Parse("name B\nformat " + std::string(subtype) + " "
            + std::to_string(width) + " " + std::to_string(height) + " 30\n",
        error);
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    PropertyLevels levels;
    levels.fill(0.5);
    TestCameraPicture(TestCameraScene::GreenScreen, width, height).Render(levels, bgr.data());
    TestCameraEncoder encoder(description->formats[0]);
    // The output buffer is the raw picture size plus 64 KiB of headroom; at 1280 x 720 that is
    // 2,764,800 + 65,536 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3 + 65536);
    // Every iteration encodes the same rendered picture, so only the encoding is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.Encode(bgr.data(), out.data(), out.size()));
}

void BM_TestCameraEncodeYuy2(benchmark::State& state)
{
    Encode(state, "YUY2");
}

void BM_TestCameraEncodeMjpg(benchmark::State& state)
{
    Encode(state, "MJPG");
}

} // namespace

// The frame copy runs at the same sizes as the camera benchmarks, so their times can be set
// against it.
BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_TestCameraRender)->Apply(FrameSizes);
BENCHMARK(BM_TestCameraEncodeYuy2)->Apply(FrameSizes);
BENCHMARK(BM_TestCameraEncodeMjpg)->Apply(FrameSizes);
