// The automatic setup's real clock: on the user-interface thread its waits go on handling
// events but user input, which waits until the setup is over.
#include "app/SetupClock.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

class EventLog final : public QWindow {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() >= QEvent::User)
            m_types.push_back(event->type());
        return QWindow::event(event);
    }
    std::vector<QEvent::Type> m_types;
};

TEST(SetupClockTest, WaitsHandleEveryEventButUserInput)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "setup_clock_test";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    EventLog log;
    const auto custom = static_cast<QEvent::Type>(QEvent::User + 1);
    QCoreApplication::postEvent(&log, new QEvent(custom));
    // A key press as the desktop delivers one: through the window system's queue.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        &log, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    const auto start = std::chrono::steady_clock::now();
    RealSetupClock().Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(log.m_types, std::vector<QEvent::Type> {custom});

    QCoreApplication::processEvents();
    EXPECT_EQ(log.m_types, (std::vector<QEvent::Type> {custom, QEvent::KeyPress}));
}

TEST(SetupClockTest, WithoutAnApplicationItSleeps)
{
    const auto start = std::chrono::steady_clock::now();
    RealSetupClock().Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

} // namespace
