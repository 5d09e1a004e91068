/*
 * Wires the message dialog's edit box, two check boxes and three colour radio buttons to the
 * settings record by hand, with no binding tables. The text and the show switch go through
 * TakeOverText, which raises bMessageChanged and calls ApplyAndSave; colour and mirror save first,
 * then raise bMessageChanged and apply. IDCANCEL is mapped to the Done handler, so Esc and the
 * close box, which send IDCANCEL, take over the text before the dialog ends.
 */
#include "app/dlgMessageSettings.h"

#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "app/res/Dialog132.h"

IMPLEMENT_DYNAMIC(dlgMessageSettings, CDialogEx)

BEGIN_MESSAGE_MAP(dlgMessageSettings, CDialogEx)
ON_BN_CLICKED(IDC_CHECK_SHOW_MESSAGE, &dlgMessageSettings::OnBnClickedShowMessage)
ON_BN_CLICKED(IDC_BUTTON_CHANGE_TEXT, &dlgMessageSettings::OnBnClickedChangeText)
ON_BN_CLICKED(IDCANCEL, &dlgMessageSettings::OnBnClickedDone)
ON_BN_CLICKED(IDC_RADIO_BLUE, &dlgMessageSettings::OnBnClickedBlue)
ON_BN_CLICKED(IDC_RADIO_RED, &dlgMessageSettings::OnBnClickedRed)
ON_BN_CLICKED(IDC_RADIO_BLACK, &dlgMessageSettings::OnBnClickedBlack)
ON_BN_CLICKED(IDC_CHECK_MIRROR_MESSAGE, &dlgMessageSettings::OnBnClickedMirrorMessage)
END_MESSAGE_MAP()

namespace {

// The band colours as the keying filter numbers them.
constexpr LONG kBlue = 1;
constexpr LONG kRed = 2;
constexpr LONG kBlack = 3;

} // namespace

dlgMessageSettings::dlgMessageSettings() : SettingsDialog(IDD_MESSAGE_SETTINGS) { }

dlgMessageSettings::~dlgMessageSettings() = default;

void dlgMessageSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // Each control is attached one by one; none of them is bound to a field here.
    DDX_Control(pDX, IDC_EDIT_MESSAGE, m_editMessage);
    DDX_Control(pDX, IDC_CHECK_SHOW_MESSAGE, m_checkShowMessage);
    DDX_Control(pDX, IDC_RADIO_BLUE, m_radioBlue);
    DDX_Control(pDX, IDC_RADIO_RED, m_radioRed);
    DDX_Control(pDX, IDC_RADIO_BLACK, m_radioBlack);
    DDX_Control(pDX, IDC_CHECK_MIRROR_MESSAGE, m_checkMirrorMessage);
}

BOOL dlgMessageSettings::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_pSettings->Load();
    m_pDSRender->ApplySettings(m_pSettings);
    m_editMessage.SetWindowText(m_pSettings->sMessageText.c_str());
    // Only sets the box when the field is non-zero; otherwise the box keeps the state it was
    // created with.
    if (m_pSettings->bShowMessage != 0)
        m_checkShowMessage.SetCheck(BST_CHECKED);
    // Any other index checks none of the three.
    m_radioBlue.SetCheck(m_pSettings->iMessageBackgroundColor == kBlue ? BST_CHECKED : BST_UNCHECKED);
    m_radioRed.SetCheck(m_pSettings->iMessageBackgroundColor == kRed ? BST_CHECKED : BST_UNCHECKED);
    m_radioBlack.SetCheck(m_pSettings->iMessageBackgroundColor == kBlack ? BST_CHECKED : BST_UNCHECKED);
    if (m_pSettings->bMirrorMessage != 0)
        m_checkMirrorMessage.SetCheck(BST_CHECKED);
    return TRUE;
}

void dlgMessageSettings::TakeOverText()
{
    // Raised before the text is read, so every take-over counts as a change even when the text is
    // unchanged.
    m_pSettings->bMessageChanged = 1;
    CString text;
    m_editMessage.GetWindowText(text);
    m_pSettings->sMessageText = text.Str();
    ApplyAndSave();
}

void dlgMessageSettings::OnBnClickedChangeText() { TakeOverText(); }

void dlgMessageSettings::OnBnClickedDone()
{
    TakeOverText();
    // The dialog's result is IDCANCEL in every case, so a caller cannot tell Done from Esc.
    EndDialog(IDCANCEL);
}

void dlgMessageSettings::OnBnClickedShowMessage()
{
    // The switch is saved on its own first; TakeOverText then stores the text, applies and saves
    // again.
    m_pSettings->bShowMessage = m_checkShowMessage.GetCheck() == BST_CHECKED ? 1 : 0;
    m_pSettings->Save();
    TakeOverText();
}

void dlgMessageSettings::ChooseColor(LONG colorIndex)
{
    // The red button is a plain radio button: all three are set here.
    m_radioBlue.SetCheck(colorIndex == kBlue ? BST_CHECKED : BST_UNCHECKED);
    m_radioRed.SetCheck(colorIndex == kRed ? BST_CHECKED : BST_UNCHECKED);
    m_radioBlack.SetCheck(colorIndex == kBlack ? BST_CHECKED : BST_UNCHECKED);
    // Stored and saved before bMessageChanged is raised, so this save runs with the flag as it
    // was.
    m_pSettings->iMessageBackgroundColor = colorIndex;
    m_pSettings->Save();
    m_pSettings->bMessageChanged = 1;
    m_pDSRender->ApplySettings(m_pSettings);
}

void dlgMessageSettings::OnBnClickedBlue() { ChooseColor(kBlue); }
void dlgMessageSettings::OnBnClickedRed() { ChooseColor(kRed); }
void dlgMessageSettings::OnBnClickedBlack() { ChooseColor(kBlack); }

void dlgMessageSettings::OnBnClickedMirrorMessage()
{
    // Same order as a colour change: store, save, raise bMessageChanged, apply.
    m_pSettings->bMirrorMessage = m_checkMirrorMessage.GetCheck() == BST_CHECKED ? 1 : 0;
    m_pSettings->Save();
    m_pSettings->bMessageChanged = 1;
    m_pDSRender->ApplySettings(m_pSettings);
}
