// The program's entry point: the Qt application, then the application object's InitInstance
// and, when it asks for one, the event loop. The session's closing signals end the program as
// the main window's close box does.
#include "platform/mfc/AfxRuntime.h"
#include "platform/mfc/AfxSignals.h"
#include "platform/mfc/CWinApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    AfxStartUserInterface();
    AfxCloseOnSignals();
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        AfxEndUserInterface();
        return 1;
    }
    if (app->InitInstance())
        QApplication::exec();
    const int code = app->ExitInstance();
    AfxEndUserInterface();
    return code;
}
