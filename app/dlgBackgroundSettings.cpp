#include "app/dlgBackgroundSettings.h"

#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "app/SliderPosition.h"
#include "app/res/Dialog134.h"
#include "platform/mfc/CFileDialog.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(dlgBackgroundSettings, CDialogEx)

BEGIN_MESSAGE_MAP(dlgBackgroundSettings, CDialogEx)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_CHECK_SCROLL_BACKGROUND, &dlgBackgroundSettings::OnBnClickedScrollBackground)
ON_BN_CLICKED(IDC_BUTTON_LOAD_BACKGROUND, &dlgBackgroundSettings::OnBnClickedLoadBackground)
ON_BN_CLICKED(IDC_CHECK_SHOW_ONLY_BACKGROUND, &dlgBackgroundSettings::OnBnClickedShowOnlyBackground)
END_MESSAGE_MAP()

const dlgBackgroundSettings::SliderBinding dlgBackgroundSettings::kSliders[3] = {
    {IDC_SLIDER_BACKGROUND_ZOOM, &dlgBackgroundSettings::m_sliderZoom, &CSettings::iBackgroundZoom},
    {IDC_SLIDER_BACKGROUND_RIGHT_LEFT, &dlgBackgroundSettings::m_sliderRightLeft, &CSettings::iBackgroundRightLeft},
    {IDC_SLIDER_BACKGROUND_UP_DOWN, &dlgBackgroundSettings::m_sliderUpDown, &CSettings::iBackgroundUpDown},
};

namespace {

constexpr int kPlacementMaximum = 200;
constexpr LONG kNeutralPlacement = 100;
constexpr int kTickFrequency = 25;

// The file's name: what follows the last folder separator, or the whole path without one.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t separator = path.find_last_of(L'/');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

} // namespace

std::wstring WhyBackgroundPathCannotBeStored(const std::wstring& path)
{
    if (path.find(L';') != std::wstring::npos)
        return L"The picture cannot be used as the background: its path contains \";\", which the settings file "
               L"cannot hold. Rename the file or its folder, or choose another picture.";
    if (std::any_of(path.begin(), path.end(), [](wchar_t c) { return static_cast<uint32_t>(c) > 0xFF; }))
        return L"The picture cannot be used as the background: its path contains characters the settings file "
               L"cannot hold (only Latin-1 characters can be stored). Rename the file or its folder, or choose "
               L"another picture.";
    return {};
}

dlgBackgroundSettings::dlgBackgroundSettings() : CDialogEx(IDD_BACKGROUND_SETTINGS) { }

dlgBackgroundSettings::~dlgBackgroundSettings() = default;

void dlgBackgroundSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_BACKGROUND_FILE, m_editFile);
    DDX_Control(pDX, IDC_CHECK_SCROLL_BACKGROUND, m_checkScroll);
    DDX_Control(pDX, IDC_CHECK_SHOW_ONLY_BACKGROUND, m_checkShowOnly);
    for (const SliderBinding& binding : kSliders)
        DDX_Control(pDX, binding.id, this->*binding.slider);
}

BOOL dlgBackgroundSettings::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_pSettings->Load();
    m_pDSRender->ApplySettings(m_pSettings);
    m_editFile.SetWindowText(FileNameOf(m_pSettings->sBackgroundFilePath).c_str());
    for (const SliderBinding& binding : kSliders) {
        CSliderCtrl& slider = this->*binding.slider;
        slider.SetRange(0, kPlacementMaximum, FALSE);
        slider.SetPos(static_cast<int>(m_pSettings->*binding.field));
        slider.SetTicFreq(kTickFrequency);
    }
    m_checkScroll.SetCheck(m_pSettings->bScrollBackground != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_checkShowOnly.SetCheck(m_pSettings->bShowOnlyBackground != 0 ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void dlgBackgroundSettings::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    const int id = scrollBar != nullptr ? scrollBar->GetDlgCtrlID() : 0;
    for (const SliderBinding& binding : kSliders) {
        if (binding.id != id)
            continue;
        if (const std::optional<int> accepted = AcceptedSliderPosition(code, position, this->*binding.slider)) {
            m_pSettings->*binding.field = *accepted;
            m_pSettings->bBackgroundChanged = 1;
            m_pDSRender->ApplySettings(m_pSettings);
            m_pSettings->Save();
        }
    }
    CDialogEx::OnHScroll(code, position, scrollBar);
}

void dlgBackgroundSettings::OnBnClickedScrollBackground()
{
    m_pSettings->bBackgroundChanged = 1;
    m_pSettings->bScrollBackground = m_checkScroll.GetCheck() == BST_CHECKED ? 1 : 0;
    m_pDSRender->ApplySettings(m_pSettings);
    m_pSettings->Save();
}

void dlgBackgroundSettings::OnBnClickedShowOnlyBackground()
{
    m_pSettings->bBackgroundChanged = 1;
    m_pSettings->bShowOnlyBackground = m_checkShowOnly.GetCheck() == BST_CHECKED ? 1 : 0;
    m_pDSRender->ApplySettings(m_pSettings);
    m_pSettings->Save();
}

void dlgBackgroundSettings::OnBnClickedLoadBackground()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||", nullptr, 0, TRUE);
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = dialog.GetPathName().Str();
    // The path would be stored damaged and lost at the next reload, which every settings
    // dialog performs when it opens.
    if (const std::wstring why = WhyBackgroundPathCannotBeStored(path); !why.empty()) {
        MessageBox(why.c_str(), L"Error", MB_OK | MB_ICONSTOP);
        return;
    }
    m_pSettings->bBackgroundChanged = 1;
    m_pSettings->sBackgroundFilePath = path;
    m_editFile.SetWindowText(dialog.GetFileName());
    // A new picture starts from the neutral placement; the switches stay.
    for (const SliderBinding& binding : kSliders) {
        m_pSettings->*binding.field = kNeutralPlacement;
        (this->*binding.slider).SetPos(static_cast<int>(kNeutralPlacement));
    }
    m_checkScroll.SetCheck(m_pSettings->bScrollBackground != 0 ? BST_CHECKED : BST_UNCHECKED);
    // The file holds the new picture before the keying filter receives it.
    m_pSettings->Save();
    m_pDSRender->ApplySettings(m_pSettings);
}
