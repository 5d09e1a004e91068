#include "filter/KeyAlpha.h"

#include "filter/KeyAlphaAvx2.h"
#include "tests/filter/keying/ReferenceKeyAlpha.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

const KeyColor kKey {60, 160, 70};

KeyingSettings Settings(int32_t restoreBlack, int32_t removeGreenSpill)
{
    return KeyingSettings::FromSetKeying(restoreBlack, 0, 40, removeGreenSpill, 1, 0, 0, 100, 0);
}

// The record kernel's alpha of one colour, from records of its own three channel values.
KeyAlpha RecordKernelAlpha(const KeyAlphaRecordKernel& kernel, double red, double green, double blue,
    const KeyColor& key, const KeyingSettings& settings)
{
    const double values[3] = {red, green == 0 ? 1 : green, std::min(blue, 255.0)};
    KeyMeasureRecord records[9];
    kernel.fill(values, 3, 3, key, records);
    const KeyMeasureRecord* const taken[3] {&records[0], &records[3 + 1], &records[6 + 2]};
    return kernel.alpha(red, green, blue, taken, key, settings);
}

// Each row reaches one rule; the expected values are worked out by hand from the rules (key K,
// removal level 30, s2 = 2 x removeGreenSpill). Rows whose result is not a whole value are
// compared to 1e-6, the others exactly.
TEST(KeyAlpha, WorkedExamples)
{
    struct Case {
        const char* name;
        double red, green, blue;
        KeyColor key;
        int32_t restoreBlack, removeGreenSpill;
        KeyAlpha expected;
        double tolerance;
    };
    const Case cases[] = {
        // The key itself is full key (D = 0): alpha 0, colour as given.
        {"key colour", 60, 160, 70, kKey, 10, 0, {60, 160, 70, 0}, 0},
        // Green 0 is taken as 1; red leads green by more than 40.
        {"saturated red", 255, 0, 0, kKey, 10, 0, {255, 1, 0, 1}, 0},
        // Dark grey is foreground; blue < red < green takes green down to red.
        {"dark grey", 30, 35, 28, kKey, 10, 0, {30, 30, 28, 1}, 0},
        // Already fails the red-blue line at a = 1 (110 is not above 112.5): unchanged.
        {"skin", 150, 110, 100, kKey, 10, 0, {150, 110, 100, 1}, 0},
        // A blue above 255 is taken as 255.
        {"blue clamp", 40, 20, 300, kKey, 10, 0, {40, 20, 255, 1}, 0},
        // Bluish; D(1 - 0.65) = 62.4 is not full key. F(a) keeps green 160 and stays green down to
        // the candidates near 0; the bounds tB = -0.9, tG = 0 leave a at 0, clamped to 0.001, too
        // small to un-mix. Green 160 exceeds 0 + 20 and 95 + 20 with alpha below 0.8: alpha 0.
        {"green dominance", 0, 160, 95, kKey, 10, 0, {0, 160, 95, 0}, 0},
        // c = 25 is above 20 (no dark grey) and below 2 x 60 (no full key). Bluish: F(0.8) = 0
        // and F(0.9) = (0, 4.44, 0) are black (no channel reaches 5), so a = 0.9 =
        // tB = 1 - 5/70 x 1.4. Red lacks
        // 0.1 x 60 = 6: working (6, 26, 11), F = (0, 10/0.9, 4/0.9) = (0, 11.11, 4.44). Dark:
        // sum 15.6 < 120, blue leads red: t = 0.5 x ((1 - 4.44/70) + (1 - 11.11/160)) = 0.9335
        // raises alpha, green becomes 4.44; contrast 1.107 clamps to 1.
        {"dark pixel", 0, 20, 5, kKey, 60, 0, {0, 40.0 / 9, 40.0 / 9, 1}, 1e-6},
        // Bluish: still green at 0.4 (F = (0, 35, 120)), not at 0.2 or 0.3 (green 0), so tG =
        // 1 - 110/160 = 0.3125 decides. Red lacks 0.6875 x 60 = 41.25: working (41.25, 151.25,
        // 131.25), F = (0, 41.25, 83.125) / 0.3125 = (0, 132, 266); blue above 255 scales green
        // to 132 x 255/266 = 126.541353. Contrast: (0.3125 - 0.5) x 1.4 + 0.5 = 0.2375.
        {"255 scaling", 0, 110, 90, kKey, 10, 0, {0, 132 * 255.0 / 266, 255, 0.2375}, 1e-6},
        // Bluish: fails at 0.8 (0 not above 26.25/4), holds at 0.9, 0.88, 0.86 and fails at
        // 0.84 (5.24 not above 28.33/4); bounds tG 0.8125, tB 0.3 are lower. Red lacks
        // 0.16 x 60 = 9.6: working (9.6, 39.6, 44.6), F = (0, 14, 33.4) / 0.84
        // = (0, 16.666667, 39.761905). Contrast: 0.34 x 1.4 + 0.5 = 0.976.
        {"key deficit", 0, 30, 35, kKey, 10, 0, {0, 14 / 0.84, 33.4 / 0.84, 0.976}, 1e-6},
        // Key green 255 with green 255: tG = 0/0 raises nothing; tB = 173.6/253.6 = 0.684543
        // does (the search ends near 0). Red lacks 0.315457 x 1: working +0.315457,
        // F = (0, 255.46, 255.645); green above 255 scales blue to 255.1847, which then scales
        // green to 254.816133. Contrast: 0.184543 x 1.4 + 0.5 = 0.758360.
        {"not-a-number green bound", 0, 255, 175, {1, 255, 1}, 10, 0, {0, 254.816133, 255, 0.758360}, 1e-6},
        // c = 18.2 is neither dark grey (green 130.1) nor full key. Bluish, and F(a) = (120 - 5/a,
        // 130 + 0.1/a, 125 - 5/a) stays green at every candidate: the search ends at -0.1. Only
        // tG = 0.1/125 = 0.0008 raises it; the bluish clamp gives 0.001, too small to un-mix.
        // Green 130.1 is not above 115 + 20: no green dominance; 0.001 is below the contrast.
        {"bluish floor", 115, 130.1, 120, {120, 130, 125}, 10, 0, {115, 130.1, 120, 0.001}, 0},
        // s2 = 200: at a = 1 green 140 is below red - 40 + 100 = 220 and the red-blue line's slope
        // is 50 / 0 (red above blue: +infinity), so the colour is not green at all: unchanged,
        // alpha 1 (with removeGreenSpill 0 it is alpha 0.696).
        {"full spill removal", 160, 140, 90, kKey, 10, 100, {160, 140, 90, 1}, 0},
    };
    const KeyAlphaRecordKernel* kernel = KeyAlphaRecordsAvx2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyingSettings settings = Settings(c.restoreBlack, c.removeGreenSpill);
        std::vector<KeyAlpha> results {ComputeKeyAlpha(c.red, c.green, c.blue, c.key, settings)};
        if (kernel != nullptr)
            results.push_back(RecordKernelAlpha(*kernel, c.red, c.green, c.blue, c.key, settings));
        for (const KeyAlpha& k : results) {
            EXPECT_NEAR(k.red, c.expected.red, c.tolerance);
            EXPECT_NEAR(k.green, c.expected.green, c.tolerance);
            EXPECT_NEAR(k.blue, c.expected.blue, c.tolerance);
            EXPECT_NEAR(k.alpha, c.expected.alpha, c.tolerance);
        }
    }
}

