/*
 * Keeps the application object reachable through AfxGetApp and supplies its name as the caption of
 * message boxes.
 */
#include "platform/mfc/CWinApp.h"

#include "platform/mfc/DialogTemplate.h"

#include <filesystem>
#include <system_error>

namespace {

// The most recently constructed application; only that same object's destructor clears it.
CWinApp* g_app = nullptr;

std::wstring ProgramName()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // The executable's file name without its folder or extension; "Application" when the link
    // cannot be read.
    return error ? std::wstring(L"Application") : program.stem().wstring();
}

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_appName(appName != nullptr ? appName : ProgramName())
{
    // Points into m_appName, so it stays valid for as long as this object lives.
    m_pszAppName = m_appName.c_str();
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_registryKey = key != nullptr ? key : L"";
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return mfc::FindImage(id);
}

void CWinApp::OnHelp() { }

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    // Icon bits are added only when the caller set none.
    if ((type & MB_ICONMASK) == 0)
        type |= (type & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    const CWinApp* app = AfxGetApp();
    const CWnd* owner = AfxGetMainWnd();
    return MessageBoxW(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text,
        app != nullptr ? app->m_pszAppName : L"Error", type);
}
