/*
 * Tests a measurement that a caller arms with Start, then feeds with TakeFrame until five frames
 * have been taken, and reads with Get. Get returns S_FALSE and writes nothing until the fifth
 * frame, then S_OK with an entropy, mean red, green and blue, and a reserved value of 0. The
 * Measure helper feeds three noise frames and then the two frames under test, so the means cover
 * the last two frames and the entropy only the last one. Start can be called again at any time,
 * also from another thread while frames arrive.
 */
#include "filter/Measurement.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Pixels are stored as blue, green, red bytes, and rows are packed with no padding.
std::vector<uint8_t> Uniform(
    uint8_t red, uint8_t green, uint8_t blue, int32_t width = kWidth, int32_t height = kHeight)
{
    std::vector<uint8_t> frame(size_t(width) * height * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
        frame[i] = blue;
        frame[i + 1] = green;
        frame[i + 2] = red;
    }
    return frame;
}

// Every output starts at -1, so a test can see whether Get wrote it.
struct Result {
    HRESULT hr;
    int32_t entropy = -1, red = -1, green = -1, blue = -1;
    double reserved = -1;
};

Result Read(const Measurement& m)
{
    Result r {};
    r.entropy = r.red = r.green = r.blue = -1;
    r.reserved = -1;
    r.hr = m.Get(&r.entropy, &r.red, &r.green, &r.blue, &r.reserved);
    return r;
}

// Runs a whole measurement over the given frames (three skipped frames of noise first).
Result Measure(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second, int32_t width = kWidth,
    int32_t height = kHeight)
{
    Measurement m;
    m.Start();
    const auto noise = Uniform(10, 250, 10, width, height);
    // Frames 1 to 3 are skipped, so this bright green noise must not show in any result.
    for (int i = 0; i < 3; ++i)
        m.TakeFrame(noise.data(), width, height);
    m.TakeFrame(first.data(), width, height);
    m.TakeFrame(second.data(), width, height);
    return Read(m);
}

TEST(Measurement, FiveFramesAreTakenUntouchedAndTheResultFollows)
{
    Measurement m;
    EXPECT_EQ(Read(m).hr, S_FALSE); // before any Start
    const auto frame = Uniform(255, 255, 255);
    // A frame taken before Start counts toward nothing: Get still returns S_FALSE.
    m.TakeFrame(frame.data(), kWidth, kHeight);
    EXPECT_EQ(Read(m).hr, S_FALSE);

    m.Start();
    for (int i = 1; i <= 5; ++i) {
        const Result before = Read(m);
        EXPECT_EQ(before.hr, S_FALSE) << i;
        EXPECT_EQ(before.entropy, -1); // nothing written
        EXPECT_EQ(before.reserved, -1);
        auto copy = frame;
        EXPECT_TRUE(m.TakeFrame(copy.data(), kWidth, kHeight)) << i;
        EXPECT_EQ(copy, frame) << i;
    }
    // A sixth frame is refused once the measurement is complete.
    EXPECT_FALSE(m.TakeFrame(frame.data(), kWidth, kHeight));
    const Result done = Read(m);
    EXPECT_EQ(done.hr, S_OK);
    EXPECT_EQ(done.reserved, 0.0);
    // Reading twice gives the same values.
    const Result again = Read(m);
    EXPECT_EQ(std::tie(again.hr, again.entropy, again.red, again.green, again.blue),
        std::tie(done.hr, done.entropy, done.red, done.green, done.blue));
}

TEST(Measurement, UniformFrames)
{
    struct Case {
        uint8_t red, green, blue;
        int32_t entropy, meanRed, meanGreen, meanBlue;
    };
    // 239 x 319 = 76,241 samples against N = 76,800: entropy 7, not 0.
    const Case cases[] = {
        {128, 128, 128, 7, 0, 0, 0},
        {255, 255, 255, 7, 255, 255, 255},
        {255, 255, 200, 7, 0, 0, 0}, // 200 is not above 200
        {201, 202, 203, 7, 201, 202, 203},
    };
    for (const Case& c : cases) {
        const auto frame = Uniform(c.red, c.green, c.blue);
        const Result r = Measure(frame, frame);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.entropy, c.entropy);
        EXPECT_EQ(r.red, c.meanRed);
        EXPECT_EQ(r.green, c.meanGreen);
        EXPECT_EQ(r.blue, c.meanBlue);
    }
}

