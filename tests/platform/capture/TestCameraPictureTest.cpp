// Frames of the test camera follow its properties, and the white paper gives the automatic
// setup's measurements an optimum inside the sweep.
#include "platform/capture/TestCameraPicture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace platform;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Stats {
    double blue = 0, green = 0, red = 0;
    double entropy = 0; // of the brightness histogram, natural logarithm
    double chroma = 0; // mean distance of a channel from the pixel's grey
};

Stats Measure(TestCameraScene scene, PropertyLevels levels)
{
    const TestCameraPicture picture(scene, kWidth, kHeight);
    std::vector<uint8_t> bgr(kWidth * kHeight * 3);
    picture.Render(levels, bgr.data());
    Stats stats;
    double histogram[256] = {};
    const double pixels = kWidth * kHeight;
    for (size_t i = 0; i < bgr.size(); i += 3) {
        stats.blue += bgr[i] / pixels;
        stats.green += bgr[i + 1] / pixels;
        stats.red += bgr[i + 2] / pixels;
        const double grey = (bgr[i] + bgr[i + 1] + bgr[i + 2]) / 3.0;
        histogram[static_cast<int>(grey)] += 1;
        stats.chroma += (std::abs(bgr[i] - grey) + std::abs(bgr[i + 2] - grey)) / pixels;
    }
    for (double count : histogram)
        if (count > 0)
            stats.entropy -= count / pixels * std::log(count / pixels);
    return stats;
}

PropertyLevels Neutral()
{
    PropertyLevels levels;
    levels.fill(0.5);
    return levels;
}

PropertyLevels With(CameraProperty property, double level)
{
    PropertyLevels levels = Neutral();
    levels[static_cast<size_t>(property)] = level;
    return levels;
}

double Brightness(const Stats& stats)
{
    return (stats.blue + stats.green + stats.red) / 3;
}

TEST(TestCameraPicture, EachPropertyActsOnTheFrame)
{
    const TestCameraScene scene = TestCameraScene::GreenScreen;
    const Stats neutral = Measure(scene, Neutral());
    EXPECT_LT(Brightness(Measure(scene, With(CameraProperty::Exposure, 0.2))), Brightness(neutral) - 20);
    EXPECT_GT(Brightness(Measure(scene, With(CameraProperty::Exposure, 0.7))), Brightness(neutral) + 20);
    EXPECT_GT(Brightness(Measure(scene, With(CameraProperty::Gain, 0.8))), Brightness(neutral) + 10);
    EXPECT_NEAR(
        Brightness(Measure(scene, With(CameraProperty::Brightness, 0.75))), Brightness(neutral) + 32, 3);
    const Stats warm = Measure(scene, With(CameraProperty::WhiteBalance, 0.9));
    EXPECT_GT(warm.red - warm.blue, neutral.red - neutral.blue + 10);
    EXPECT_NEAR(Measure(scene, With(CameraProperty::Saturation, 0.0)).chroma, 0.0, 1.0);
    EXPECT_GT(Measure(scene, With(CameraProperty::Saturation, 1.0)).chroma, neutral.chroma * 1.5);
    // Contrast stretches the green cloth and the person apart.
    const Stats flat = Measure(scene, With(CameraProperty::Contrast, 0.0));
    const Stats steep = Measure(scene, With(CameraProperty::Contrast, 1.0));
    EXPECT_GT(std::abs(steep.green - steep.red), std::abs(flat.green - flat.red) * 2);
    // Properties the frame does not show leave it as it is.
    EXPECT_EQ(Measure(scene, With(CameraProperty::Focus, 0.0)).entropy, neutral.entropy);
}

TEST(TestCameraPicture, TheGreenScreenStaysGreenAtEveryExposure)
{
    const TestCameraPicture picture(TestCameraScene::GreenScreen, kWidth, kHeight);
    std::vector<uint8_t> bgr(kWidth * kHeight * 3);
    for (int step = 0; step <= 10; ++step) {
        for (double gain : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(std::to_string(step) + " " + std::to_string(gain));
            PropertyLevels levels = With(CameraProperty::Exposure, step / 10.0);
            levels[static_cast<size_t>(CameraProperty::Gain)] = gain;
            picture.Render(levels, bgr.data());
            // The top-left corner shows only the screen: bright enough to be keyed, and green
            // well above red and blue even where the light would pass white.
            const uint8_t* screen = &bgr[(2 * kWidth + 2) * 3];
            EXPECT_GT(screen[1], 40);
            EXPECT_GT(screen[1], screen[0] + 20);
            EXPECT_GT(screen[1], screen[2] + 20);
        }
    }
}

TEST(TestCameraPicture, WhitePaperSweepsHaveAnOptimumInside)
{
    const TestCameraScene paper = TestCameraScene::WhitePaper;
    int best = -1;
    double bestEntropy = 0;
    for (int step = 0; step < 20; ++step) {
        const double entropy = Measure(paper, With(CameraProperty::Exposure, step * 5 / 100.0)).entropy;
        if (entropy > bestEntropy) {
            bestEntropy = entropy;
            best = step;
        }
    }
    EXPECT_GT(best, 0);
    EXPECT_LT(best, 19);

    // Raising the white balance, red passes blue by more than 5 at a step inside the sweep.
    int crossing = -1;
    for (int step = 0; step < 20 && crossing < 0; ++step) {
        const Stats stats = Measure(paper, With(CameraProperty::WhiteBalance, step * 5 / 100.0));
        if (stats.red > stats.blue + 5)
            crossing = step;
    }
    EXPECT_GT(crossing, 0);
    EXPECT_LT(crossing, 19);
}

} // namespace
