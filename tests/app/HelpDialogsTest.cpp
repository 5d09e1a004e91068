// The help dialog against pages served by the test on 127.0.0.1 (its place and size, the first
// page, clicks on the page's elements, silence, an unreachable address) and the About box.
#include "app/CAboutDlg.h"
#include "app/HtmlDialog.h"
#include "app/res/Resource.h"
#include "platform/mfc/AfxTestDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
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

// Answers every request on 127.0.0.1 with the served page.
class PageServer {
public:
    PageServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body(kServedPage);
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    CString Url() const { return CString(L"http://127.0.0.1:" + std::to_wstring(m_server.serverPort()) + L"/TarnwickWebcam/IndexPC.htm"); }

private:
    QTcpServer m_server;
};

// The help dialog with the loads its browser finished.
class ObservedHelp : public HtmlDialog {
public:
    struct Load {
        QString url;
        bool ok;
    };
    std::vector<Load> loads;
    QString title;
    QString bodyText;

    QWebEngineView* View() const { return BrowserView(); }
    // Reads the page's title and text into title and bodyText.
    void ReadPage()
    {
        View()->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
            [this](const QVariant& text) {
                // Answers still pending when the page goes come back empty.
                if (text.isValid())
                    bodyText = text.toString();
            });
        title = View()->title();
    }
    void Click(const char* id)
    {
        View()->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = HtmlDialog::OnInitDialog();
        QObject::connect(View(), &QWebEngineView::loadFinished, View(),
            [this](bool ok) { loads.push_back({View()->url().toString(), ok}); });
        return result;
    }
};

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
        EnsureApplication();
        // The application's icon, which the About box shows.
        RegisterAppResources();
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
        .WaitFor([&] { return !help.loads.empty() && help.loads.back().url.startsWith("http:"); }, "the served page")
        .Then([&] {
            help.GetWindowRect(&rect);
            help.GetClientRect(&client);
            resizable = help.Widget()->minimumSize() != help.Widget()->maximumSize();
        })
        .WaitFor(After(800), "the page drawn")
        .Then([&] {
            others = OtherWindows(help);
            EXPECT_TRUE(WritePng(help, "pictures/help_dialog_served_page.png"));
            help.Click("ButtonOther");
        })
        .WaitFor([&] { help.ReadPage(); return help.title == "other clicked"; }, "the other button's click")
        .WaitFor(After(500), "time for a wrong close")
        .Then([&] {
            EXPECT_NE(ActiveDialog(), nullptr) << "a click elsewhere closed the dialog";
            help.Click("Inner");
        })
        .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog closed by ButtonCancel");
    EXPECT_EQ(Run(help, script), IDCANCEL);
    EXPECT_EQ(help.loads.back().ok, true);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    // Sizes are the window's inside, as everywhere in the dialog framework.
    EXPECT_EQ(client.right - client.left, 650);
    EXPECT_EQ(client.bottom - client.top, 750);
    EXPECT_TRUE(resizable);
    EXPECT_TRUE(others.empty()) << "the page's alert showed a box";
}

TEST_F(HelpDialogs, WithoutAnAddressTheFirstPageStaysAndAnUnreachableOneShowsNoBox)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::wstring unreachable = L"http://127.0.0.1:" + std::to_wstring(closed.serverPort()) + L"/help";
    closed.close();

    for (const std::wstring& url : {std::wstring(), unreachable}) {
        ObservedHelp help;
        help.m_url = url.c_str();
        std::vector<QWidget*> others {nullptr};
        Script script;
        script.WaitFor([&] { return !help.loads.empty() && (url.empty() || !help.loads.back().ok); }, "the loads")
            .WaitFor(After(300), "anything the browser might show")
            .WaitFor([&] { help.ReadPage(); return !help.bodyText.isEmpty() || !url.empty(); }, "the page's text")
            .Then([&] {
                others = OtherWindows(help);
                help.EndDialog(IDCANCEL);
            });
        Run(help, script);
        ASSERT_FALSE(help.loads.empty());
        if (url.empty()) {
            EXPECT_EQ(help.loads.size(), 1u) << "navigated somewhere";
            EXPECT_TRUE(help.loads.front().ok);
            EXPECT_EQ(help.bodyText.trimmed().toStdString(), "Please wait while the Software loads");
        } else {
            EXPECT_FALSE(help.loads.back().ok);
        }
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
        EXPECT_TRUE(WritePng(about, "pictures/about_box.png"));
        Click(about, IDOK);
    });
    EXPECT_EQ(Run(about, script), IDOK);
    EXPECT_EQ(differences, std::vector<std::string> {});
}

} // namespace
