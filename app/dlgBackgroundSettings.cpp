/*
 * Binds three placement sliders and two switches to fields of the settings record through static
 * tables that the base class's helpers take, and shows the picture's file name in an edit box.
 * Every slider step, switch click or new picture raises bBackgroundChanged before the record is
 * applied and saved. Choosing a picture stores its full path, resets the three placement fields
 * and sliders to the neutral 100, then saves before applying.
 */
#include "app/dlgBackgroundSettings.h"

#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "app/res/Dialog134.h"
#include "platform/mfc/CFileDialog.h"

#include <string>

IMPLEMENT_DYNAMIC(dlgBackgroundSettings, CDialogEx)

BEGIN_MESSAGE_MAP(dlgBackgroundSettings, CDialogEx)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_CHECK_SCROLL_BACKGROUND, &dlgBackgroundSettings::OnBnClickedScrollBackground)
ON_BN_CLICKED(IDC_BUTTON_LOAD_BACKGROUND, &dlgBackgroundSettings::OnBnClickedLoadBackground)
ON_BN_CLICKED(IDC_CHECK_SHOW_ONLY_BACKGROUND, &dlgBackgroundSettings::OnBnClickedShowOnlyBackground)
END_MESSAGE_MAP()

const dlgBackgroundSettings::SliderBinding<dlgBackgroundSettings> dlgBackgroundSettings::kSliders[3] = {
    {IDC_SLIDER_BACKGROUND_ZOOM, &dlgBackgroundSettings::m_sliderZoom, &CSettings::iBackgroundZoom},
    {IDC_SLIDER_BACKGROUND_RIGHT_LEFT, &dlgBackgroundSettings::m_sliderRightLeft, &CSettings::iBackgroundRightLeft},
    {IDC_SLIDER_BACKGROUND_UP_DOWN, &dlgBackgroundSettings::m_sliderUpDown, &CSettings::iBackgroundUpDown},
};

const dlgBackgroundSettings::CheckBinding<dlgBackgroundSettings> dlgBackgroundSettings::kChecks[2] = {
    {IDC_CHECK_SCROLL_BACKGROUND, &dlgBackgroundSettings::m_checkScroll, &CSettings::bScrollBackground},
    {IDC_CHECK_SHOW_ONLY_BACKGROUND, &dlgBackgroundSettings::m_checkShowOnly, &CSettings::bShowOnlyBackground},
};

namespace {

// Sliders run from 0 to 200 with a tick every 25, which is nine ticks; 100 is where a new picture
// starts.
constexpr int kPlacementMaximum = 200;
constexpr LONG kNeutralPlacement = 100;
constexpr int kTickFrequency = 25;

// The file's name: what follows the last folder separator, or the whole path without one.
std::wstring FileNameOf(const std::wstring& path)
{
    // Only L'/' is searched: "a/b/c.jpg" gives "c.jpg", a path without it is shown whole.
    const size_t separator = path.find_last_of(L'/');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

} // namespace

dlgBackgroundSettings::dlgBackgroundSettings() : SettingsDialog(IDD_BACKGROUND_SETTINGS) { }

dlgBackgroundSettings::~dlgBackgroundSettings() = default;

void dlgBackgroundSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // The edit box is outside the tables: it only shows the file name and no field is read back
    // from it.
    DDX_Control(pDX, IDC_EDIT_BACKGROUND_FILE, m_editFile);
    BindControls(pDX, kSliders, kChecks);
}

BOOL dlgBackgroundSettings::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_pSettings->Load();
    // Loading before applying makes the filter start from the file's values.
    m_pDSRender->ApplySettings(m_pSettings);
    // Only the name is shown; the full path stays in the record.
    m_editFile.SetWindowText(FileNameOf(m_pSettings->sBackgroundFilePath).c_str());
    ShowFields(kSliders, kPlacementMaximum, kTickFrequency, kChecks);
    return TRUE;
}

void dlgBackgroundSettings::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    // Only codes that yield a position store one; the base handler still runs for every code.
    if (StoreSliderPosition(kSliders, code, position, scrollBar))
        ApplyBackgroundChange();
    CDialogEx::OnHScroll(code, position, scrollBar);
}

void dlgBackgroundSettings::ApplyBackgroundChange()
{
    // Raised on every change before ApplyAndSave, so it is set both when the record is applied and
    // when it is saved.
    m_pSettings->bBackgroundChanged = 1;
    ApplyAndSave();
}

void dlgBackgroundSettings::StoreCheckAndApply(int id)
{
    StoreCheck(kChecks, id);
    ApplyBackgroundChange();
}

void dlgBackgroundSettings::OnBnClickedScrollBackground() { StoreCheckAndApply(IDC_CHECK_SCROLL_BACKGROUND); }
void dlgBackgroundSettings::OnBnClickedShowOnlyBackground() { StoreCheckAndApply(IDC_CHECK_SHOW_ONLY_BACKGROUND); }

void dlgBackgroundSettings::OnBnClickedLoadBackground()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||", nullptr, 0, TRUE);
    // A cancelled file dialog changes nothing in the record or the controls.
    if (dialog.DoModal() != IDOK)
        return;
    m_pSettings->bBackgroundChanged = 1;
    // The full path goes into the record; the edit box gets only the file's name.
    m_pSettings->sBackgroundFilePath = dialog.GetPathName().Str();
    m_editFile.SetWindowText(dialog.GetFileName());
    // A new picture starts from the neutral placement; the switches stay.
    for (const auto& binding : kSliders) {
        // Field and slider are set from the same table entry, so each slider keeps showing its own
        // field.
        m_pSettings->*binding.field = kNeutralPlacement;
        (this->*binding.slider).SetPos(static_cast<int>(kNeutralPlacement));
    }
    // Shows the scroll switch from the record again; the show-only switch is left as it stands.
    m_checkScroll.SetCheck(m_pSettings->bScrollBackground != 0 ? BST_CHECKED : BST_UNCHECKED);
    // The file holds the new picture before the keying filter receives it.
    m_pSettings->Save();
    m_pDSRender->ApplySettings(m_pSettings);
}
