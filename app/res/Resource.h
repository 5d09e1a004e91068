#pragma once
// Identifiers of the control application's resources: dialog templates, strings, pictures and
// the controls of the main dialog.
#include "platform/mfc/AfxTypes.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_PELLIXDEMO_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 140;
inline constexpr UINT IDB_POWER = 153;
inline constexpr UINT IDB_GEAR = 157;
inline constexpr UINT IDB_WEBCAM = 158;

// The system-menu command of the About box.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// Controls of dialog 102.
inline constexpr int IDC_COMBO_OUTPUT_FORMAT = 1011;
inline constexpr int IDC_COMBO_WEBCAM = 1014;
inline constexpr int IDC_STATIC_1020 = 1020;
inline constexpr int IDC_BUTTON_WEBCAM_SETTINGS = 1032;
inline constexpr int IDC_BUTTON_BACKGROUND_SETTINGS = 1058;
inline constexpr int IDC_BUTTON_MESSAGE_SETTINGS = 1059;
inline constexpr int IDC_BUTTON_HELP = 1076;
inline constexpr int IDC_BUTTON_WHITE_PAPER_SETUP = 1080;
inline constexpr int IDC_BUTTON_OPEN_PREVIEW = 1081;
inline constexpr int IDC_BUTTON_CLOSE_PREVIEW = 1082;
inline constexpr int IDC_CHECK_MIRROR = 1084;

// Controls of the kit demo commands, which dialog 102 lacks.
inline constexpr int IDC_COMBO_KIT_CAMERA = 1030;
inline constexpr int IDC_STATIC_KIT_CAMERA = 1026;
inline constexpr int IDC_STATIC_BACKGROUND_FILE = 1003;
inline constexpr int IDC_BUTTON_APPLY_OUTPUT_SIZE = 1013;

// Registers the application's templates, strings and pictures (once; later calls change
// nothing). The application object does it before anything else; tests call it.
void RegisterAppResources();
