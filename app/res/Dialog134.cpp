// Dialog 134, "Background Settings".
#include "app/res/Dialog134.h"

using mfc::ControlKind;

namespace {

// Horizontal, ticks above the channel at the tick frequency.
constexpr DWORD kSlider = TBS_HORZ | TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP;
// Auto check boxes toggle themselves on each click; the dialog only reads them.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// Rows are id, kind, text, x, y, width, height and style. Each slider runs from x 18 to 18 + 259 =
// 277. The label pairs above it at x 24 and 258 name its two ends: Smaller and Larger, Left and
// Right, then Down and UP. The zoom slider is 24 high and the other two are 15.
const mfc::ControlTemplate kControls[] = {
    {IDOK, ControlKind::PushButton, L"Done", 222, 210, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_EDIT_BACKGROUND_FILE, ControlKind::Edit, L"", 19, 30, 270, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDC_STATIC, ControlKind::StaticText, L"Background ", 18, 20, 41, 8, SS_LEFT},
    {IDC_BUTTON_LOAD_BACKGROUND, ControlKind::PushButton, L"Load Background", 207, 50, 82, 14,
        BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_CHECK_SCROLL_BACKGROUND, ControlKind::CheckBox, L"Scroll Background", 24, 210, 74, 10, kCheck},
    {IDC_SLIDER_BACKGROUND_ZOOM, ControlKind::Slider, L"", 18, 90, 259, 24, kSlider},
    {IDC_SLIDER_BACKGROUND_RIGHT_LEFT, ControlKind::Slider, L"", 18, 138, 259, 15, kSlider},
    {IDC_SLIDER_BACKGROUND_UP_DOWN, ControlKind::Slider, L"", 18, 180, 259, 15, kSlider},
    {IDC_STATIC, ControlKind::StaticText, L"Smaller ", 24, 72, 28, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Larger", 258, 72, 22, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Left", 24, 120, 13, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Right", 258, 120, 18, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"UP", 258, 168, 10, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Down", 24, 168, 19, 8, SS_LEFT},
    {IDC_CHECK_SHOW_ONLY_BACKGROUND, ControlKind::CheckBox, L"Show Only Background", 108, 210, 91, 10, kCheck},
};

} // namespace

// The lowest rows fit inside the 311 by 238 dialog: Done ends at 210 + 14 = 224 and the check
// boxes at 220.
const mfc::DialogTemplate kDialog134{IDD_BACKGROUND_SETTINGS, L"Background Settings", 311, 238, L"MS Shell Dlg", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT, 0, kControls};
