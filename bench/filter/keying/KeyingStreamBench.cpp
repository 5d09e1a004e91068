// The keying pass as a camera feeds it: every frame the same scene with fresh sensor noise, so
// each frame brings edge and spill colours the keying tables have not met, and every 25th frame
// re-estimates the key colour from itself (the filter does so on every 202nd frame; more often
// here for enough of them). Each frame is copied in from a pool of 16, as camera buffers arrive
// one after another. Reports the median CPU time of the ordinary frames and of the re-estimating
// ones, and their ratio, beside the copy-and-key benchmark of one frame keyed over and over.
#include "bench/filter/keying/KeyingScenes.h"
#include "filter/KeyColor.h"
#include "filter/KeyingPass.h"
#include "filter/KeyingSetup.h"
#include "tests/filter/keying/GreenScreenScene.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

constexpr int kEstimateEvery = 25;

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Arguments: scene (0 busy, 1 little subject), width, height, deNoise.
void BM_NoisyStream(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(1)), height = int32_t(state.range(2));
    const double subjectScale = kSubjectScale[state.range(0)];
    // Enough frames that few colours of one are still in the tables when it comes round again.
    constexpr int32_t kFrames = 16;
    const GreenScreenScene first = MakeGreenScreenScene(width, height, 100, subjectScale);
    std::vector<std::vector<uint8_t>> pool {first.frame};
    for (int32_t i = 1; i < kFrames; ++i)
        pool.push_back(MakeGreenScreenScene(width, height, 100 + uint32_t(i), subjectScale).frame);

    KeyingSettings settings = EverydayKeyingSettings();
    settings.deNoise = state.range(3) != 0;
    KeyingPassState pass;
    const ClipMargins margins = ComputeClipMargins(width, settings.clipLeft, settings.clipRight);
    pass.clipLeftMargin = margins.clipLeftMargin;
    pass.clipRightMargin = margins.clipRightMargin;
    pass.blockSize = KeyingBlockSize(width, false);
    pass.messageBandHeight = first.messageBandHeight;

    std::vector<uint8_t> frame(first.frame.size());
    std::vector<uint8_t> previous = first.frame;
    KeyingTables tables;
    std::vector<double> ordinary, estimating;
    int64_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& camera = pool[size_t(n % kFrames)];
        const bool estimate = n % kEstimateEvery == 0;
        const double start = ThreadCpuMs();
        std::memcpy(frame.data(), camera.data(), frame.size());
        if (estimate)
            pass.key = EstimateKeyColor(frame.data(), width, height, width * 3);
        KeyFrame(frame.data(), width, height, settings, false, pass, first.View(16), previous, tables);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        // The first round through the pool warms up.
        if (n >= kFrames)
            (estimate ? estimating : ordinary).push_back(ThreadCpuMs() - start);
        ++n;
    }
    const double ordinaryMs = Median(ordinary), estimatingMs = Median(estimating);
    state.counters["ordinary_ms"] = ordinaryMs;
    state.counters["reestimating_ms"] = estimatingMs;
    state.counters["ratio"] = ordinaryMs > 0 ? estimatingMs / ordinaryMs : 0;
}

} // namespace

BENCHMARK(BM_NoisyStream)->Apply([](auto* b) { ScenesBySize(b, {}, {}); })->MinTime(2);
