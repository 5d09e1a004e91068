// Dialog 130, "Webcam Settings". The texts are the program's own, spelling included.
#include "app/res/Dialog130.h"

using mfc::ControlKind;

namespace {

// Horizontal, a plain thumb, no tick marks.
constexpr DWORD kSlider = TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP;
// Auto check boxes flip their own check on each click, so the dialog only has to read the state.
// WS_TABSTOP puts each one on the tab path.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Plain push buttons. Only Done in the table carries BS_DEFPUSHBUTTON, so Enter presses Done and
// not Run White Paper Auto Setup or Set Defaults.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

// Each row gives id, kind, text, x, y, width, height and style. All labels share IDC_STATIC, so
// only rows with their own IDC_ id can be looked up. Labels are 8 high and sit 12 to 13 above
// their slider; for example, Exposure is at y 24 and its slider at 37. The Webcam Settings box
// covers y 7 to 168 and holds the Zoom slider, which ends at 150 + 15 = 165. The Green Screen box
// ends at 174 + 120 = 294, so the check boxes at y 300 lie below it.
const mfc::ControlTemplate kControls[] = {
    {IDOK, ControlKind::PushButton, L"Done", 324, 294, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_STATIC, ControlKind::StaticText, L"Exposure", 25, 24, 31, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Contrast", 25, 61, 28, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Shapness", 221, 102, 32, 8, SS_LEFT},
    {IDC_SLIDER_EXPOSURE, ControlKind::Slider, L"", 25, 37, 165, 15, kSlider},
    {IDC_SLIDER_WHITE_BALANCE, ControlKind::Slider, L"", 222, 74, 165, 15, kSlider},
    {IDC_SLIDER_BRIGHTNESS, ControlKind::Slider, L"", 222, 37, 165, 15, kSlider},
    {IDC_SLIDER_CONTRAST, ControlKind::Slider, L"", 25, 75, 165, 15, kSlider},
    {IDC_SLIDER_ZOOM, ControlKind::Slider, L"", 24, 150, 168, 15, kSlider},
    {IDC_SLIDER_SHARPNESS, ControlKind::Slider, L"", 220, 115, 165, 15, kSlider},
    {IDC_STATIC, ControlKind::StaticText, L"White Balance  (Hue)", 222, 61, 70, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Brightness ", 222, 25, 37, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Zoom", 30, 136, 19, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::GroupBox, L"Webcam Settings", 17, 7, 402, 161, BS_GROUPBOX},
    {IDC_STATIC, ControlKind::StaticText, L"Restore Black", 30, 222, 45, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Select Green Screen", 30, 186, 68, 8, SS_LEFT},
    {IDC_SLIDER_RESTORE_BLACK, ControlKind::Slider, L"", 30, 234, 165, 15, kSlider},
    {IDC_SLIDER_REMOVE_GREEN_TINT, ControlKind::Slider, L"", 222, 198, 165, 15, kSlider},
    {IDC_SLIDER_SELECT_GREEN_SCREEN, ControlKind::Slider, L"", 30, 198, 165, 15, kSlider},
    {IDC_STATIC, ControlKind::StaticText, L"Remove Green Tint", 228, 186, 64, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::GroupBox, L"Green Screen Settings", 6, 174, 402, 120, BS_GROUPBOX},
    {IDC_SLIDER_SATURATION, ControlKind::Slider, L"", 25, 115, 165, 15, kSlider},
    {IDC_STATIC, ControlKind::StaticText, L"Saturation  (Amout of Color)", 25, 103, 94, 8, SS_LEFT},
    {IDC_CHECK_AUTO_WHITE_BALANCE, ControlKind::CheckBox, L"Auto White Balance", 306, 96, 92, 10, kCheck},
    {IDC_SLIDER_CLIP_LEFT, ControlKind::Slider, L"", 24, 268, 100, 15, kSlider},
    {IDC_SLIDER_CLIP_RIGHT, ControlKind::Slider, L"", 146, 266, 100, 15, kSlider},
    {IDC_CHECK_GREEN_SCREEN_EFFECTS, ControlKind::CheckBox, L"Use Green Screen Effects", 24, 300, 99, 10, kCheck},
    {IDC_STATIC, ControlKind::StaticText, L"Clip Left", 24, 253, 27, 8, SS_LEFT},
    {IDC_STATIC, ControlKind::StaticText, L"Clip Right", 146, 253, 32, 8, SS_LEFT},
    {IDC_CHECK_SHOW_SELECTED_AREAS, ControlKind::CheckBox, L"Show Selected Areas", 126, 300, 86, 10, kCheck},
    {IDC_CHECK_DENOISE, ControlKind::CheckBox, L"DeNoise Video", 222, 300, 63, 10, kCheck},
    {IDC_BUTTON_AUTO_SETUP, ControlKind::PushButton, L"Run White Paper Auto Setup", 288, 144, 108, 14, kButton},
    {IDC_BUTTON_SET_DEFAULTS, ControlKind::PushButton, L"Set Defaults", 222, 144, 50, 14, kButton},
    {IDC_CHECK_AUTO_EXPOSURE, ControlKind::CheckBox, L"Auto Exposure", 120, 54, 63, 10, kCheck},
};

} // namespace

// The Webcam Settings box ends at 17 + 402 = 419, the dialog's width. The lowest row, the check
// boxes at 300 + 10 = 310, fits in the height of 322. DS_SHELLFONT together with the MS Shell Dlg
// face at 8 points selects the system's dialog font.
const mfc::DialogTemplate kDialog130{IDD_WEBCAM_SETTINGS, L"Webcam Settings", 419, 322, L"MS Shell Dlg", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT, 0, kControls};
