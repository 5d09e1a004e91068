// The per-frame costs of the background and the message band: the fill of a prepared buffer
// (once per SetBackground) and the band overlay (every frame), beside a plain frame copy.
#include "bench/FrameCopy.h"
#include "filter/BackgroundFill.h"
#include "filter/BackgroundPlacement.h"
#include "filter/MessageBandLayout.h"
#include "filter/MessageOverlay.h"

#include <cstdint>
#include <vector>

namespace {

// Times only the fill: the placement is worked out once, before the loop, for a 1920 x 1080
// picture of one flat value, so each iteration rewrites the whole width x height x 3 buffer from
// the same inputs.
void BM_FillBackground(benchmark::State& state)
{
    const auto width = int32_t(state.range(0)), height = int32_t(state.range(1));
    // Rows of the picture are packed with no padding: 1920 pixels x 3 bytes gives a stride of
    // 5760.
    const int32_t pictureWidth = 1920, pictureHeight = 1080, stride = pictureWidth * 3;
    const std::vector<uint8_t> picture(size_t(stride) * pictureHeight, 0x3c);
    const auto placement
        = filter::PlaceStillBackground(pictureWidth, pictureHeight, width, height, 100, 100, 100);
    std::vector<uint8_t> buffer(size_t(width) * height * 3);
    for (auto _ : state) {
        filter::FillBackground(picture.data(), pictureWidth, pictureHeight, stride, placement, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        // Along with DoNotOptimize, this keeps the compiler from dropping the fill, since nothing
        // else reads the buffer.
        benchmark::ClobberMemory();
    }
}

// The capture arguments pick the case: scrolling with or without mirroring, or centred text; the
// band is drawn into the same frame on every iteration.
void BM_OverlayMessageBand(benchmark::State& state, bool scrolling, bool mirror)
{
    const auto width = int32_t(state.range(0)), height = int32_t(state.range(1));
    const auto size = filter::MeasureMessageBand(width, height);
    const int32_t stride = filter::kMessageStripWidth * 3;
    const std::vector<uint8_t> strip(size_t(stride) * size.stripHeight, 0x7f);
    std::vector<uint8_t> frame(size_t(width) * height * 3);
    int32_t pos = 0;
    // A scrolling text of 3000 pixels is wider than every frame size, so the position keeps
    // moving; centred text takes half the frame width.
    const int32_t textWidth = scrolling ? 3000 : width / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter::OverlayMessageBand(frame.data(), width, height, strip.data(), stride,
            size.messageBandHeight, textWidth, pos, scrolling, {true, mirror, 1, {}}));
        if (scrolling)
            pos = filter::StepMessageScroll(pos, size.messageScrollStep, textWidth);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_FillBackground)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_OverlayMessageBand, centred, false, false)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_OverlayMessageBand, scrolling, true, false)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_OverlayMessageBand, scrolling_mirrored, true, true)->Apply(FrameSizes);
