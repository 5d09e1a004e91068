/*
 * Supplies the process-wide real clock: RealSetupClock returns one function-local static
 * RealClock, built on the first call, whose Sleep either blocks the calling thread or runs a
 * nested Qt event loop until a timer ends it.
 */
#include "app/SetupClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

class RealClock final : public SetupClock {
public:
    void Sleep(int milliseconds) override
    {
        QCoreApplication* application = QCoreApplication::instance();
        // Without an application object, or off the application's thread, there is no event loop
        // to keep serving, so the thread just blocks.
        if (!application || application->thread() != QThread::currentThread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return;
        }
        QEventLoop wait;
        // With the loop as the timer's context object, quit reaches this loop alone.
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

} // namespace

SetupClock& RealSetupClock()
{
    static RealClock clock;
    return clock;
}