constexpr double kNoFloor = -std::numeric_limits<double>::infinity();

// The candidates a search tests when every candidate still looks green.
std::vector<double> Candidates(bool reddish, double& result)
{
    std::vector<double> tested;
    result = SearchAlpha(
        [&](double a) {
            tested.push_back(a);
            return true;
        },
        reddish, kNoFloor);
    return tested;
}

TEST(KeyAlpha, SearchCandidatesAreRepeatedSubtractions)
{
    const std::vector<double> coarse {
        1, 0.8, 0.6000000000000001, 0.4000000000000001, 0.20000000000000007, 5.551115123125783e-17};
    double result = 0;

    // Reddish: the back-up of 0.2 lands on 5.55e-17, known to hold, so the fine search goes on
    // from the step below it, which is below 0.
    EXPECT_EQ(Candidates(true, result), coarse);
    EXPECT_EQ(result, -0.019999999999999945);

    // Bluish: the back-up of 0.1 stays below 0, so no fine candidate is tested.
    EXPECT_EQ(Candidates(false, result), coarse);
    EXPECT_EQ(result, -0.09999999999999995);

    // A first candidate that fails keeps a = 1, tested once.
    int tests = 0;
    EXPECT_EQ(SearchAlpha([&](double) { return ++tests, false; }, true, kNoFloor), 1.0);
    EXPECT_EQ(tests, 1);
}

