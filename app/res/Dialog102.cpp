// Dialog 102, the main dialog "Tarnwick  Webcam Version 1.0".
#include "app/res/Dialog102.h"

#include "app/res/Resource.h"

using mfc::ControlKind;

namespace {

// Style of both drop-down lists: a list that takes no typed text, with a vertical scroll bar,
// reachable with Tab.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Style of every push button except the default one, which sets BS_DEFPUSHBUTTON itself.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

// Each entry gives the control id, kind, text, then x, y, width and height in dialog units, the
// style and, for a picture, its bitmap resource. Controls that no code addresses share IDC_STATIC.
// Dialog units scale with the dialog's font, so the whole layout follows the font named in
// kDialog102. A drop-down list's height of 65 covers its opened list, not the closed box.
const mfc::ControlTemplate kControls[] = {
    {IDC_STATIC, ControlKind::StaticText, L"Select Video Device", 84, 114, 71, 8, SS_LEFT},
    {IDC_COMBO_WEBCAM, ControlKind::DropDownList, L"", 84, 126, 168, 65, kList},
    {IDC_STATIC_1020, ControlKind::StaticText, L"", 281, 172, 108, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::GroupBox, L" Tarnwick Webcam Settings ", 12, 168, 390, 48, BS_GROUPBOX},
    {IDC_STATIC, ControlKind::StaticText, L"Output Format:", 282, 114, 54, 8, SS_LEFT},
    {IDC_COMBO_OUTPUT_FORMAT, ControlKind::DropDownList, L"", 282, 126, 102, 65, kList},
    {IDC_STATIC, ControlKind::GroupBox, L"Select Webcam and Output Format", 12, 102, 390, 54, BS_GROUPBOX},
    {IDC_BUTTON_WEBCAM_SETTINGS, ControlKind::PushButton, L"Webcam and Green Screen Settings", 48, 186, 136, 14, kButton},
    {IDC_BUTTON_BACKGROUND_SETTINGS, ControlKind::PushButton, L"Background Settings", 192, 186, 85, 14, kButton},
    {IDC_BUTTON_MESSAGE_SETTINGS, ControlKind::PushButton, L"Message Settings", 288, 186, 86, 14, kButton},
    {IDC_STATIC, ControlKind::StaticText, L"The Tarnwick Webcam is what is known as a Virtual Webcam. ", 18, 6, 247, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText,
        L"It takes output from an actual webcam, modifies that output and then creates a new virtual webcam "
        L"called \"Virtual Camera\"  that can be used in other applications like zoom.",
        18, 18, 354, 18, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText,
        L"If the Preview Window is not open, click on Open Preview Window. Then select the webcam you want to use "
        L"and select the output dimensions.  Click on Webcam and Green Screen Settings to adjust the camera. Watch "
        L"the how to use the White Paper Settings video.",
        18, 36, 336, 42, SS_LEFT},
    {IDC_BUTTON_HELP, ControlKind::PushButton, L"Help", 336, 84, 50, 14, kButton},
    {IDOK, ControlKind::PushButton, L"Stop the Virtual Camera and Exit", 252, 234, 132, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_BUTTON_WHITE_PAPER_SETUP, ControlKind::PushButton, L"How to run White Paper Setup", 168, 84, 138, 14, kButton},
    {IDC_BUTTON_OPEN_PREVIEW, ControlKind::PushButton, L"Open Preview Window", 18, 234, 84, 14, kButton},
    {IDC_BUTTON_CLOSE_PREVIEW, ControlKind::PushButton, L"Close Preview Window", 126, 234, 90, 14, kButton},
    {IDC_STATIC, ControlKind::StaticText, L"VIRTUAL CAMERA IS RUNNING ", 252, 222, 106, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::Picture, L"", 234, 234, 17, 14, SS_BITMAP, IDB_POWER},
    {IDC_STATIC, ControlKind::Picture, L"", 18, 180, 23, 19, SS_BITMAP, IDB_GEAR},
    {IDC_STATIC, ControlKind::Picture, L"", 18, 120, 29, 24, SS_BITMAP, IDB_WEBCAM},
    {IDC_CHECK_MIRROR, ControlKind::CheckBox, L"Mirror Webcam", 282, 144, 96, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
};

} // namespace

// The main dialog: its id, caption, a size of 413 by 257 dialog units and 8-point Segoe UI;
// DS_SHELLFONT makes the named font apply, WS_EX_APPWINDOW gives the dialog a taskbar button.
const mfc::DialogTemplate kDialog102{IDD_PELLIXDEMO_DIALOG, L"Tarnwick  Webcam Version 1.0", 413, 257, L"Segoe UI", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SHELLFONT, WS_EX_APPWINDOW, kControls};
