// Applying the settings record to the keying filter and the camera.
#include "app/CDSRender.h"

#include "app/CSettings.h"
#include "app/CameraPercent.h"
#include "filter/IIPEffect.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/Capture.h"

#include <memory>
#include <type_traits>

namespace {

// A BSTR for one call: the keying filter copies its strings, so each is freed right after.
struct BstrDeleter {
    void operator()(wchar_t* text) const { SysFreeString(text); }
};
using OwnedBstr = std::unique_ptr<std::remove_pointer_t<BSTR>, BstrDeleter>;

OwnedBstr AllocBstr(const std::wstring& text)
{
    return OwnedBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// Sends the changed background and message and, always, the keying. false when a string
// could not be allocated: the rest of the application is skipped.
bool ApplyToKeyingFilter(IIPEffect* effect, CSettings& s)
{
    if (s.bBackgroundChanged) {
        s.bBackgroundChanged = 0;
        const OwnedBstr fallback = AllocBstr(s.sDefaultBackgroundPath);
        const OwnedBstr path = AllocBstr(s.sBackgroundFilePath);
        if (!fallback || !path)
            return false;
        effect->SetBackground(path.get(), fallback.get(), s.bScrollBackground, s.bShowOnlyBackground,
            s.iBackgroundZoom, s.iBackgroundUpDown, s.iBackgroundRightLeft);
    }
    if (s.bMessageChanged) {
        s.bMessageChanged = 0;
        const OwnedBstr text = AllocBstr(s.sMessageText);
        if (!text)
            return false;
        effect->SetMessage(text.get(), s.iMessageBackgroundColor, s.bShowMessage, s.bMirrorMessage);
    }
    effect->SetKeying(s.iRestoreBlack, s.iRestoreWhite, s.iRemoveGreen, s.iRemoveGreenSpill,
        s.bUseGreenScreenEffect, s.bShowSelectedAreas, s.iClipLeft, s.iClipRight, s.bDeNoise);
    return true;
}

enum class RowValue : uint8_t {
    DeviceDefault, // the device default
    Percent, // the record's percentage of the range
    GainThird, // the exposure percentage over the lower third of the range
};

enum class RowFlag : uint8_t { Manual, Auto, ExposureAuto, WhiteBalanceAuto };

struct CameraRow {
    bool procAmp; // IAMVideoProcAmp, else IAMCameraControl
    LONG property;
    RowValue value;
    LONG CSettings::*percent; // the record's percentage, for Percent and GainThird
    bool rewrittenByDefaults; // device-defaults mode stores the default's percentage first
    RowFlag flag;
};

// Both interfaces give the same flag values for automatic and manual.
static_assert(CameraControl_Flags_Auto == VideoProcAmp_Flags_Auto);
static_assert(CameraControl_Flags_Manual == VideoProcAmp_Flags_Manual);

// The eleven camera properties, in the order they are set.
constexpr CameraRow kCameraRows[] = {
    {false, CameraControl_Focus, RowValue::DeviceDefault, nullptr, false, RowFlag::Auto},
    {false, CameraControl_Exposure, RowValue::Percent, &CSettings::iGain, true, RowFlag::ExposureAuto},
    {false, CameraControl_Zoom, RowValue::Percent, &CSettings::iZoom, false, RowFlag::Manual},
    {true, VideoProcAmp_WhiteBalance, RowValue::Percent, &CSettings::iWhiteBalance, true, RowFlag::WhiteBalanceAuto},
    {true, VideoProcAmp_Brightness, RowValue::Percent, &CSettings::iBrightness, true, RowFlag::Manual},
    {true, VideoProcAmp_Sharpness, RowValue::Percent, &CSettings::iSharpness, true, RowFlag::Manual},
    {true, VideoProcAmp_Contrast, RowValue::Percent, &CSettings::iContrast, true, RowFlag::Manual},
    {true, VideoProcAmp_Gamma, RowValue::DeviceDefault, nullptr, false, RowFlag::Manual},
    {true, VideoProcAmp_Gain, RowValue::GainThird, &CSettings::iGain, false, RowFlag::Manual},
    {true, VideoProcAmp_Saturation, RowValue::Percent, &CSettings::iSat, true, RowFlag::Manual},
    {true, VideoProcAmp_BacklightCompensation, RowValue::DeviceDefault, nullptr, false, RowFlag::Manual},
};

// The focus value sent with the automatic flag when the focus range cannot be read: the
// camera keeps its own focus in automatic mode, so no position is implied.
constexpr LONG kUnreadFocusValue = 0;

// Both camera interfaces, read and written alike.
template <class Interface>
void ApplyRow(Interface* camera, const CameraRow& row, CSettings& s, bool exposureAuto)
{
    CameraRange range;
    const bool ranged = SUCCEEDED(camera->GetRange(
        row.property, &range.minimum, &range.maximum, &range.step, &range.defaultValue, &range.flags));
    if (!ranged && row.property != CameraControl_Focus)
        return;
    if (!ranged) {
        camera->Set(row.property, kUnreadFocusValue, CameraControl_Flags_Auto);
        return;
    }
    LONG value = range.defaultValue;
    if (row.value != RowValue::DeviceDefault) {
        LONG& percent = s.*row.percent;
        if (row.rewrittenByDefaults && s.bUseDeviceDefaults && range.maximum != range.minimum)
            percent = DefaultPercent(range);
        value = row.value == RowValue::Percent ? PercentToCameraValue(range, percent) : CameraValue(range, percent, 300);
    }
    LONG flag = CameraControl_Flags_Manual;
    switch (row.flag) {
    case RowFlag::Manual:
        break;
    case RowFlag::Auto:
        flag = CameraControl_Flags_Auto;
        break;
    case RowFlag::ExposureAuto:
        // Automatic only on a camera that offers both modes.
        if (exposureAuto && range.flags == (CameraControl_Flags_Auto | CameraControl_Flags_Manual))
            flag = CameraControl_Flags_Auto;
        break;
    case RowFlag::WhiteBalanceAuto:
        if (s.iWhiteBalanceAuto)
            flag = VideoProcAmp_Flags_Auto;
        break;
    }
    camera->Set(row.property, value, flag);
}

} // namespace

void CDSRender::ApplySettings(CSettings* settings)
{
    CSettings& s = *settings;
    if (ComPtr<IIPEffect> effect = m_pKeyingFilter.As<IIPEffect>()) {
        if (!ApplyToKeyingFilter(effect.Get(), s))
            return;
    }
    const bool exposureAuto = m_pSettings && m_pSettings->iGainAuto;
    const ComPtr<IAMCameraControl> cameraControl = m_pWebcamFilter.As<IAMCameraControl>();
    const ComPtr<IAMVideoProcAmp> procAmp = m_pWebcamFilter.As<IAMVideoProcAmp>();
    for (const CameraRow& row : kCameraRows) {
        if (row.procAmp && procAmp)
            ApplyRow(procAmp.Get(), row, s, exposureAuto);
        else if (!row.procAmp && cameraControl)
            ApplyRow(cameraControl.Get(), row, s, exposureAuto);
    }
}
