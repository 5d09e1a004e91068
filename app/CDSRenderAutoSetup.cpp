// The automatic white-paper setup: sweeps exposure, brightness and contrast for the highest
// entropy of the picture's brightness, then raises the white balance until the paper's red
// passes its blue.
#include "app/CDSRender.h"

#include "app/CSettings.h"
#include "app/SetupClock.h"
#include "filter/IIPEffect.h"

#include <optional>

namespace {

constexpr int kSweepStep = 5;
constexpr int kSweepEnd = 100; // steps 0, 5, ... 95
constexpr int kPollCount = 10;
constexpr int kPollInterval = 200;
constexpr int kExposureSettle = 300;
constexpr int kBrightnessSettle = 300;
constexpr int kContrastSettle = 200;
constexpr int kWhiteBalanceSettle = 200;
// The exposure when no step of its sweep gave a measurement above zero entropy.
constexpr LONG kFallbackExposure = 70;
// The paper is white once its red exceeds its blue by more than this.
constexpr int32_t kRedOverBlue = 5;

struct Measurement {
    int32_t entropy = 0;
    int32_t red = 0;
    int32_t blue = 0;
};

// What the setup writes into the record, as the user left it.
struct UserValues {
    explicit UserValues(const CSettings& s)
        : gain(s.iGain)
        , brightness(s.iBrightness)
        , contrast(s.iContrast)
        , whiteBalance(s.iWhiteBalance)
        , useKey(s.bUseGreenScreenEffect)
        , showMessage(s.bShowMessage)
        , messageChanged(s.bMessageChanged)
    {
    }
    void RestoreInto(CSettings& s) const
    {
        s.iGain = gain;
        s.iBrightness = brightness;
        s.iContrast = contrast;
        s.iWhiteBalance = whiteBalance;
        s.bUseGreenScreenEffect = useKey;
        s.bShowMessage = showMessage;
        s.bMessageChanged = messageChanged;
    }

    LONG gain, brightness, contrast, whiteBalance;
    BYTE useKey, showMessage, messageChanged;
};

class Setup {
public:
    Setup(CDSRender& render, CSettings& settings, IIPEffect& effect, SetupClock& clock)
        : m_render(render)
        , m_settings(settings)
        , m_effect(effect)
        , m_clock(clock)
        , m_keyingFilter(render.m_pKeyingFilter.Get())
    {
    }

    // Applies the record, lets the camera settle and polls the keying filter's measurement.
    std::optional<Measurement> Measure(int settle)
    {
        m_render.ApplySettings(&m_settings);
        if (!Wait(settle))
            return std::nullopt;
        m_effect.StartMeasurement();
        for (int poll = 0; poll < kPollCount; ++poll) {
            if (!Wait(kPollInterval))
                return std::nullopt;
            Measurement m;
            int32_t green = 0;
            double reserved = 0.0;
            if (m_effect.GetMeasurement(&m.entropy, &m.red, &green, &m.blue, &reserved) == S_OK)
                return m;
        }
        return std::nullopt;
    }

    // Sets the setting to the step of highest entropy, the earliest on ties; false, with the
    // setting back at the value it had before, when no step measured an entropy above 0.
    bool EntropySweep(LONG CSettings::*setting, int settle)
    {
        const LONG before = m_settings.*setting;
        int32_t bestEntropy = 0;
        std::optional<LONG> bestStep;
        for (LONG step = 0; step < kSweepEnd && !m_stopped; step += kSweepStep) {
            m_settings.*setting = step;
            const std::optional<Measurement> m = Measure(settle);
            if (m && m->entropy > bestEntropy) {
                bestEntropy = m->entropy;
                bestStep = step;
            }
        }
        m_settings.*setting = bestStep.value_or(before);
        return bestStep.has_value();
    }

    // Raises the white balance until the red passes the blue; ends at a step without a
    // measurement, or at the last step.
    void WhiteBalanceSweep()
    {
        for (LONG step = 0; step < kSweepEnd && !m_stopped; step += kSweepStep) {
            m_settings.iWhiteBalance = step;
            const std::optional<Measurement> m = Measure(kWhiteBalanceSettle);
            if (!m || m->red > m->blue + kRedOverBlue)
                return;
        }
    }

    // Exposure (unless automatic), brightness, contrast and white balance (unless automatic);
    // false when the graph ended during one of them.
    bool SweepAll(bool exposureAuto)
    {
        if (!exposureAuto && !EntropySweep(&CSettings::iGain, kExposureSettle))
            m_settings.iGain = kFallbackExposure;
        if (m_stopped)
            return false;
        m_render.ApplySettings(&m_settings);
        EntropySweep(&CSettings::iBrightness, kBrightnessSettle);
        EntropySweep(&CSettings::iContrast, kContrastSettle);
        if (!m_settings.iWhiteBalanceAuto)
            WhiteBalanceSweep();
        return !m_stopped;
    }

private:
    // Waits; false once the graph is no longer the one the setup started on. The keying filter
    // is held by the setup, so a new one can never take its address.
    bool Wait(int milliseconds)
    {
        m_clock.Sleep(milliseconds);
        m_stopped = m_stopped || m_render.m_pKeyingFilter.Get() != m_keyingFilter;
        return !m_stopped;
    }

    CDSRender& m_render;
    CSettings& m_settings;
    IIPEffect& m_effect;
    SetupClock& m_clock;
    IBaseFilter* const m_keyingFilter;
    bool m_stopped = false;
};

} // namespace

void CDSRender::AutoSetup(CSettings* settings)
{
    const ComPtr<IIPEffect> effect = m_pKeyingFilter.As<IIPEffect>();
    if (!effect)
        return;
    CSettings& s = *settings;
    // The exposure's automatic flag is the graph object's own record's, which every caller passes.
    const bool exposureAuto = (m_pSettings ? m_pSettings : settings)->iGainAuto != 0;
    Setup setup(*this, s, *effect.Get(), m_pSetupClock ? *m_pSetupClock : RealSetupClock());

    // The picture is measured unkeyed and without the message band.
    const UserValues user(s);
    s.bUseGreenScreenEffect = 0;
    s.bShowMessage = 0;
    s.bMessageChanged = 1;

    // A setup cut short by its graph's end leaves the user's values as they were, unsaved.
    if (!setup.SweepAll(exposureAuto)) {
        user.RestoreInto(s);
        return;
    }

    s.bUseGreenScreenEffect = user.useKey;
    s.bShowMessage = user.showMessage;
    s.bMessageChanged = 1;
    ApplySettings(settings);
    s.Save();
}
