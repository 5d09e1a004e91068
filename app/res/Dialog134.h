/*
 * Names dialog 134, the ids its code addresses, and its template. The id 1037 repeats dialog 130's
 * zoom slider, which is allowed because ids are looked up per dialog.
 */
#pragma once
// Dialog 134, "Background Settings": the background picture and its placement.
#include "platform/mfc/DialogTemplate.h"

inline constexpr UINT IDD_BACKGROUND_SETTINGS = 134;

inline constexpr int IDC_SLIDER_BACKGROUND_ZOOM = 1037;
inline constexpr int IDC_BUTTON_LOAD_BACKGROUND = 1060;
inline constexpr int IDC_EDIT_BACKGROUND_FILE = 1061;
inline constexpr int IDC_SLIDER_BACKGROUND_RIGHT_LEFT = 1063;
inline constexpr int IDC_SLIDER_BACKGROUND_UP_DOWN = 1064;
inline constexpr int IDC_CHECK_SCROLL_BACKGROUND = 1065;
inline constexpr int IDC_CHECK_SHOW_ONLY_BACKGROUND = 1066;

extern const mfc::DialogTemplate kDialog134;
