#pragma once
// The application object: prepares the framework, runs the main dialog modally and ends the
// program when it returns. One global instance, theApp, in the program only.
#include "platform/mfc/Afx.h"

class CPellixDemoApp : public CWinApp {
public:
    // Registers the application's resources; no application name, so the program file's name
    // is the title.
    CPellixDemoApp();
    ~CPellixDemoApp() override;

    // Runs the main dialog; FALSE, so the program ends without an event loop.
    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};
