// The help dialog against the program's own help pages and pages served by the test on
// 127.0.0.1 (its place and size, the first page, clicks on the page's elements, Esc, silence,
// a slow and an unreachable address) and the About box.
#include "app/CAboutDlg.h"
#include "app/HtmlDialog.h"
#include "app/res/Resource.h"
#include "platform/mfc/AfxTestDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace mfc::test;

namespace {

// The page the test serves: an alert the browser must keep to itself, and two buttons that
// write into the title what was clicked, one of them with an element inside.
constexpr const char* kServedPage = R"(<html><head><title>served</title></head>
<body style="background: white; font-family: sans-serif">
<h1>Tarnwick Webcam help</h1><p>A page served by the test.</p>
<button id="ButtonOther" onclick="document.title = 'other clicked'">Other</button>
<button id="ButtonCancel" onclick="document.title = 'cancel clicked'"><b id="Inner">Close</b></button>
<script>window.alert('a box the browser keeps to itself');</script>
</body></html>)";

// Answers every request on 127.0.0.1 with the served page; a held server answers only once
// released.
class PageServer {
public:
    explicit PageServer(bool held = false)
        : m_held(held)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    if (m_held)
                        m_waiting.emplace_back(socket);
                    else
                        Answer(socket);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void Release()
    {
        m_held = false;
        for (const QPointer<QTcpSocket>& socket : m_waiting)
            if (socket)
                Answer(socket);
        m_waiting.clear();
    }
    CString Url() const
    {
        return CString(
            L"http://127.0.0.1:" + std::to_wstring(m_server.serverPort()) + L"/TarnwickWebcam/IndexPC.htm");
    }

private:
    static void Answer(QTcpSocket* socket)
    {
        const QByteArray body(kServedPage);
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_held;
    std::vector<QPointer<QTcpSocket>> m_waiting;
};

// An address on 127.0.0.1 where nothing listens.
CString RefusingUrl()
{
    QTcpServer closed;
    EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
    return CString(L"http://127.0.0.1:" + std::to_wstring(closed.serverPort()) + L"/help");
}

// The help dialog with what its browser shows.
class ObservedHelp : public HtmlDialog {
public:
    QString title;
    QString bodyText;

    QWebEngineView* View() const { return BrowserView(); }
    // The address of the page shown.
    QString Shown() const { return View() ? View()->url().toString() : QString(); }
    // Reads the shown page's title and text into title and bodyText.
    void ReadPage()
    {
        View()->page()->runJavaScript(
            QStringLiteral("document.body ? document.body.innerText : ''"), [this](const QVariant& text) {
                // Answers still pending when the page goes come back empty.
                if (text.isValid())
                    bodyText = text.toString();
            });
        title = View()->title();
    }
    // True once the shown page's text is read and holds text.
    bool Shows(const QString& text)
    {
        ReadPage();
        return bodyText.contains(text);
    }
    void Click(const char* id)
    {
        View()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
};

std::filesystem::path Picture(const char* name)
{
    return std::filesystem::path(TW_PICTURE_FOLDER) / name;
}

// Waits while the event loop turns for milliseconds.
std::function<bool()> After(int milliseconds)
{
    auto timer = std::make_shared<QElapsedTimer>();
    return [timer, milliseconds] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed() >= milliseconds;
    };
}

// The top-level windows shown now, other than dialog's.
std::vector<QWidget*> OtherWindows(const CWnd& dialog)
{
    std::vector<QWidget*> others;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != dialog.Widget())
            others.push_back(window);
    return others;
}

class HelpDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The help pages' scheme counts only before the web engine starts; the application's
        // icon is what the About box shows.
        RegisterAppResources();
        EnsureApplication();
    }

    static INT_PTR Run(CDialog& dialog, Script& script)
    {
        script.Start();
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(script.Failure(), "");
        return result;
    }
};

TEST_F(HelpDialogs, AServedPageAtItsPlaceAndSizeClosesOnlyThroughButtonCancel)
{
    PageServer server;
    ObservedHelp help;
    help.m_url = server.Url();
    RECT rect {}, client {};
    bool resizable = false;
    std::vector<QWidget*> others {nullptr};
    Script script;
    script
        .WaitFor(
            [&] { return help.Shown().startsWith("http:") && help.Shows("served by the test"); }, "the page")
        .Then([&] {
            help.GetWindowRect(&rect);
            help.GetClientRect(&client);
            resizable = help.Widget()->minimumSize() != help.Widget()->maximumSize();
        })
        .WaitFor(After(500), "the page drawn")
        .Then([&] {
            others = OtherWindows(help);
            help.Click("ButtonOther");
        })
        .WaitFor(
            [&] {
                help.ReadPage();
                return help.title == "other clicked";
            },
            "the other button's click")
        .WaitFor(After(500), "time for a wrong close")
        .Then([&] {
            EXPECT_NE(ActiveDialog(), nullptr) << "a click elsewhere closed the dialog";
            help.Click("Inner");
        })
        .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog closed by ButtonCancel");
    EXPECT_EQ(Run(help, script), IDCANCEL);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    // Sizes are the window's inside, as everywhere in the dialog framework.
    EXPECT_EQ(client.right - client.left, 650);
    EXPECT_EQ(client.bottom - client.top, 750);
    EXPECT_TRUE(resizable);
    EXPECT_TRUE(others.empty()) << "the page's alert showed a box";
}