TEST(KeyAlpha, FineSearchStopsAtTheFirstFailingCandidate)
{
    // Still green down to 0.5: coarse fails at 0.4000000000000001, backs up to 0.6000000000000001
    // and steps by 0.02 to the first value below 0.5.
    double expected = 0.4000000000000001 + 0.2;
    while (expected >= 0.5)
        expected -= 0.02;
    EXPECT_EQ(SearchAlpha([](double a) { return a >= 0.5; }, true, kNoFloor), expected);
}

// Whether a candidate still looks green in one of many made-up patterns, including ones that
// hold again below a candidate that failed: a fixed pseudo-random answer per candidate and seed.
bool PatternHolds(double a, uint64_t seed, uint64_t threshold)
{
    uint64_t h = (std::bit_cast<uint64_t>(a) ^ seed) * 0x9E3779B97F4A7C15u;
    h ^= h >> 29;
    return (h * 0xBF58476D1CE4E5B9u) % 100 < threshold;
}

// The search with its floor and its skipped candidates against the plain search raised to the
// floor: the same result to the bit for every pattern and floor, no candidate tested twice, and
// none that the plain search does not test.
TEST(KeyAlpha, SearchMatchesThePlainSearchRaisedToTheFloor)
{
    int64_t skipped = 0;
    for (uint64_t seed = 0; seed < 400; ++seed) {
        const uint64_t threshold = 70 + seed % 30; // how often a candidate holds, in percent
        for (const bool reddish : {true, false}) {
            std::vector<double> plainTested;
            const double plain = PlainSearch(
                [&](double a) {
                    plainTested.push_back(a);
                    return PatternHolds(a, seed, threshold);
                },
                reddish);
            std::vector<double> floors {kNoFloor, 0.0, -0.0, 0.3, 1.0, std::nextafter(0.0, 1.0)};
            for (const double a : plainTested)
                floors.insert(floors.end(), {a, std::nextafter(a, 0.0), std::nextafter(a, 2.0)});
            for (const double floor : floors) {
                std::vector<double> tested;
                const double result = SearchAlpha(
                    [&](double a) {
                        tested.push_back(a);
                        return PatternHolds(a, seed, threshold);
                    },
                    reddish, floor);
                const double expected = floor > plain ? floor : plain;
                ASSERT_EQ(std::bit_cast<uint64_t>(result), std::bit_cast<uint64_t>(expected))
                    << "seed " << seed << (reddish ? " reddish" : " bluish") << " floor " << floor;
                std::vector<double> sorted = tested;
                std::sort(sorted.begin(), sorted.end());
                ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
                    << "seed " << seed;
                for (const double a : tested)
                    ASSERT_NE(std::find(plainTested.begin(), plainTested.end(), a), plainTested.end());
                skipped += int64_t(plainTested.size() - tested.size());
            }
        }
    }
    EXPECT_GT(skipped, 0);
}

