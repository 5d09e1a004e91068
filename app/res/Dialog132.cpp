// Dialog 132, "Message Dialog". Its Done button is IDCANCEL and it has no IDOK button; the red
// radio button is a plain one, which the dialog checks itself.
#include "app/res/Dialog132.h"

using mfc::ControlKind;

namespace {

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

const mfc::ControlTemplate kControls[] = {
    {IDCANCEL, ControlKind::PushButton, L"Done", 288, 120, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_BUTTON_CHANGE_TEXT, ControlKind::PushButton, L"Change Text", 18, 48, 97, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_STATIC, ControlKind::StaticText,
        L"Message - if message fits it will be centered. If larger then the video it will be scrolled.", 23, 15, 284, 8,
        SS_LEFT},
    {IDC_EDIT_MESSAGE, ControlKind::Edit, L"", 21, 27, 297, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_RADIO_RED, ControlKind::RadioButton, L"Red Background", 108, 107, 69, 10, BS_RADIOBUTTON},
    {IDC_CHECK_SHOW_MESSAGE, ControlKind::CheckBox, L"Show Message", 18, 84, 65, 10, kCheck},
    {IDC_RADIO_BLUE, ControlKind::RadioButton, L"Blue Background", 18, 107, 70, 10, BS_AUTORADIOBUTTON},
    {IDC_RADIO_BLACK, ControlKind::RadioButton, L"Black Background", 198, 107, 73, 10, BS_AUTORADIOBUTTON},
    {IDC_CHECK_MIRROR_MESSAGE, ControlKind::CheckBox, L"Mirror Message", 102, 84, 67, 10, kCheck},
};

} // namespace

const mfc::DialogTemplate kDialog132{IDD_MESSAGE_SETTINGS, L"Message Dialog", 359, 142, L"MS Shell Dlg", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT, 0, kControls};