// The program's own pages, from its resources: each closes through its button, and Esc closes
// the dialog while the page has the focus.
TEST_F(HelpDialogs, TheHelpPagesAreTheProgramsOwnAndClose)
{
    struct Case {
        const wchar_t* path;
        const char* heading;
        const char* picture;
        bool byEscape;
    };
    for (const Case& page :
        {Case {kHelpIndexPath, "Tarnwick Webcam Help", "help_dialog_index_page.png", false},
            Case {kWhitePaperSetupHelpPath, "How to run White Paper Setup",
                "help_dialog_white_paper_page.png", false},
            Case {kHelpIndexPath, "Tarnwick Webcam Help", nullptr, true}}) {
        SCOPED_TRACE(page.heading);
        ObservedHelp help;
        help.m_url = CString(kHelpSite) + page.path;
        QString shown;
        Script script;
        script
            .WaitFor(
                [&] { return help.Shown().startsWith("tarnwick:") && help.Shows(page.heading); }, "the page")
            .WaitFor(After(300), "the page drawn")
            .Then([&] {
                shown = help.Shown();
                if (page.picture != nullptr) {
                    EXPECT_TRUE(WritePng(help, Picture(page.picture)));
                }
                if (page.byEscape) {
                    help.View()->setFocus();
                    PressKey(help, Qt::Key_Escape);
                } else {
                    help.Click("ButtonCancel");
                }
            })
            .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog closed");
        EXPECT_EQ(Run(help, script), IDCANCEL);
        EXPECT_EQ(shown.toStdWString(), std::wstring(kHelpSite) + page.path);
    }
}

// Resource 144 shows until the page has loaded; an address that refuses shows one line in its
// place and no box; with no address the first page stays.
TEST_F(HelpDialogs, TheFirstPageStaysUntilTheNextHasLoadedOrFailed)
{
    constexpr const char* kWait = "Please wait while the Software loads";
    {
        PageServer slowServer(true);
        ObservedHelp help;
        help.m_url = slowServer.Url();
        bool waited = false;
        Script script;
        script.WaitFor([&] { return help.Shows(kWait); }, "the first page")
            .WaitFor(After(600), "the first page drawn")
            .Then([&] {
                waited = help.Shows(kWait) && !help.Shown().startsWith("http:");
                EXPECT_TRUE(WritePng(help, Picture("help_dialog_loading.png")));
                slowServer.Release();
            })
            .WaitFor([&] { return help.Shows("served by the test"); }, "the served page")
            .Then([&] { help.EndDialog(IDCANCEL); });
        Run(help, script);
        EXPECT_TRUE(waited) << "the first page was gone before the next one had loaded";
    }

    const CString refusing = RefusingUrl();
    for (const CString& url : {CString(), refusing}) {
        ObservedHelp help;
        help.m_url = url;
        std::vector<QWidget*> others {nullptr};
        Script script;
        const QString expected = url.IsEmpty()
            ? QString(kWait)
            : QStringLiteral("The page %1 could not be loaded.").arg(QString::fromStdWString(url.Str()));
        script.WaitFor([&] { return help.Shows(expected); }, "the page's text")
            .WaitFor(After(500), "anything the browser might show")
            .Then([&] {
                help.ReadPage();
                others = OtherWindows(help);
                if (!url.IsEmpty()) {
                    EXPECT_TRUE(WritePng(help, Picture("help_dialog_unreachable.png")));
                }
                help.EndDialog(IDCANCEL);
            });
        Run(help, script);
        EXPECT_EQ(help.bodyText.trimmed(), expected);
        EXPECT_TRUE(others.empty());
    }
}

TEST_F(HelpDialogs, TheAboutBoxShowsItsTemplateAndClosesWithOk)
{
    CAboutDlg about;
    std::vector<std::string> differences {"not compared"};
    Script script;
    script.Then([&] {
        differences = CompareWithTemplate(about);
        EXPECT_TRUE(WritePng(about, Picture("about_box.png")));
        Click(about, IDOK);
    });
    EXPECT_EQ(Run(about, script), IDOK);
    EXPECT_EQ(differences, std::vector<std::string> {});
}

} // namespace