// Every colour of a grid (in thirds too, as smoothing gives them) under keys and values that
// reach every rule, the IEEE divisions by zero included (key green 255 with input green 255,
// removeGreenSpill 100): the same alpha and foreground as the plain formulas, to the bit.
// prepare(key, values) comes before the colours of each key and grid; fast(settings, r, g, b) is
// the alpha under test of the colour values[r], values[g], values[b].
template <typename Prepare, typename Fast>
void ExpectMatchesThePlainFormulas(const Prepare& prepare, const Fast& fast)
{
    const KeyColor keys[] = {kKey, {40.5, 180, 59.1}, {1, 255, 1}, {90, 255, 20}, {120, 130, 125}, {1, 1, 1}};
    for (const KeyColor& key : keys) {
        for (const double step : {7.0, 23.0 / 3}) {
            std::vector<double> values;
            for (double v = 0; v <= 255; v += step)
                values.push_back(v);
            prepare(key, values);
            for (const int32_t spill : {0, 35, 100}) {
                for (const int32_t restoreBlack : {0, 10, 60}) {
                    const KeyingSettings settings = Settings(restoreBlack, spill);
                    for (size_t r = 0; r < values.size(); ++r) {
                        for (size_t g = 0; g < values.size(); ++g) {
                            for (size_t b = 0; b < values.size(); ++b) {
                                const KeyAlpha k = fast(settings, r, g, b);
                                const KeyAlpha plain
                                    = ReferenceKeyAlpha(values[r], values[g], values[b], key, settings);
                                ASSERT_EQ(std::memcmp(&k, &plain, sizeof k), 0)
                                    << values[r] << " " << values[g] << " " << values[b] << " key "
                                    << key.keyRed << " " << key.keyGreen << " " << key.keyBlue << " spill "
                                    << spill << " restoreBlack " << restoreBlack;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(KeyAlpha, MatchesThePlainFormulas)
{
    KeyColor key;
    std::vector<double> values;
    ExpectMatchesThePlainFormulas(
        [&](const KeyColor& k, const std::vector<double>& v) { key = k, values = v; },
        [&](const KeyingSettings& settings, size_t r, size_t g, size_t b) {
            return ComputeKeyAlpha(values[r], values[g], values[b], key, settings);
        });
}

// The vector kernel with the records of each grid's values, green 0 reading the record of 1.
TEST(KeyAlpha, RecordKernelMatchesThePlainFormulas)
{
    const KeyAlphaRecordKernel* kernel = KeyAlphaRecordsAvx2();
    if (kernel == nullptr)
        GTEST_SKIP() << "no AVX2";
    KeyColor key;
    std::vector<double> values;
    std::vector<KeyMeasureRecord> records;
    ExpectMatchesThePlainFormulas(
        [&](const KeyColor& k, const std::vector<double>& v) {
            key = k;
            values = v;
            values.push_back(1);
            records.resize(3 * values.size());
            kernel->fill(values.data(), int32_t(values.size()), int32_t(values.size()), key, records.data());
        },
        [&](const KeyingSettings& settings, size_t r, size_t g, size_t b) {
            const size_t n = values.size();
            const KeyMeasureRecord* const taken[3] {
                &records[r], &records[n + (g == 0 ? n - 1 : g)], &records[2 * n + b]};
            return kernel->alpha(values[r], values[g], values[b], taken, key, settings);
        });
}

TEST(KeyAlpha, ContrastCurve)
{
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case {0.6, 0.64}, {0.3, 0.22}, {0.1, 0}, {0.01, 0.01}, {1, 1}, {0, 0}})
        EXPECT_NEAR(ApplyContrast(c.in), c.out, 1e-15) << c.in;
}

// Every colour of a coarse cube, against keys that hit the two IEEE divisions by zero (key
// green 255 with input green 255, removeGreenSpill 100): outputs stay in range and are numbers.
TEST(KeyAlpha, OutputsStayInRangeForAnyColour)
{
    for (const KeyColor& key : {kKey, KeyColor {1, 255, 1}, KeyColor {40.5, 180, 59.1}}) {
        for (const int32_t spill : {0, 50, 100}) {
            for (int r = 0; r <= 255; r += 15) {
                for (int g = 0; g <= 255; g += 15) {
                    for (int b = 0; b <= 255; b += 15) {
                        const KeyAlpha k = ComputeKeyAlpha(r, g, b, key, Settings(10, spill));
                        for (const double channel : {k.red, k.green, k.blue}) {
                            ASSERT_TRUE(channel >= 0 && channel <= 255) << r << " " << g << " " << b;
                        }
                        ASSERT_TRUE(k.alpha >= 0 && k.alpha <= 1) << r << " " << g << " " << b;
                    }
                }
            }
        }
    }
}

TEST(KeyAlpha, MixtureOfKeyAndForegroundIsUnmixed)
{
    // Half skin, half key: a partial alpha, and a foreground with less green than the sample.
    const double red = 0.5 * 200 + 0.5 * 60, green = 0.5 * 120 + 0.5 * 160, blue = 0.5 * 100 + 0.5 * 70;
    const KeyAlpha k = ComputeKeyAlpha(red, green, blue, kKey, Settings(10, 0));
    EXPECT_GT(k.alpha, 0.0);
    EXPECT_LT(k.alpha, 1.0);
    EXPECT_LT(k.green - k.red, green - red);
}

} // namespace
