#pragma once
// Start-up and shutdown calls of the platform that have nothing to do here: Qt's widgets need
// no class registration, hold ActiveX controls nowhere, draw in the desktop's own style and
// keep no shell or control-bar state. Each is a no-op that reports success.
//   InitCommonControlsEx, AfxEnableControlContainer, CShellManager,
//   CMFCVisualManager::SetDefaultManager, ControlBarCleanUp.
// (CWinApp::SetRegistryKey and the restart-manager flags are recorded on the application.)
#include "platform/mfc/MessageMap.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    return TRUE;
}
inline void AfxEnableControlContainer() { }
inline void ControlBarCleanUp() { }

class CShellManager {
};

class CMFCVisualManager : public CObject {
    DECLARE_DYNAMIC(CMFCVisualManager)
public:
    static void SetDefaultManager(const CRuntimeClass*) { }
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNAMIC(CMFCVisualManagerWindows)
};