TEST(Measurement, MeansCoverBothFramesAndEntropyTheSecond)
{
    // First: bottom half black, top half white (37,961 white samples); second: uniform
    // (210, 220, 230) (76,241 samples).
    auto halves = Uniform(255, 255, 255);
    // Zeroes the first 240 rows, which are the bottom half because rows are stored bottom-up.
    std::fill(halves.begin(), halves.begin() + kWidth * (kHeight / 2) * 3, 0);
    const auto pale = Uniform(210, 220, 230);
    // Only 119 of the 239 sampled rows fall in the white half. For example, mean(210) = (255·37961
    // + 210·76241) / 114202 = 224 after truncation.
    const int64_t white = 119 * 319, paleCount = 239 * 319;
    const auto mean = [&](int64_t v) { return int32_t((255 * white + v * paleCount) / (white + paleCount)); };

    const Result r = Measure(halves, pale);
    EXPECT_EQ(r.entropy, 7);
    EXPECT_EQ(r.red, mean(210));
    EXPECT_EQ(r.green, mean(220));
    EXPECT_EQ(r.blue, mean(230));
    // Swapping the order shows that the entropy comes from the second frame alone.
    EXPECT_EQ(Measure(pale, halves).entropy, MeasureFrame(halves.data(), kWidth, kHeight).entropy);
    EXPECT_GT(MeasureFrame(halves.data(), kWidth, kHeight).entropy, 600);
}

TEST(Measurement, FramesTooSmallToSampleMeasureNothing)
{
    const auto tiny = Uniform(255, 255, 255, 3, 3);
    // A 3 x 3 frame still completes with S_OK, but every value is 0.
    const Result r = Measure(tiny, tiny, 3, 3);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.entropy, 0);
    EXPECT_EQ(r.red, 0);
    EXPECT_EQ(r.green, 0);
    EXPECT_EQ(r.blue, 0);
}

TEST(Measurement, StartOverDropsTheMeasurementInProgressAndNullOutputsAreRefused)
{
    Measurement m;
    const auto white = Uniform(255, 255, 255);
    const auto pale = Uniform(210, 220, 230);
    m.Start();
    for (int i = 0; i < 4; ++i)
        m.TakeFrame(white.data(), kWidth, kHeight);
    // Restarting discards the four white frames. After four pale frames the result is still
    // pending, and the fifth gives red 210 with no white mixed in.
    m.Start();
    for (int i = 0; i < 4; ++i)
        m.TakeFrame(pale.data(), kWidth, kHeight);
    EXPECT_EQ(Read(m).hr, S_FALSE);
    m.TakeFrame(pale.data(), kWidth, kHeight);
    EXPECT_EQ(Read(m).red, 210);

    int32_t v = 0;
    double d = 0;
    // A null pointer in any output position is refused with E_POINTER.
    EXPECT_EQ(m.Get(nullptr, &v, &v, &v, &d), E_POINTER);
    EXPECT_EQ(m.Get(&v, &v, &v, &v, nullptr), E_POINTER);
}

// The user interface arms and polls while the streaming thread delivers frames.
TEST(Measurement, ArmingAndPollingWhileFramesFlow)
{
    Measurement m;
    std::atomic<bool> stop {false};
    std::thread streaming([&] {
        auto frame = Uniform(230, 230, 230, 64, 48);
        while (!stop.load())
            m.TakeFrame(frame.data(), 64, 48);
    });
    for (int round = 0; round < 20; ++round) {
        // Each round re-arms while the streaming thread keeps calling TakeFrame, then polls until
        // five fresh frames are in.
        m.Start();
        Result r;
        do {
            r = Read(m);
        } while (r.hr != S_OK);
        EXPECT_EQ(r.red, 230);
        EXPECT_EQ(r.blue, 230);
    }
    // The thread is stopped and joined before m goes out of scope.
    stop = true;
    streaming.join();
}

} // namespace
