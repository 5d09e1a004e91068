// The optimised keying pass against the plain reference, bit for bit, on realistic scenes,
// random frames and frames built around the close calls of its two tests.
#include "filter/KeyAlpha.h"
#include "filter/KeyColor.h"
#include "filter/KeyingGroups.h"
#include "filter/KeyingPass.h"
#include "filter/KeyingSetup.h"
#include "tests/filter/keying/GreenScreenScene.h"
#include "tests/filter/keying/ReferenceKeyAlpha.h"
#include "tests/filter/keying/ReferenceKeyingPass.h"
#include "tests/support/CpuLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Variant {
    int32_t restoreBlack, restoreWhite, removeGreenSpill, clipLeft, clipRight;
    bool deNoise, markers;
};

const Variant kVariants[] = {
    {10, 20, 50, 0, 100, false, false},
    {10, 20, 50, 0, 100, true, false},
    {0, 2, 0, 10, 80, false, true},
    {30, 45, 100, 5, 95, true, true},
    {5, 0, 20, 0, 100, false, false},
    {60, 1000, 70, 0, 100, true, false},
    {0, 2, 0, 10, 80, false, false},
    {60, 1000, 70, 0, 100, false, false},
};

// Keys `frames` successive frames (each a variation of the scene) with both passes and expects
// identical frames and previous-frame buffers. tables: those of the optimised pass, which may
// come from earlier frames keyed with another key or other values.
void ExpectSameAsReference(
    const GreenScreenScene& scene, const KeyColor& key, const Variant& v, int frames, KeyingTables& tables)
{
    const KeyingSettings settings = KeyingSettings::FromSetKeying(v.restoreBlack, v.restoreWhite, 40,
        v.removeGreenSpill, 1, v.markers, v.clipLeft, v.clipRight, v.deNoise);
    KeyingPassState state;
    state.key = key;
    const ClipMargins margins = ComputeClipMargins(scene.width, settings.clipLeft, settings.clipRight);
    state.clipLeftMargin = margins.clipLeftMargin;
    state.clipRightMargin = margins.clipRightMargin;
    state.blockSize = KeyingBlockSize(scene.width, false);
    state.messageBandHeight = scene.messageBandHeight;

    std::vector<uint8_t> previous = scene.frame;
    std::vector<uint8_t> referencePrevious = scene.frame;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame = scene.frame;
        // Later frames shift the picture, so the smoothing sees change.
        std::rotate(frame.begin(), frame.begin() + 3 * i * 7, frame.end());
        std::vector<uint8_t> reference = frame;
        ASSERT_TRUE(KeyFrame(frame.data(), scene.width, scene.height, settings, false, state, scene.View(5),
            previous, tables));
        ASSERT_TRUE(ReferenceKeyFrame(reference.data(), scene.width, scene.height, settings, false, state,
            scene.View(5), referencePrevious));
        ASSERT_TRUE(frame == reference) << "frame " << i;
        ASSERT_TRUE(previous == referencePrevious) << "frame " << i;
    }
}

// At every CPU level the processor has: from AVX2 up with the group kernels and the alpha's
// record kernel, below with the per-sample rules and ComputeKeyAlpha alone.
void ExpectSameAsReference(const GreenScreenScene& scene, const KeyColor& key, const Variant& v, int frames)
{
    for (const platform::CpuLevel level : ProcessorCpuLevels()) {
        SCOPED_TRACE(platform::CpuLevelName(level));
        const ForcedCpuLevel forced(level);
        KeyingTables tables;
        ExpectSameAsReference(scene, key, v, frames, tables);
    }
}

