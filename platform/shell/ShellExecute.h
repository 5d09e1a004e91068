#pragma once
// The shell's way of opening things, as far as the program uses it: "explorer.exe" with the
// parameters "/e,/select,<path>" shows the file manager with that file selected. The desktop's
// file manager is asked over D-Bus (org.freedesktop.FileManager1 ShowItems); without one, the
// file manager is started on the file's folder from an argument vector (xdg-open), never
// through a shell. Paths of any length. User-interface thread (a Qt application running).
#include "platform/com/ComTypes.h"

inline constexpr int SW_SHOWDEFAULT = 10;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
};

// TRUE once the file manager was asked; FALSE (hInstApp 0) for a verb other than "open", a
// file other than "explorer.exe", parameters of another form, or no file manager to ask.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
