// The automatic white-paper setup's logic on scripted measurements and a clock that only
// records its waits.
#include "app/CDSRender.h"

#include "app/SetupClock.h"
#include "tests/app/FakeKeyingFilter.h"
#include "tests/app/GraphObjectEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace testapp {
namespace {

// A clock for the setup that never really waits. It keeps each requested wait in order, so a test
// can compare the exact sequence and its sum, and it lets a test act in the middle of a chosen
// wait.
class RecordingClock final : public SetupClock {
public:
    void Sleep(int milliseconds) override
    {
        // The wait is recorded before m_during runs, so the number passed is its position counted
        // from 1. A wait during which the graph gets closed still counts.
        m_sleeps.push_back(milliseconds);
        if (m_during)
            m_during(m_sleeps.size());
    }
    // The sum of all waits in milliseconds, e.g. 300 + 200 for one exposure step whose measurement
    // arrives at its first poll.
    int Total() const { return std::accumulate(m_sleeps.begin(), m_sleeps.end(), 0); }
    std::vector<int> m_sleeps;
    // Told the number of each wait while it lasts, from 1.
    std::function<void(size_t)> m_during;
};

// The four sweeps in the order the setup runs them; the script's table and index follow this
// order.
enum Sweep { Exposure, Brightness, Contrast, WhiteBalance };

// What a measurement gives, from the sweep it belongs to and the value being swept.
using Scene = std::function<std::optional<FakeMeasurement>(Sweep, LONG step)>;

class CDSRenderAutoSetupTest : public GraphObjectEnvironment {
protected:
    // Installs a fake keying filter that answers every measurement through scene. It points the
    // render at that filter and at the recording clock, then runs the setup to its end.
    void Run(Scene scene)
    {
        CSettings& s = *m_settings;
        auto script = [this, scene, &s]() -> std::optional<FakeMeasurement> {
            // Sweeps follow one another; a value other than a step of 5 is not being swept.
            const std::array<std::pair<Sweep, LONG>, 4> sweeps {{{Exposure, s.iGain}, {Brightness, s.iBrightness},
                {Contrast, s.iContrast}, {WhiteBalance, s.iWhiteBalance}}};
            // Each sweep takes 20 measurements, steps 0 to 95 by 5. With nothing skipped, the 21st
            // measurement gives (21 - 1) / 20 = 1, the brightness sweep. m_skippedSweeps shifts
            // the blocks when exposure is automatic and not swept.
            const int index = (m_fake->m_measurementsStarted - 1) / 20 + m_skippedSweeps;
            // Clamped to 3 so that any measurement past the third block of 20 is still read as
            // white balance.
            const auto& [sweep, value] = sweeps[static_cast<size_t>(std::min(index, 3))];
            return scene(sweep, value);
        };
        m_fake = FakeKeyingFilter::Create(script);
        // AddRef gives the render its own reference, which it holds apart from m_fake.
        m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(m_fake.Get());
        m_render->m_pSetupClock = &m_clock;
        m_render->AutoSetup(m_settings.get());
    }

    void SetUp() override
    {
        GraphObjectEnvironment::SetUp();
        SetUserValues();
    }

    // Each field gets a distinct value so a test can tell which ones the setup changed.
    // bMessageChanged is set so that its clearing by a finished setup shows.
    void SetUserValues()
    {
        CSettings& s = *m_settings;
        s.bMessageChanged = 1;
        s.iGain = 11;
        s.iBrightness = 22;
        s.iContrast = 33;
        s.iWhiteBalance = 44;
        s.bShowMessage = 1;
        s.bUseGreenScreenEffect = 1;
        s.sMessageText = L"On air";
    }

