/*
 * Sets the application up for the restart manager and registers its resources, then runs the main
 * dialog modally, between setting up and tearing down the common controls and the shell and visual
 * managers.
 */
#include "app/CPellixDemoApp.h"

#include "app/CPellixDemoDlg.h"
#include "app/res/Resource.h"

BEGIN_MESSAGE_MAP(CPellixDemoApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CPellixDemoApp::CPellixDemoApp()
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
    RegisterAppResources();
}

CPellixDemoApp::~CPellixDemoApp() = default;

BOOL CPellixDemoApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    SetRegistryKey(L"Local AppWizard-Generated Applications");
    {
        CPellixDemoDlg dialog;
        // The main-window pointer names the stack dialog only while DoModal runs, and is cleared
        // before the dialog is destroyed at the closing brace.
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    shellManager.reset();
    ControlBarCleanUp();
    return FALSE;
}