TEST(KeyingPassDifferential, RealisticScenes)
{
    struct Size {
        int32_t width, height, band;
    };
    // Frames keyed in 2 x 2 blocks with an odd last column or an odd number of rows above the
    // band, or both.
    for (const Size size : {Size {320, 240, 20}, {641, 361, 30}, {1001, 101, 8}, {1280, 90, 7},
             {1280, 720, 57}, {1001, 23, 0}, {1003, 40, 3}}) {
        GreenScreenScene scene = MakeGreenScreenScene(size.width, size.height, 3);
        scene.messageBandHeight = size.band;
        const KeyColor key = EstimateKeyColor(scene.frame.data(), size.width, size.height, size.width * 3);
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            ExpectSameAsReference(scene, key, v, 3);
        }
    }
}

// The last odd column and an odd last row of a frame keyed in 2 x 2 blocks come out as the
// same frame keyed pixel by pixel gives them, smoothing and markers included.
TEST(KeyingPassDifferential, OddEdgesAreKeyedAsSinglePixels)
{
    struct Size {
        int32_t width, height, band;
    };
    for (const Size size : {Size {1280, 720, 57}, {1001, 23, 0}, {1003, 40, 3}}) {
        GreenScreenScene scene = MakeGreenScreenScene(size.width, size.height, 9);
        scene.messageBandHeight = size.band;
        const KeyColor key = EstimateKeyColor(scene.frame.data(), size.width, size.height, size.width * 3);
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            const KeyingSettings settings = KeyingSettings::FromSetKeying(v.restoreBlack, v.restoreWhite, 40,
                v.removeGreenSpill, 1, v.markers, v.clipLeft, v.clipRight, v.deNoise);
            KeyingPassState state;
            state.key = key;
            const ClipMargins margins = ComputeClipMargins(size.width, settings.clipLeft, settings.clipRight);
            state.clipLeftMargin = margins.clipLeftMargin;
            state.clipRightMargin = margins.clipRightMargin;
            state.messageBandHeight = size.band;

            std::vector<uint8_t> blocks = scene.frame, blocksPrevious = RandomBytes(scene.frame.size(), 2);
            std::vector<uint8_t> pixels = blocks, pixelsPrevious = blocksPrevious;
            KeyingTables tables;
            state.blockSize = 2;
            ASSERT_TRUE(KeyFrame(blocks.data(), size.width, size.height, settings, false, state,
                scene.View(5), blocksPrevious, tables));
            state.blockSize = 1;
            ASSERT_TRUE(KeyFrame(pixels.data(), size.width, size.height, settings, false, state,
                scene.View(5), pixelsPrevious, tables));

            const bool oddColumn = size.width % 2 == 1;
            const bool oddRow = (size.height - size.band) % 2 == 1;
            int32_t differing = 0, edgePixels = 0;
            for (int32_t y = size.band; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    if (!((oddColumn && x == size.width - 1) || (oddRow && y == size.height - 1)))
                        continue;
                    ++edgePixels;
                    const size_t at = (size_t(y) * size.width + x) * 3;
                    for (size_t c = at; c < at + 3; ++c)
                        differing += blocks[c] != pixels[c] || blocksPrevious[c] != pixelsPrevious[c];
                }
            }
            EXPECT_GT(edgePixels, 0);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(KeyingPassDifferential, RandomFrames)
{
    for (const int32_t width : {97, 1002}) {
        GreenScreenScene scene = MakeGreenScreenScene(width, 64, 11);
        scene.frame = RandomBytes(scene.frame.size(), width);
        for (const KeyColor& key : {KeyColor {40.5, 180, 59.1}, KeyColor {1, 1, 1}, KeyColor {90, 255, 20}})
            for (const Variant& v : kVariants)
                ExpectSameAsReference(scene, key, v, 2);
    }
}

// One set of tables carried across new keys and new keying values, as the filter carries it
// across estimations and SetKeying calls: nothing worked out for one key or set of values
// outlives it.
TEST(KeyingPassDifferential, TablesFollowTheKeyAndTheValues)
{
    const GreenScreenScene scene = MakeGreenScreenScene(160, 120, 4);
    const KeyColor estimated = EstimateKeyColor(scene.frame.data(), 160, 120, 160 * 3);
    // Each key differs from the one before in one component.
    KeyColor keys[5] = {estimated};
    keys[1] = {keys[0].keyRed + 15, keys[0].keyGreen, keys[0].keyBlue};
    keys[2] = {keys[1].keyRed, keys[1].keyGreen + 25, keys[1].keyBlue};
    keys[3] = {keys[2].keyRed, keys[2].keyGreen, keys[2].keyBlue + 15};
    keys[4] = {keys[3].keyRed, std::nextafter(keys[3].keyGreen, 0.0), keys[3].keyBlue};
    KeyingTables tables;
    for (int round = 0; round < 2; ++round) {
        for (const Variant& v : kVariants) {
            // A new key alone, then one value the alpha reads, then the green test's dark limit.
            for (const KeyColor& key : keys)
                ExpectSameAsReference(scene, key, v, 1, tables);
            Variant other = v;
            ++other.removeGreenSpill;
            ExpectSameAsReference(scene, keys[4], other, 1, tables);
            other.restoreBlack += 3;
            ExpectSameAsReference(scene, keys[4], other, 1, tables);
        }
    }
}

// The tables' alpha of a colour, by its channel steps, is the plain formulas' of the values the
// steps stand for: at every CPU level (with and without the record kernel), without and with
// smoothing (steps up to 765), green 0 included, after a change of key.
TEST(KeyingPassDifferential, TablesGiveThePlainAlphaOfEveryStep)
{
    for (const platform::CpuLevel level : ProcessorCpuLevels()) {
        const ForcedCpuLevel forced(level);
        for (const bool deNoise : {false, true}) {
            KeyingSettings settings = EverydayKeyingSettings();
            settings.deNoise = deNoise;
            const int32_t last = deNoise ? kSampleSteps - 1 : 255;
            KeyingTables tables;
            for (const KeyColor& key : {KeyColor {60, 160, 70}, KeyColor {40.5, 255, 59.1}}) {
                tables.Follow(key, settings);
                for (int32_t r = 0; r <= last; r += 17) {
                    for (int32_t g = 0; g <= last; g += g < 20 ? 1 : 23) {
                        for (const int32_t b : {0, 5, 100, last}) {
                            const KeyAlpha k = tables.Alpha(r, g, b);
                            const KeyAlpha plain = ReferenceKeyAlpha(
                                tables.Value(r), tables.Value(g), tables.Value(b), key, settings);
                            ASSERT_EQ(std::memcmp(&k, &plain, sizeof k), 0)
                                << r << " " << g << " " << b << (deNoise ? " smoothed" : "") << " "
                                << platform::CpuLevelName(level);
                        }
                    }
                }
            }
        }
    }
}

// Every colour with channels up to 40 (where G / (R + 1) meets 0.9 exactly, as 9 / 10 does), and
// colours around the key at the distance limits.
TEST(KeyingPassDifferential, CloseCalls)
{
    GreenScreenScene scene = MakeGreenScreenScene(41 * 41, 41, 5);
    scene.messageBandHeight = 0;
    for (int32_t g = 0; g <= 40; ++g) {
        for (int32_t r = 0; r <= 40; ++r) {
            for (int32_t b = 0; b <= 40; ++b) {
                uint8_t* p = &scene.frame[(size_t(g) * scene.width + r * 41 + b) * 3];
                p[0] = uint8_t(b);
                p[1] = uint8_t(g);
                p[2] = uint8_t(r);
            }
        }
    }
    const KeyColor key {10, 30, 12};
    for (const Variant& v : {Variant {0, 1, 0, 0, 100, false, false}, Variant {0, 3, 0, 0, 100, false, false},
             Variant {0, 7, 0, 0, 100, true, false}})
        ExpectSameAsReference(scene, key, v, 1);

    // Around a key at every distance from it in red and blue.
    const KeyColor screenKey {40, 180, 60};
    for (int32_t y = 0; y < scene.height; ++y) {
        for (int32_t x = 0; x < scene.width; ++x) {
            uint8_t* p = &scene.frame[(size_t(y) * scene.width + x) * 3];
            p[0] = uint8_t(60 + x % 41 - 20);
            p[1] = uint8_t(200 + y); // across keyGreen + 40, where the normalisation stops
            p[2] = uint8_t(40 + x / 41 - 20);
        }
    }
    for (const int32_t restoreWhite : {1, 2, 5, 10})
        ExpectSameAsReference(scene, screenKey, {10, restoreWhite, 0, 0, 100, false, false}, 1);
}

// A frame whose smoothed samples in thirds are given: a frame and a previous frame such that each
// pixel's sample + 2 * previous is steps(pixel), each channel at most 765.
struct SmoothedFrame {
    template <typename Steps>
    SmoothedFrame(int32_t width, int32_t height, const Steps& steps)
        : scene(MakeGreenScreenScene(width, height, 6))
        , previous(scene.frame.size())
    {
        scene.messageBandHeight = 0;
        for (int32_t pixel = 0; pixel < width * height; ++pixel) {
            const std::array<int32_t, 3> rgb = steps(pixel);
            for (int c = 0; c < 3; ++c) {
                const size_t at = size_t(pixel) * 3 + 2 - c; // bytes blue, green, red
                previous[at] = uint8_t(std::min(rgb[c] / 2, 255));
                scene.frame[at] = uint8_t(rgb[c] - 2 * previous[at]);
            }
        }
    }

    // Keyed with and without the group kernels, as the reference keys it.
    void ExpectSameAsReference(const KeyColor& key, int32_t restoreWhite) const
    {
        KeyingSettings settings = EverydayKeyingSettings();
        settings.deNoise = true;
        settings.restoreWhite = restoreWhite;
        KeyingPassState state;
        state.key = key;
        for (const platform::CpuLevel level : ProcessorCpuLevels()) {
            const ForcedCpuLevel forced(level);
            std::vector<uint8_t> frame = scene.frame, reference = scene.frame;
            std::vector<uint8_t> framePrevious = previous, referencePrevious = previous;
            KeyingTables tables;
            ASSERT_TRUE(KeyFrame(frame.data(), scene.width, scene.height, settings, false, state,
                scene.View(), framePrevious, tables));
            ASSERT_TRUE(ReferenceKeyFrame(reference.data(), scene.width, scene.height, settings, false, state,
                scene.View(), referencePrevious));
            EXPECT_TRUE(frame == reference) << platform::CpuLevelName(level);
        }
    }

    GreenScreenScene scene;
    std::vector<uint8_t> previous;
};

// Smoothed samples in thirds at the close calls of the group verdicts: a red exactly 120 steps
// (40 in value) above the green, which the thirds' rounding makes spill (386 / 3 < 266 / 3 + 40),
// one in each group of otherwise plain subject; and groups of one colour each, their reds
// stepping by a third across the distance limit.
TEST(KeyingPassDifferential, SmoothedCloseCalls)
{
    const SmoothedFrame ties(64, 4, [](int32_t pixel) {
        return pixel % 8 == 3 ? std::array<int32_t, 3> {386, 266, 300}
                              : std::array<int32_t, 3> {600, 450, 360};
    });
    ties.ExpectSameAsReference({40, 180, 60}, 10);

    // Green 170 (brought to the key's brightness by 180 / 171), blue 57 (60 so brought), red 133
    // and a third to 200 by group: across 152, whose brought red lies 120 above the key's, where
    // the alpha is 0.724.
    const SmoothedFrame distances(320, 5, [](int32_t pixel) {
        return std::array<int32_t, 3> {400 + pixel / 8, 510, 171};
    });
    distances.ExpectSameAsReference({40, 180, 60}, 60);
}

} // namespace