    ComPtr<FakeKeyingFilter> m_fake;
    RecordingClock m_clock;
    int m_skippedSweeps = 0;
};

// The entropies of a sweep with its peak at peak (the earliest of equal ones wins).
std::optional<FakeMeasurement> Peak(LONG step, LONG peak)
{
    // With peak 60, step 55 gives 4950 and step 60 gives 5000. Red and blue are equal, so a
    // white-balance sweep on these values never stops early.
    return FakeMeasurement {5000 - 10 * static_cast<int32_t>(std::abs(step - peak)), 200, 200};
}

TEST_F(CDSRenderAutoSetupTest, EachSweepKeepsItsStepOfHighestEntropyAndWhiteBalanceStopsAtRedOverBlue)
{
    Run([](Sweep sweep, LONG step) -> std::optional<FakeMeasurement> {
        switch (sweep) {
        case Exposure: {
            // Indexed by step / 5 for steps 0 to 15. 4200 appears at both 5 and 10, so step 5 must
            // win as the earlier of equal entropies.
            constexpr int32_t entropies[] = {3100, 4200, 4200, 3900};
            return FakeMeasurement {step < 20 ? entropies[step / 5] : 1000, 0, 0};
        }
        case Brightness:
            return Peak(step, 60);
        case Contrast:
            return Peak(step, 85);
        case WhiteBalance:
            return FakeMeasurement {4000, 180 + static_cast<int32_t>(step) / 5, 200 - static_cast<int32_t>(step) / 5};
        }
        return std::nullopt;
    });
    const CSettings& s = *m_settings;
    EXPECT_EQ(s.iGain, 5);
    EXPECT_EQ(s.iBrightness, 60);
    EXPECT_EQ(s.iContrast, 85);
    // red - blue = 2 * step / 5 - 20: first above 5 at step 65.
    EXPECT_EQ(s.iWhiteBalance, 65);
    // Every step: its settle time, then one poll.
    std::vector<int> expected;
    // Exposure and brightness steps settle for 300 ms and contrast steps for 200 ms, 20 steps
    // each.
    for (int settle : {300, 300, 200}) {
        for (int step = 0; step < 20; ++step)
            expected.insert(expected.end(), {settle, 200});
    }
    // White balance steps 0 to 65 make fourteen steps, each a 200 ms settle and one 200 ms poll.
    for (int step = 0; step <= 13; ++step)
        expected.insert(expected.end(), {200, 200});
    EXPECT_EQ(m_clock.m_sleeps, expected);
}

TEST_F(CDSRenderAutoSetupTest, WhiteBalanceEndsAtTheFirstStepWhereRedExceedsBlueByMoreThanFive)
{
    struct Case {
        const char* what;
        std::function<std::optional<FakeMeasurement>(LONG)> measure;
        LONG whiteBalance;
    };
    // The difference must exceed 5 strictly. If no step passes it, the sweep ends on its last
    // step, 95. A missing measurement ends the sweep on that step.
    const Case cases[] = {
        {"by 6 at 35", [](LONG step) { return FakeMeasurement {1, step == 35 ? 106 : 100, 100}; }, 35},
        {"by 5 at 35, by 7 at 40",
            [](LONG step) { return FakeMeasurement {1, step == 35 ? 105 : step == 40 ? 107 : 100, 100}; }, 40},
        {"never", [](LONG) { return FakeMeasurement {1, 100, 100}; }, 95},
        {"no measurement at 10",
            [](LONG step) { return step == 10 ? std::nullopt : std::optional(FakeMeasurement {1, 100, 100}); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exposure is automatic, so its sweep is skipped and the script's first block is
        // brightness.
        m_settings->iGainAuto = 1;
        m_skippedSweeps = 1;
        Run([&c](Sweep sweep, LONG step) {
            return sweep == WhiteBalance ? c.measure(step) : std::optional(FakeMeasurement {1, 0, 0});
        });
        EXPECT_EQ(m_settings->iWhiteBalance, c.whiteBalance);
    }
}

TEST_F(CDSRenderAutoSetupTest, WithoutMeasurementsExposureFallsBackTo70AndTheOtherSweepsKeepTheirValues)
{
    // No measurement ever arrives, so every step polls ten times and then gives up.
    Run([](Sweep, LONG) { return std::nullopt; });
    const CSettings& s = *m_settings;
    EXPECT_EQ(s.iGain, 70);
    EXPECT_EQ(s.iBrightness, 22);
    EXPECT_EQ(s.iContrast, 33);
    EXPECT_EQ(s.iWhiteBalance, 0) << "the first step without a measurement ends the sweep";
    // 61 steps, each its settle time and ten polls.
    EXPECT_EQ(m_clock.m_sleeps.size(), 61u * 11u);
    // Settle times: 40 steps at 300 ms for exposure and brightness, 20 at 200 ms for contrast, and
    // one 200 ms white-balance step. Then come 61 steps of ten 200 ms polls each.
    EXPECT_EQ(m_clock.Total(), 20 * 300 * 2 + 20 * 200 + 200 + 61 * 2000);
}

TEST_F(CDSRenderAutoSetupTest, AZeroEntropyNeverCountsAsAPeak)
{
    // Zero entropy leaves exposure on its fallback of 70 and brightness and contrast on the user's
    // values.
    Run([](Sweep, LONG) { return FakeMeasurement {0, 100, 0}; });
    EXPECT_EQ(m_settings->iGain, 70);
    EXPECT_EQ(m_settings->iBrightness, 22);
    EXPECT_EQ(m_settings->iContrast, 33);
}

TEST_F(CDSRenderAutoSetupTest, AutomaticExposureAndWhiteBalanceAreNotSwept)
{
    m_settings->iGainAuto = 1;
    m_settings->iWhiteBalanceAuto = 1;
    m_skippedSweeps = 1;
    // With both automatic sweeps skipped, measurements 1 to 20 are brightness and 21 to 40 are
    // contrast. Every measurement outside brightness peaks at 10.
    Run([](Sweep sweep, LONG step) { return sweep == Brightness ? Peak(step, 40) : Peak(step, 10); });
    EXPECT_EQ(m_fake->m_measurementsStarted, 40);
    EXPECT_EQ(m_settings->iGain, 11);
    EXPECT_EQ(m_settings->iWhiteBalance, 44);
    EXPECT_EQ(m_settings->iBrightness, 40);
    EXPECT_EQ(m_settings->iContrast, 10);
}

TEST_F(CDSRenderAutoSetupTest, KeyingAndMessageGoOffForTheSetupAndComeBackWithTheResultSaved)
{
    m_settings->iGainAuto = 1;
    m_skippedSweeps = 1;
    Run([](Sweep sweep, LONG step) {
        // Red passes blue by 100 at step 0, so white balance stops at 0. Brightness and contrast
        // both peak at 30.
        return sweep == WhiteBalance ? FakeMeasurement {1, 200, 100} : *Peak(step, 30);
    });
    const auto& calls = m_fake->m_calls;
    ASSERT_GE(calls.size(), 4u);
    // The first application switches both off, the last brings both back.
    EXPECT_EQ(calls[1], "SetMessage On air 0 0 0");
    // rfind from position 0 tests for a prefix, so the keying call's trailing fields are not
    // compared.
    EXPECT_EQ(calls[2].rfind("SetKeying 0 0 40 0 0 ", 0), 0u) << calls[2];
    EXPECT_EQ(calls[calls.size() - 2], "SetMessage On air 0 1 0");
    EXPECT_EQ(calls.back().rfind("SetKeying 0 0 40 0 1 ", 0), 0u) << calls.back();
    EXPECT_TRUE(m_settings->bShowMessage && m_settings->bUseGreenScreenEffect);
    // A finished setup clears the flag that SetUserValues set.
    EXPECT_FALSE(m_settings->bMessageChanged);

    CSettings saved;
    saved.sSettingsName = m_settings->sSettingsName;
    ASSERT_TRUE(saved.Load());
    // Gain keeps the user's 11, since automatic exposure is not swept.
    EXPECT_EQ(std::make_tuple(saved.iGain, saved.iBrightness, saved.iContrast, saved.iWhiteBalance),
        std::make_tuple(11, 30, 30, 0));
    EXPECT_TRUE(saved.bShowMessage && saved.bUseGreenScreenEffect);
}

TEST_F(CDSRenderAutoSetupTest, AGraphClosedDuringAWaitEndsTheSetupThereWithTheUsersValuesUnsaved)
{
    // Every measurement arrives at its first poll: each step is two waits, so the exposure sweep
    // takes waits 1 to 40, brightness 41 to 80, contrast 81 to 120 and white balance 121 on.
    struct Case {
        const char* what;
        size_t wait;
        bool replaced; // a new graph in its place rather than none
    };
    const Case cases[] = {
        {"the first wait", 1, false},
        {"a poll of the exposure", 2, false},
        {"the exposure's last poll", 40, false},
        {"the brightness", 55, false},
        {"the contrast", 120, false},
        {"the white balance", 123, false},
        {"replaced during the brightness", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUserValues();
        const ComPtr<FakeKeyingFilter> next = FakeKeyingFilter::Create();
        m_clock = RecordingClock();
        // Closes the graph inside the chosen wait. A replacement filter, if the case asks for one,
        // must then go untouched by the rest of the setup.
        m_clock.m_during = [&](size_t wait) {
            if (wait != c.wait)
                return;
            m_render->Close();
            if (c.replaced)
                m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(next.Get());
        };
        Run([](Sweep, LONG step) { return Peak(step, 50); });
        // The count includes the wait in which the graph closed.
        EXPECT_EQ(m_clock.m_sleeps.size(), c.wait) << "no wait after the one the graph ended in";
        const CSettings& s = *m_settings;
        EXPECT_EQ(std::make_tuple(s.iGain, s.iBrightness, s.iContrast, s.iWhiteBalance),
            std::make_tuple(11, 22, 33, 44));
        EXPECT_TRUE(s.bShowMessage && s.bUseGreenScreenEffect && s.bMessageChanged);
        EXPECT_EQ(next->m_calls, std::vector<std::string> {}) << "the new graph is not touched";
        CSettings saved;
        saved.sSettingsName = s.sSettingsName;
        EXPECT_FALSE(saved.Load()) << "nothing saved";
    }
}

TEST_F(CDSRenderAutoSetupTest, WithoutAKeyingFilterNothingHappens)
{
    m_render->m_pSetupClock = &m_clock;
    // m_pKeyingFilter was never set, so the setup returns before any wait and leaves the settings
    // as they were.
    m_render->AutoSetup(m_settings.get());
    EXPECT_TRUE(m_clock.m_sleeps.empty());
    EXPECT_EQ(m_settings->iGain, 11);
    EXPECT_TRUE(m_settings->bShowMessage && m_settings->bUseGreenScreenEffect);
}

} // namespace
} // namespace testapp
