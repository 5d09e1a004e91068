/*
 * Names dialog 130 and the ids of the controls its code addresses, and declares its template.
 * Control ids need to be unique only within one dialog. Here 1037 is also dialog 134's background
 * zoom slider, and 1076 is also dialog 102's Help button.
 */
#pragma once
// Dialog 130, "Webcam Settings": the camera's and the keying's sliders and switches.
#include "platform/mfc/DialogTemplate.h"

inline constexpr UINT IDD_WEBCAM_SETTINGS = 130;

inline constexpr int IDC_SLIDER_EXPOSURE = 1033;
inline constexpr int IDC_SLIDER_WHITE_BALANCE = 1034;
inline constexpr int IDC_SLIDER_BRIGHTNESS = 1035;
inline constexpr int IDC_SLIDER_CONTRAST = 1036;
inline constexpr int IDC_SLIDER_ZOOM = 1037;
inline constexpr int IDC_SLIDER_SHARPNESS = 1038;
inline constexpr int IDC_SLIDER_RESTORE_BLACK = 1039;
inline constexpr int IDC_SLIDER_REMOVE_GREEN_TINT = 1040;
inline constexpr int IDC_SLIDER_SELECT_GREEN_SCREEN = 1042;
inline constexpr int IDC_SLIDER_SATURATION = 1043;
inline constexpr int IDC_CHECK_AUTO_WHITE_BALANCE = 1044;
inline constexpr int IDC_SLIDER_CLIP_LEFT = 1046;
inline constexpr int IDC_SLIDER_CLIP_RIGHT = 1047;
inline constexpr int IDC_CHECK_GREEN_SCREEN_EFFECTS = 1048;
inline constexpr int IDC_CHECK_SHOW_SELECTED_AREAS = 1049;
inline constexpr int IDC_CHECK_DENOISE = 1050;
inline constexpr int IDC_BUTTON_AUTO_SETUP = 1067;
inline constexpr int IDC_BUTTON_SET_DEFAULTS = 1076;
inline constexpr int IDC_CHECK_AUTO_EXPOSURE = 1086;

// Defined in Dialog130.cpp from that file's control table.
extern const mfc::DialogTemplate kDialog130;
