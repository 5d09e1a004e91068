/*
 * Binds the webcam dialog's twelve sliders and five check boxes to fields of the settings record
 * through two static tables, which the base class's helpers take in DoDataExchange, OnInitDialog,
 * OnHScroll and StoreCheckAndApply. OnInitDialog loads the file and applies it to the renderer
 * before the controls show the record. Each later accepted change goes through ApplyAndSave. The
 * two buttons first apply the camera's defaults through a flag raised around a single
 * ApplySettings call, then set the controls those defaults touch from the record, and save.
 */
#include "app/WebcamSettings.h"

#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "app/res/Dialog130.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/CWinApp.h"

namespace {

// Disables a window for a scope: it looks busy and takes no clicks or keys.
class DisabledWindow {
public:
    // Disabling in the constructor and enabling in the destructor gives the window back its input
    // even when the work in the scope throws.
    explicit DisabledWindow(CWnd& window) : m_window(window) { m_window.EnableWindow(FALSE); }
    ~DisabledWindow() { m_window.EnableWindow(TRUE); }
    // Not copyable: a copy's destructor would enable the window while the original still holds it
    // disabled.
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    // A reference, so the window must outlive the guard.
    CWnd& m_window;
};

} // namespace

IMPLEMENT_DYNAMIC(WebcamSettings, CDialogEx)

BEGIN_MESSAGE_MAP(WebcamSettings, CDialogEx)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_CHECK_AUTO_WHITE_BALANCE, &WebcamSettings::OnBnClickedAutoWhiteBalance)
ON_BN_CLICKED(IDC_CHECK_GREEN_SCREEN_EFFECTS, &WebcamSettings::OnBnClickedGreenScreenEffects)
ON_BN_CLICKED(IDC_CHECK_SHOW_SELECTED_AREAS, &WebcamSettings::OnBnClickedShowSelectedAreas)
ON_BN_CLICKED(IDC_CHECK_DENOISE, &WebcamSettings::OnBnClickedDeNoise)
ON_BN_CLICKED(IDC_BUTTON_AUTO_SETUP, &WebcamSettings::OnBnClickedAutoSetup)
ON_BN_CLICKED(IDC_BUTTON_SET_DEFAULTS, &WebcamSettings::OnBnClickedSetDefaults)
ON_BN_CLICKED(IDC_CHECK_AUTO_EXPOSURE, &WebcamSettings::OnBnClickedAutoExposure)
END_MESSAGE_MAP()

const WebcamSettings::SliderBinding<WebcamSettings> WebcamSettings::kSliders[12] = {
    {IDC_SLIDER_EXPOSURE, &WebcamSettings::m_sliderExposure, &CSettings::iGain},
    {IDC_SLIDER_BRIGHTNESS, &WebcamSettings::m_sliderBrightness, &CSettings::iBrightness},
    {IDC_SLIDER_CONTRAST, &WebcamSettings::m_sliderContrast, &CSettings::iContrast},
    {IDC_SLIDER_WHITE_BALANCE, &WebcamSettings::m_sliderWhiteBalance, &CSettings::iWhiteBalance},
    {IDC_SLIDER_SATURATION, &WebcamSettings::m_sliderSaturation, &CSettings::iSat},
    {IDC_SLIDER_SHARPNESS, &WebcamSettings::m_sliderSharpness, &CSettings::iSharpness},
    {IDC_SLIDER_ZOOM, &WebcamSettings::m_sliderZoom, &CSettings::iZoom},
    {IDC_SLIDER_RESTORE_BLACK, &WebcamSettings::m_sliderRestoreBlack, &CSettings::iRestoreBlack},
    {IDC_SLIDER_SELECT_GREEN_SCREEN, &WebcamSettings::m_sliderSelectGreenScreen, &CSettings::iRestoreWhite},
    {IDC_SLIDER_REMOVE_GREEN_TINT, &WebcamSettings::m_sliderRemoveGreenTint, &CSettings::iRemoveGreenSpill},
    {IDC_SLIDER_CLIP_LEFT, &WebcamSettings::m_sliderClipLeft, &CSettings::iClipLeft},
    {IDC_SLIDER_CLIP_RIGHT, &WebcamSettings::m_sliderClipRight, &CSettings::iClipRight},
};

// The auto-exposure box is bound to iGainAuto, the automatic mode of iGain, the field the exposure
// slider edits.
const WebcamSettings::CheckBinding<WebcamSettings> WebcamSettings::kChecks[5] = {
    {IDC_CHECK_AUTO_WHITE_BALANCE, &WebcamSettings::m_checkAutoWhiteBalance, &CSettings::iWhiteBalanceAuto},
    {IDC_CHECK_AUTO_EXPOSURE, &WebcamSettings::m_checkAutoExposure, &CSettings::iGainAuto},
    {IDC_CHECK_GREEN_SCREEN_EFFECTS, &WebcamSettings::m_checkGreenScreenEffects, &CSettings::bUseGreenScreenEffect},
    {IDC_CHECK_SHOW_SELECTED_AREAS, &WebcamSettings::m_checkShowSelectedAreas, &CSettings::bShowSelectedAreas},
    {IDC_CHECK_DENOISE, &WebcamSettings::m_checkDeNoise, &CSettings::bDeNoise},
};

