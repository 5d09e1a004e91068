// The keying pass on a realistic green-screen scene, per frame, beside a plain frame copy.
// Each iteration copies the camera frame into the working frame first, as the filter's
// transform does, so the figure is copy + key.
#include "bench/FrameCopy.h"
#include "filter/KeyColor.h"
#include "filter/KeyingPass.h"
#include "filter/KeyingSetup.h"
#include "tests/filter/keying/GreenScreenScene.h"

#include <cstring>

namespace {

void BM_CopyAndKeyFrame(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const GreenScreenScene scene = MakeGreenScreenScene(width, height, 7);
    KeyingSettings settings = EverydayKeyingSettings();
    settings.deNoise = state.range(2) != 0;

    KeyingPassState pass;
    pass.key = EstimateKeyColor(scene.frame.data(), width, height, width * 3);
    const ClipMargins margins = ComputeClipMargins(width, settings.clipLeft, settings.clipRight);
    pass.clipLeftMargin = margins.clipLeftMargin;
    pass.clipRightMargin = margins.clipRightMargin;
    pass.blockSize = KeyingBlockSize(width, false);
    pass.messageBandHeight = scene.messageBandHeight;
    std::vector<uint8_t> previous = scene.frame;
    std::vector<uint8_t> frame(scene.frame.size());

    // What the scene is made of, as the marker colours tell it.
    KeyingSettings markers = settings;
    markers.showSelectedAreas = true;
    frame = scene.frame;
    KeyFrame(frame.data(), width, height, markers, false, pass, scene.View(), previous);
    double kept = 0, replaced = 0, blended = 0;
    for (size_t i = size_t(scene.messageBandHeight) * width * 3; i < frame.size(); i += 3) {
        kept += frame[i] == 255;
        replaced += frame[i + 1] == 255;
        blended += frame[i + 2] == 255;
    }
    const double keyed = kept + replaced + blended;
    state.counters["screen%"] = 100 * replaced / keyed;
    state.counters["subject%"] = 100 * kept / keyed;
    state.counters["edge%"] = 100 * blended / keyed;
    previous = scene.frame;

    for (auto _ : state) {
        std::memcpy(frame.data(), scene.frame.data(), frame.size());
        KeyFrame(frame.data(), width, height, settings, false, pass, scene.View(16), previous);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_CopyAndKeyFrame)->Apply(FrameSizesByDeNoise);
