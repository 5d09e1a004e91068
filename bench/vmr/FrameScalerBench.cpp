// The preview's work per frame: on the user-interface thread, a bottom-up RGB24 frame scaled
// into the window's 32-bit pixels, the window 1000 pixels on its long side as the preview opens
// it (every kernel level: the one the processor gets, AVX2 at most, plain); on the streaming thread, the
// fingerprint that tells a repeated picture from a new one. Beside a frame copy of the source's
// size.
#include "bench/FrameCopy.h"
#include "platform/cpu/CpuLevel.h"
#include "platform/vmr/FrameFingerprint.h"
#include "platform/vmr/FrameScaler.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A picture with detail everywhere, so no kernel meets only equal neighbours.
std::vector<uint8_t> Picture(int width, int height)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 4099);
    return bytes;
}

void Scale(benchmark::State& state, platform::CpuLevel level)
{
    if (!platform::ForceCpuLevel(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> frame = Picture(width, height);
    const int windowWidth = width >= height ? 1000 : width * 1000 / height;
    const int windowHeight = width >= height ? height * 1000 / width : 1000;
    std::vector<uint32_t> window(static_cast<size_t>(windowWidth) * windowHeight);
    vmr::FrameScaler scaler;
    for (auto _ : state) {
        scaler.Scale({width, height, width * 3, 3, true}, frame.data(), window.data(), windowWidth,
            windowHeight, static_cast<size_t>(windowWidth) * sizeof(uint32_t));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    platform::ForceCpuLevel(platform::BestCpuLevel());
    state.counters["window_width"] = windowWidth;
    state.counters["window_height"] = windowHeight;
}

void BM_PreviewScaleBest(benchmark::State& state)
{
    Scale(state, platform::BestCpuLevel());
}

void BM_PreviewScaleAvx2(benchmark::State& state)
{
    Scale(state, std::min(platform::BestCpuLevel(), platform::CpuLevel::Avx2));
}

void BM_PreviewScalePlain(benchmark::State& state)
{
    Scale(state, platform::CpuLevel::Plain);
}

void BM_FrameFingerprint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> frame = Picture(width, height);
    for (auto _ : state)
        benchmark::DoNotOptimize(vmr::FrameFingerprint({width, height, width * 3, 3, true}, frame.data()));
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_PreviewScaleBest)->Apply(FrameSizes);
BENCHMARK(BM_PreviewScaleAvx2)->Apply(FrameSizes);
BENCHMARK(BM_PreviewScalePlain)->Apply(FrameSizes);
BENCHMARK(BM_FrameFingerprint)->Apply(FrameSizes);