WebcamSettings::WebcamSettings() : SettingsDialog(IDD_WEBCAM_SETTINGS) { }

WebcamSettings::~WebcamSettings() = default;

void WebcamSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // The tables give both the control ids and the members they attach to, so the members are
    // usable only after this exchange has run.
    BindControls(pDX, kSliders, kChecks);
}

BOOL WebcamSettings::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Loading before applying makes the filter and camera start from the file's values rather than
    // whatever the record held before.
    m_pSettings->Load();
    m_pDSRender->ApplySettings(m_pSettings);
    // No control edits it; it reaches the filter and the file with the next change.
    m_pSettings->iRemoveGreen = 40;
    // No ticks: a page is the slider's default of a fifth of the range.
    ShowFields(kSliders, 100, 0, kChecks);
    // TRUE lets the dialog manager put the focus on the first control.
    return TRUE;
}

void WebcamSettings::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    // Only codes that yield a position store one and apply; the base handler still runs for every
    // code.
    if (StoreSliderPosition(kSliders, code, position, scrollBar))
        ApplyAndSave();
    CDialogEx::OnHScroll(code, position, scrollBar);
}

void WebcamSettings::StoreCheckAndApply(int id)
{
    StoreCheck(kChecks, id);
    ApplyAndSave();
}

void WebcamSettings::OnBnClickedAutoWhiteBalance() { StoreCheckAndApply(IDC_CHECK_AUTO_WHITE_BALANCE); }
void WebcamSettings::OnBnClickedGreenScreenEffects() { StoreCheckAndApply(IDC_CHECK_GREEN_SCREEN_EFFECTS); }
void WebcamSettings::OnBnClickedShowSelectedAreas() { StoreCheckAndApply(IDC_CHECK_SHOW_SELECTED_AREAS); }
void WebcamSettings::OnBnClickedDeNoise() { StoreCheckAndApply(IDC_CHECK_DENOISE); }
void WebcamSettings::OnBnClickedAutoExposure() { StoreCheckAndApply(IDC_CHECK_AUTO_EXPOSURE); }

void WebcamSettings::ApplyDeviceDefaults()
{
    // The flag is raised for this one ApplySettings call and lowered again before either caller
    // saves the record.
    m_pSettings->bUseDeviceDefaults = 1;
    m_pDSRender->ApplySettings(m_pSettings);
    m_pSettings->bUseDeviceDefaults = 0;
}

void WebcamSettings::RefreshCameraControls()
{
    // Sharpness is rewritten by the defaults too, but its slider keeps its position.
    m_sliderExposure.SetPos(static_cast<int>(m_pSettings->iGain));
    m_sliderBrightness.SetPos(static_cast<int>(m_pSettings->iBrightness));
    m_sliderWhiteBalance.SetPos(static_cast<int>(m_pSettings->iWhiteBalance));
    m_sliderSaturation.SetPos(static_cast<int>(m_pSettings->iSat));
    m_sliderContrast.SetPos(static_cast<int>(m_pSettings->iContrast));
    // Of the five check boxes only these two are set here; the other three keep the state they
    // had.
    m_checkGreenScreenEffects.SetCheck(m_pSettings->bUseGreenScreenEffect != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_checkAutoWhiteBalance.SetCheck(m_pSettings->iWhiteBalanceAuto != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void WebcamSettings::OnBnClickedSetDefaults()
{
    // Defaults first, then the controls from the record, then the save, so the dialog and the file
    // show the same values.
    ApplyDeviceDefaults();
    RefreshCameraControls();
    m_pSettings->Save();
}

void WebcamSettings::RunAutoSetup()
{
    // Half a minute or more in which the dialog takes no input: it shows that it is busy.
    const CWaitCursor wait;
    // Declared after the cursor, so the window is enabled again before the cursor is restored;
    // both undo themselves if AutoSetup throws.
    const DisabledWindow disabled(*this);
    m_pDSRender->AutoSetup(m_pSettings);
}

void WebcamSettings::OnBnClickedAutoSetup()
{
    // The automatic setup always starts from the camera's defaults, not from the current
    // percentages.
    ApplyDeviceDefaults();
    RunAutoSetup();
    RefreshCameraControls();
    // Saved after the refresh, so the file holds what the setup left in the record.
    m_pSettings->Save();
    AfxMessageBox(L"Finshed Auto Setup", MB_OK);
}
