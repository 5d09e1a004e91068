#pragma once
// Dialog 132, "Message Dialog": the text message, its band's colour and its switches.
#include "platform/mfc/DialogTemplate.h"

inline constexpr UINT IDD_MESSAGE_SETTINGS = 132;

inline constexpr int IDC_BUTTON_CHANGE_TEXT = 1052;
inline constexpr int IDC_EDIT_MESSAGE = 1053;
inline constexpr int IDC_RADIO_RED = 1054;
inline constexpr int IDC_RADIO_BLUE = 1055;
inline constexpr int IDC_CHECK_SHOW_MESSAGE = 1056;
inline constexpr int IDC_RADIO_BLACK = 1057;
inline constexpr int IDC_CHECK_MIRROR_MESSAGE = 1085;

extern const mfc::DialogTemplate kDialog132;
