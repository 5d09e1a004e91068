#pragma once
// The "Webcam Settings" dialog (template 130): the camera's percentages and automatic modes and
// the keying's sliders and switches. Every control edits one field of the settings record;
// each accepted change is applied to the keying filter and the camera at once and saved at
// once, so closing the dialog has nothing to commit or revert. "Set Defaults" takes the six
// camera percentages from the camera's own defaults; "Run White Paper Auto Setup" runs the
// automatic setup from them. User-interface thread only.
#include "app/SettingsDialog.h"

class WebcamSettings : public SettingsDialog {
    DECLARE_DYNAMIC(WebcamSettings)
public:
    WebcamSettings();
    ~WebcamSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Page steps and thumb movements store the position, apply and save; every other code
    // (arrow keys, Home, End, the end of a drag) moves the thumb only.
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnBnClickedAutoWhiteBalance();
    void OnBnClickedGreenScreenEffects();
    void OnBnClickedShowSelectedAreas();
    void OnBnClickedDeNoise();
    void OnBnClickedAutoExposure();
    void OnBnClickedSetDefaults();
    void OnBnClickedAutoSetup();
    DECLARE_MESSAGE_MAP()

private:
    // Positions in per cent.
    static const SliderBinding<WebcamSettings> kSliders[12];
    static const CheckBinding<WebcamSettings> kChecks[5];

    // The check box's state into its field, then apply and save.
    void StoreCheckAndApply(int id);
    // The camera's defaults for the six percentages, applied to the camera.
    void ApplyDeviceDefaults();
    // The controls the camera defaults and the automatic setup change, from the record.
    void RefreshCameraControls();
    // The automatic setup, with the busy cursor and the dialog disabled while it runs.
    void RunAutoSetup();

    CSliderCtrl m_sliderExposure;
    CSliderCtrl m_sliderBrightness;
    CSliderCtrl m_sliderContrast;
    CSliderCtrl m_sliderWhiteBalance;
    CSliderCtrl m_sliderSaturation;
    CSliderCtrl m_sliderSharpness;
    CSliderCtrl m_sliderZoom;
    CSliderCtrl m_sliderRestoreBlack;
    CSliderCtrl m_sliderSelectGreenScreen;
    CSliderCtrl m_sliderRemoveGreenTint;
    CSliderCtrl m_sliderClipLeft;
    CSliderCtrl m_sliderClipRight;
    CButton m_checkAutoWhiteBalance;
    CButton m_checkAutoExposure;
    CButton m_checkGreenScreenEffects;
    CButton m_checkShowSelectedAreas;
    CButton m_checkDeNoise;
};
