#pragma once
// The "Background Settings" dialog (template 134): the background picture, its zoom and shift,
// scrolling and showing the background alone. Every change marks the background changed,
// applies the record to the keying filter and saves it at once; closing the dialog has
// nothing to commit. Whatever picture the file dialog returns is taken. User-interface thread
// only.
#include "app/SettingsDialog.h"

class dlgBackgroundSettings : public SettingsDialog {
    DECLARE_DYNAMIC(dlgBackgroundSettings)
public:
    dlgBackgroundSettings();
    ~dlgBackgroundSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Page steps and thumb movements store the position, apply and save; every other code
    // moves the thumb only.
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnBnClickedScrollBackground();
    void OnBnClickedShowOnlyBackground();
    void OnBnClickedLoadBackground();
    DECLARE_MESSAGE_MAP()

private:
    // Positions from 0 to 200, 100 neutral.
    static const SliderBinding<dlgBackgroundSettings> kSliders[3];
    static const CheckBinding<dlgBackgroundSettings> kChecks[2];

    // The check box's state into its field, then the background change applied and saved.
    void StoreCheckAndApply(int id);
    // Marks the background changed, then applies and saves the record.
    void ApplyBackgroundChange();

    CEdit m_editFile;
    CButton m_checkScroll;
    CButton m_checkShowOnly;
    CSliderCtrl m_sliderZoom;
    CSliderCtrl m_sliderRightLeft;
    CSliderCtrl m_sliderUpDown;
};
