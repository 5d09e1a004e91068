#include "platform/mfc/AfxSignals.h"

#include "platform/mfc/CDialog.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_closing = false;

void OnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a request to close.
    (void)!write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// The modal windows shown now: each runs one event loop of its own.
int ModalLoops()
{
    int loops = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        loops += window->isVisible() && window->isModal() ? 1 : 0;
    return loops;
}

CDialog* DialogOf(const QWidget* widget)
{
    for (CDialog* dialog : mfc::ModalDialogs())
        if (dialog->Widget() == widget)
            return dialog;
    return nullptr;
}

// One step of the close, then the next from the event loop once this one has taken effect:
// the innermost modal window above the main one ends as cancelled, without running its own
// handlers (so it saves nothing); a wait of the program's own (the automatic setup) runs to
// its end, as the close box's click would wait for it; then the main window gets WM_CLOSE.
void CloseStep()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* mainWindow = main != nullptr ? main->Widget() : nullptr;
    if (mainWindow == nullptr) {
        g_closing = false;
        return;
    }
    QWidget* top = QApplication::activeModalWidget();
    if (top != nullptr && top != mainWindow) {
        if (CDialog* dialog = DialogOf(top))
            dialog->EndDialog(IDCANCEL);
        else if (auto* other = qobject_cast<QDialog*>(top))
            other->reject();
        else
            top->close();
        QTimer::singleShot(20, CloseStep);
        return;
    }
    if (top == nullptr || QThread::currentThread()->loopLevel() > ModalLoops()) {
        QTimer::singleShot(100, CloseStep);
        return;
    }
    g_closing = false;
    main->SendMessage(WM_CLOSE);
}

void OnSignalsArrived()
{
    char bytes[64];
    while (read(g_signalPipe[0], bytes, sizeof(bytes)) > 0) { }
    if (g_closing)
        return;
    g_closing = true;
    CloseStep();
}

} // namespace

void AfxCloseOnSignals()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "SIGTERM, SIGINT and SIGHUP will end the program without its cleanup: %s\n",
            std::strerror(errno));
        return;
    }
    auto* notifier
        = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, OnSignalsArrived);

    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
