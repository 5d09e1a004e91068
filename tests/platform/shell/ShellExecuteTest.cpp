// Showing a file in the file manager, against a session bus of the test's own (a real
// dbus-daemon) with a stand-in desktop file manager on it, and a stand-in xdg-open on PATH
// that notes its arguments.
#include "platform/shell/ShellExecute.h"

#include "tests/support/IsolatedEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {

namespace fs = std::filesystem;

// The bus name and object path FakeFileManager registers under. A ShowItems call recorded there
// shows that ShellExecuteExW went over the bus.
constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

// The desktop's file manager: notes each ShowItems call and answers it, or refuses it with an
// error when told to.
class FakeFileManager final : public QDBusVirtualObject {
public:
    struct Call {
        QStringList uris;
        QString startupId;
    };

    // Any other interface or member returns false and is left unhandled. For ShowItems,
    // QList::value yields empty values when arguments are missing. A reply or an error is always
    // sent before returning true, because the caller waits for one.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(kService) || message.member() != QLatin1String("ShowItems"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        // The lock guards m_calls and m_refuse. handleMessage runs on the file manager's thread,
        // while Calls and Refuse run on the test thread.
        std::lock_guard lock(m_lock);
        m_calls.push_back({arguments.value(0).toStringList(), arguments.value(1).toString()});
        connection.send(m_refuse ? message.createErrorReply(QDBusError::Failed, QStringLiteral("no window"))
                                 : message.createReply());
        return true;
    }

    QString introspect(const QString&) const override { return {}; }

    std::vector<Call> Calls()
    {
        std::lock_guard lock(m_lock);
        // The copy is returned so the caller can read it without holding the lock.
        return m_calls;
    }

    void Refuse(bool refuse)
    {
        std::lock_guard lock(m_lock);
        m_refuse = refuse;
    }

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
    bool m_refuse = false;
};

// One private bus for the whole program: the session bus connection is made once per process.
class PrivateBus {
public:
    // The config listens on a socket in a fresh temporary folder and allows every send, eavesdrop
    // and name ownership. With --print-address, the daemon writes its address as its first line of
    // output, which is read and exported below.
    PrivateBus()
        : m_folder(testsupport::MakeTemporaryDirectory())
    {
        const fs::path config = m_folder / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << (m_folder / "bus").string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        // The bus ends with the test program, however that ends.
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.setArguments({QStringLiteral("--nofork"), QStringLiteral("--print-address"),
            QStringLiteral("--config-file=") + QString::fromStdString(config.string())});
        m_daemon.start();
        // If the daemon does not start, or prints no line within 10000 ms, m_address stays empty
        // and SetUp's assertion fails each test.
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // The variable has to be set before any session bus connection is made, since that
        // connection is made once per process.
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
    }

    // The daemon is killed and waited for, so the socket folder is removed only after the daemon
    // is gone.
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
        fs::remove_all(m_folder);
    }

    const QString& Address() const { return m_address; }

private:
    fs::path m_folder;
    QProcess m_daemon;
    QString m_address;
};

class ShellExecute : public testsupport::IsolatedEnvironment {
protected:
    // argc and argv are static because QCoreApplication keeps referring to them for its whole
    // life. The bus is started after the application exists and serves every test in the suite.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "shell_execute_test";
        static char* argv[] = {name, nullptr};
        s_application = new QCoreApplication(argc, argv);
        s_bus = new PrivateBus;
    }

    static void TearDownTestSuite()
    {
        // These are deleted in the reverse order of their creation.
        delete s_bus;
        delete s_application;
    }

    // The script writes each argument on its own line to Noted(), so a call with "/tmp/a b" leaves
    // one line, "/tmp/a b". bin goes first on PATH so this xdg-open is found before any other, and
    // the old PATH is kept for TearDown.
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        ASSERT_FALSE(s_bus->Address().isEmpty()) << "dbus-daemon did not start";
        const fs::path bin = Root() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                        << Noted().string() << "'\n";
        // owner_all gives the owner read, write and execute, which is enough for the test process
        // to run the script.
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        m_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
    }

    void TearDown() override
    {
        // The file manager is stopped before PATH and the environment are restored. When none was
        // started, m_connection is null and only the thread is quit and waited for.
        StopFileManager();
        setenv("PATH", m_path.c_str(), 1);
        IsolatedEnvironment::TearDown();
    }

    // The desktop's file manager takes its name on the bus, answering on a thread of its own
    // (the call waits for the answer).
    FakeFileManager& StartFileManager()
    {
        // The thread is started and the object moved onto it, so its messages are handled there.
        // The named connection lets it answer while ShellExecuteExW blocks the test thread waiting
        // for the reply.
        m_thread.start();
        m_fileManager = std::make_unique<FakeFileManager>();
        m_fileManager->moveToThread(&m_thread);
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("file-manager")));
        EXPECT_TRUE(m_connection->isConnected()) << m_connection->lastError().message().toStdString();
        EXPECT_TRUE(m_connection->registerVirtualObject(QLatin1String(kPath), m_fileManager.get()));
        EXPECT_TRUE(m_connection->registerService(QLatin1String(kService)));
        return *m_fileManager;
    }

    // The service and object are unregistered before the connection is dropped and disconnected by
    // name. The thread is joined before the object it hosts is deleted.
    void StopFileManager()
    {
        if (m_connection) {
            m_connection->unregisterService(QLatin1String(kService));
            m_connection->unregisterObject(QLatin1String(kPath));
            m_connection.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        }
        m_thread.quit();
        m_thread.wait();
        m_fileManager.reset();
    }

    fs::path Noted() const { return Root() / "xdg-open-arguments"; }

    // The stand-in xdg-open's arguments, once it has written them.
    std::vector<std::string> StartedFileManagerArguments()
    {
        // The script runs in a separate process, so this polls every 5 ms, for up to 10 s, until
        // the file exists and is non-empty. On timeout it reads whatever is there, possibly
        // nothing, and the caller's comparison fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(fs::exists(Noted()) && fs::file_size(Noted()) > 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> arguments;
        std::ifstream in(Noted());
        for (std::string line; std::getline(in, line);)
            arguments.push_back(line);
        return arguments;
    }

    // cbSize is filled first, followed by a zero mask, no window, the verb, file and parameters,
    // and SW_SHOWDEFAULT. parameters must outlive the call, because only its pointer is stored in
    // info.
    static BOOL Show(LPCWSTR verb, LPCWSTR file, const std::wstring& parameters, SHELLEXECUTEINFOW& info)
    {
        info = {sizeof info, 0, nullptr, verb, file, parameters.c_str(), nullptr, SW_SHOWDEFAULT, nullptr};
        return ShellExecuteExW(&info);
    }

