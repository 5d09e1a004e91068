// The keying pass per frame, beside a plain frame copy, on two scenes: the busy one (a person
// filling the middle of the picture, about two fifths subject) and one with little subject (the
// person further back). Each iteration copies the camera frame into the working frame first, as
// the filter's transform does, so the figures are copy + key. Beside the whole frame:
// - where the time goes: frames made only of the scene's screen, subject or edge blocks, each
//   reported per pixel and as the share of the scene's frame that class accounts for;
// - frames that re-estimate the key colour: the estimation, then keying with a key the tables
//   have not seen (the worst case: no alpha of the frame before is of use).
#include "bench/FrameCopy.h"
#include "bench/filter/keying/KeyingScenes.h"
#include "filter/KeyColor.h"
#include "filter/KeyingPass.h"
#include "filter/KeyingSetup.h"
#include "tests/filter/keying/GreenScreenScene.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

enum class PixelClass { Screen, Subject, Edge };

// One scene at one size with the keying set up as the filter sets it up.
struct KeyingSetup {
    GreenScreenScene scene;
    KeyingSettings settings;
    KeyingPassState pass;
    // The class of every keyed block, by its first pixel, in frame order.
    std::vector<std::pair<size_t, PixelClass>> blocks;
    double share[3] = {}; // per class, of the keyed pixels

    KeyingSetup(int64_t sceneKind, int32_t width, int32_t height, bool deNoise)
        : scene(MakeGreenScreenScene(width, height, 7, kSubjectScale[sceneKind]))
        , settings(EverydayKeyingSettings())
    {
        settings.deNoise = deNoise;
        pass.key = EstimateKeyColor(scene.frame.data(), width, height, width * 3);
        const ClipMargins margins = ComputeClipMargins(width, settings.clipLeft, settings.clipRight);
        pass.clipLeftMargin = margins.clipLeftMargin;
        pass.clipRightMargin = margins.clipRightMargin;
        pass.blockSize = KeyingBlockSize(width, false);
        pass.messageBandHeight = scene.messageBandHeight;

        // What the scene is made of, as the marker colours tell it.
        KeyingSettings markers = settings;
        markers.showSelectedAreas = true;
        std::vector<uint8_t> frame = scene.frame;
        std::vector<uint8_t> previous = scene.frame;
        KeyingTables tables;
        KeyFrame(frame.data(), width, height, markers, false, pass, scene.View(), previous, tables);
        const int32_t b = pass.blockSize;
        for (int32_t y = pass.messageBandHeight; y + b <= height; y += b) {
            for (int32_t x = 0; x + b <= width; x += b) {
                const size_t at = (size_t(y) * width + x) * 3;
                const PixelClass c = frame[at + 1] == 255 ? PixelClass::Screen
                    : frame[at + 2] == 255                ? PixelClass::Edge
                                                          : PixelClass::Subject;
                blocks.emplace_back(at, c);
                share[int(c)] += 1;
            }
        }
        for (double& s : share)
            s /= double(blocks.size());
    }

    // The scene with every keyed block replaced, in turn, by the scene's blocks of one class.
    std::vector<uint8_t> FrameOfClass(PixelClass c) const
    {
        std::vector<uint8_t> frame = scene.frame;
        const size_t stride = size_t(scene.width) * 3;
        const size_t blockBytes = size_t(pass.blockSize) * 3;
        size_t next = 0;
        for (const auto& [at, blockClass] : blocks) {
            do
                next = (next + 1) % blocks.size();
            while (blocks[next].second != c);
            for (int32_t dy = 0; dy < pass.blockSize; ++dy)
                std::memcpy(
                    &frame[at + dy * stride], &scene.frame[blocks[next].first + dy * stride], blockBytes);
        }
        return frame;
    }
};

void CopyAndKey(benchmark::State& state, const KeyingSetup& setup, const std::vector<uint8_t>& camera)
{
    const GreenScreenScene& scene = setup.scene;
    std::vector<uint8_t> previous = camera;
    std::vector<uint8_t> frame(camera.size());
    KeyingTables tables;
    for (auto _ : state) {
        std::memcpy(frame.data(), camera.data(), frame.size());
        KeyFrame(frame.data(), scene.width, scene.height, setup.settings, false, setup.pass, scene.View(16),
            previous, tables);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// Arguments: scene (0 busy, 1 little subject), width, height, deNoise.
void BM_CopyAndKeyFrame(benchmark::State& state)
{
    const KeyingSetup setup(
        state.range(0), int32_t(state.range(1)), int32_t(state.range(2)), state.range(3) != 0);
    CopyAndKey(state, setup, setup.scene.frame);
    state.counters["screen%"] = 100 * setup.share[int(PixelClass::Screen)];
    state.counters["subject%"] = 100 * setup.share[int(PixelClass::Subject)];
    state.counters["edge%"] = 100 * setup.share[int(PixelClass::Edge)];
}

// Arguments: class (0 screen, 1 subject, 2 edge), scene, width, height, deNoise. Reports the cost
// per keyed pixel of that class and what the class costs in the scene's frame (its share of the
// keyed pixels at that price).
void BM_KeyOneClass(benchmark::State& state)
{
    const auto c = PixelClass(state.range(0));
    const KeyingSetup setup(
        state.range(1), int32_t(state.range(2)), int32_t(state.range(3)), state.range(4) != 0);
    const std::vector<uint8_t> camera = setup.FrameOfClass(c);
    const auto start = std::chrono::steady_clock::now();
    CopyAndKey(state, setup, camera);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double keyedPixels = double(setup.blocks.size()) * setup.pass.blockSize * setup.pass.blockSize;
    const double perPixel = seconds / double(state.iterations()) / keyedPixels;
    state.counters["ns/px"] = perPixel * 1e9;
    state.counters["share%"] = 100 * setup.share[int(c)];
    state.counters["ms_in_scene"] = perPixel * keyedPixels * setup.share[int(c)] * 1e3;
}

// Arguments: scene, width, height, deNoise. Every frame estimates the key colour and is keyed
// with a key that differs from the one before.
void BM_CopyEstimateAndKeyFrame(benchmark::State& state)
{
    const KeyingSetup setup(
        state.range(0), int32_t(state.range(1)), int32_t(state.range(2)), state.range(3) != 0);
    const GreenScreenScene& scene = setup.scene;
    std::vector<uint8_t> previous = scene.frame;
    std::vector<uint8_t> frame(scene.frame.size());
    KeyingTables tables;
    KeyingPassState pass = setup.pass;
    bool nudge = false;
    for (auto _ : state) {
        std::memcpy(frame.data(), scene.frame.data(), frame.size());
        pass.key = EstimateKeyColor(frame.data(), scene.width, scene.height, scene.width * 3);
        // The camera's noise moves the estimate a little from one estimation to the next.
        if ((nudge = !nudge))
            pass.key.keyGreen = std::nextafter(pass.key.keyGreen, 0.0);
        KeyFrame(frame.data(), scene.width, scene.height, setup.settings, false, pass, scene.View(16),
            previous, tables);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_CopyAndKeyFrame)->Apply([](auto* b) { ScenesBySize(b, {}, {}); });
BENCHMARK(BM_CopyEstimateAndKeyFrame)->Apply([](auto* b) { ScenesBySize(b, {}, {}); });
BENCHMARK(BM_KeyOneClass)->Apply([](auto* b) {
    for (int64_t c : {0, 1, 2})
        ScenesBySize(b, {c}, {"class"});
});
