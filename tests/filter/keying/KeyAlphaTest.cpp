#include "filter/KeyAlpha.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

const KeyColor kKey {60, 160, 70};

KeyingSettings Settings(int32_t restoreBlack, int32_t removeGreenSpill)
{
    return KeyingSettings::FromSetKeying(restoreBlack, 0, 40, removeGreenSpill, 1, 0, 0, 100, 0);
}

TEST(KeyAlpha, WorkedExamples)
{
    struct Case {
        const char* name;
        double red, green, blue;
        int32_t removeGreenSpill;
        KeyAlpha expected;
    };
    const Case cases[] = {
        // The key itself is full key (D = 0): alpha 0, colour as given.
        {"key colour", 60, 160, 70, 0, {60, 160, 70, 0}},
        // Green 0 is taken as 1; red leads green by more than 40.
        {"saturated red", 255, 0, 0, 0, {255, 1, 0, 1}},
        // Dark grey is foreground; blue < red < green takes green down to red.
        {"dark grey", 30, 35, 28, 0, {30, 30, 28, 1}},
        // Already fails the red-blue line at a = 1 (110 is not above 112.5): unchanged.
        {"skin", 150, 110, 100, 0, {150, 110, 100, 1}},
        // A blue above 255 is taken as 255.
        {"blue clamp", 40, 20, 300, 0, {40, 20, 255, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyAlpha k = ComputeKeyAlpha(c.red, c.green, c.blue, kKey, Settings(10, c.removeGreenSpill));
        EXPECT_EQ(k.red, c.expected.red);
        EXPECT_EQ(k.green, c.expected.green);
        EXPECT_EQ(k.blue, c.expected.blue);
        EXPECT_EQ(k.alpha, c.expected.alpha);
    }
}

// The candidates of a search in which every candidate still looks green.
std::vector<double> Candidates(bool reddish, double& result)
{
    std::vector<double> tested;
    result = SearchAlpha(
        [&](double a) {
            tested.push_back(a);
            return true;
        },
        reddish);
    return tested;
}

TEST(KeyAlpha, SearchCandidatesAreRepeatedSubtractions)
{
    const std::vector<double> coarse {
        1, 0.8, 0.6000000000000001, 0.4000000000000001, 0.20000000000000007, 5.551115123125783e-17};
    double result = 0;

    // Reddish: the back-up of 0.2 gives 5.55e-17, tested once more by the fine search.
    std::vector<double> expected = coarse;
    expected.push_back(5.551115123125783e-17);
    EXPECT_EQ(Candidates(true, result), expected);
    EXPECT_EQ(result, -0.019999999999999945);

    // Bluish: the back-up of 0.1 stays below 0, so no fine candidate is tested.
    EXPECT_EQ(Candidates(false, result), coarse);
    EXPECT_EQ(result, -0.09999999999999995);

    // A first candidate that fails keeps a = 1 through both searches.
    EXPECT_EQ(SearchAlpha([](double) { return false; }, true), 1.0);
}

TEST(KeyAlpha, FineSearchStopsAtTheFirstFailingCandidate)
{
    // Still green down to 0.5: coarse fails at 0.4000000000000001, backs up to 0.6000000000000001
    // and steps by 0.02 to the first value below 0.5.
    double expected = 0.4000000000000001 + 0.2;
    while (expected >= 0.5)
        expected -= 0.02;
    EXPECT_EQ(SearchAlpha([](double a) { return a >= 0.5; }, true), expected);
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