private:
    static inline QCoreApplication* s_application = nullptr;
    static inline PrivateBus* s_bus = nullptr;
    std::string m_path;
    QThread m_thread;
    std::unique_ptr<FakeFileManager> m_fileManager;
    std::unique_ptr<QDBusConnection> m_connection;
};

// A path with blanks, a hash, a percent sign and letters outside ASCII.
const std::string kSnapshot = "/tmp/Pictures 1/#snap 100% ü/snapshot.bmp";

// The UTF-8 path is converted through QString, so "ü" becomes one wide character after
// "/e,/select,".
std::wstring SelectParameters(const std::string& path)
{
    return L"/e,/select," + QString::fromStdString(path).toStdWString();
}

TEST_F(ShellExecute, TheDesktopFileManagerIsAskedToShowTheFileAndNothingIsStarted)
{
    FakeFileManager& fileManager = StartFileManager();
    SHELLEXECUTEINFOW info {};
    EXPECT_TRUE(Show(L"open", L"explorer.exe", SelectParameters(kSnapshot), info));
    // A hInstApp value above 32 is the ShellExecute convention for success.
    EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);

    const std::vector<FakeFileManager::Call> calls = fileManager.Calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].uris.size(), 1);
    const QUrl uri(calls[0].uris[0]);
    EXPECT_EQ(uri.scheme(), QStringLiteral("file"));
    EXPECT_EQ(uri.toLocalFile().toStdString(), kSnapshot);
    // No startup id is passed, so the call carries an empty one.
    EXPECT_EQ(calls[0].startupId, QString());
    // The 100 ms wait gives a wrongly started xdg-open time to write its file before the check
    // that none exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(Noted()));
}

TEST_F(ShellExecute, AFileManagerThatRefusesOrNoneOnTheBusStartsOneOnTheFolder)
{
    // Both a refusing file manager and none on the bus should end with xdg-open on the snapshot's
    // parent folder, passed as a plain path with no URI encoding.
    for (const bool onTheBus : {true, false}) {
        SCOPED_TRACE(onTheBus ? "refused" : "none on the bus");
        // The file is removed so the second case cannot pass on the first case's output.
        fs::remove(Noted());
        if (onTheBus)
            StartFileManager().Refuse(true);
        SHELLEXECUTEINFOW info {};
        EXPECT_TRUE(Show(L"open", L"explorer.exe", SelectParameters(kSnapshot), info));
        EXPECT_EQ(StartedFileManagerArguments(), std::vector<std::string> {"/tmp/Pictures 1/#snap 100% ü"});
        StopFileManager();
    }
}

TEST_F(ShellExecute, WithNoFileManagerAtAllItFails)
{
    // PATH names a folder that is never created, so no xdg-open is found. No file manager is on
    // the bus either, since none was started.
    setenv("PATH", (Root() / "empty").c_str(), 1);
    SHELLEXECUTEINFOW info {};
    EXPECT_FALSE(Show(L"open", L"explorer.exe", SelectParameters(kSnapshot), info));
    EXPECT_EQ(info.hInstApp, nullptr);
}

TEST_F(ShellExecute, OnlyShowingAFileIsDone)
{
    FakeFileManager& fileManager = StartFileManager();
    struct Case {
        LPCWSTR verb;
        LPCWSTR file;
        std::wstring parameters;
    };
    // Each case changes one thing from the accepted request: the verb, the program, a null file,
    // parameters without "/e,", or no path after "/select,".
    const Case cases[] = {
        {L"edit", L"explorer.exe", SelectParameters(kSnapshot)},
        {L"open", L"notepad.exe", SelectParameters(kSnapshot)},
        {L"open", nullptr, SelectParameters(kSnapshot)},
        {L"open", L"explorer.exe", L"/select," + QString::fromStdString(kSnapshot).toStdWString()},
        {L"open", L"explorer.exe", L"/e,/select,"},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOW info {};
        EXPECT_FALSE(Show(c.verb, c.file, c.parameters, info)) << QString::fromStdWString(c.parameters).toStdString();
        EXPECT_EQ(info.hInstApp, nullptr);
    }
    // A null info pointer is refused as well.
    EXPECT_FALSE(ShellExecuteExW(nullptr));
    EXPECT_TRUE(fileManager.Calls().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(Noted()));
}

} // namespace
