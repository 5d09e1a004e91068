#pragma once
// The application object. The program defines one global object of a class derived from
// CWinApp; the framework's entry point (AfxMain.cpp, linked into the executable only) makes
// the Qt application, runs its InitInstance and, when that gives TRUE, the event loop. User-
// interface thread only.
#include "platform/mfc/CWnd.h"

#include <string>

// Restart-manager support flags (recorded; the desktop restarts nothing).
inline constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // appName null: the program file's name without its extension.
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // TRUE runs the event loop until the main window goes; FALSE ends the program.
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();

    // Records the key; the framework keeps no registry values of its own.
    void SetRegistryKey(LPCTSTR key);
    // The registered icon, null when there is none.
    HICON LoadIcon(UINT id) const;
    // The default help handler: there is no help file, so nothing opens.
    void OnHelp();

    // The application's title: the caption of its own message boxes.
    LPCTSTR m_pszAppName;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    std::wstring m_registryKey;

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_appName;
};

CWinApp* AfxGetApp();

// A modal box with the application's title as caption, owned by the main window. MB_OK and
// MB_OKCANCEL without an icon get the exclamation icon, MB_YESNO the question mark.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
