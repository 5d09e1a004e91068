/*
 * Builds the web page of an HTML dialog. A QWebChannel carries one bridge object, and a
 * document-ready script loads the channel's JavaScript client and then a capture-phase click
 * listener, both in the application script world. A click thus goes from the listener through the
 * channel to HtmlEventBridge::elementEvent and on to the report callback. The overrides for script
 * boxes, the file chooser and console messages pass to QWebEnginePage unless silent mode is set.
 * PrepareWebEngine does its root check once per process.
 */
#include "platform/mfc/HtmlBrowserPage.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <cstdio>
#include <unistd.h>

namespace mfc {

namespace {

// Listens in the capture phase, so a page that stops a click's propagation still reports it.
constexpr const char* kClickListener = R"(
new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.bridge;
    document.addEventListener('click', function (event) {
        for (var node = event.target; node; node = node.parentElement) {
            if (node.id)
                bridge.elementEvent(node.id, 'onclick');
        }
    }, true);
});
)";

QString WebChannelScript()
{
    // The client library Qt ships as a resource; when it cannot be read, the result is empty and
    // the injected script has no QWebChannel, so no clicks are reported.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void PrepareWebEngine()
{
    // A function-local static is initialised once, so the variable is set and the message printed
    // only on the first call.
    static const bool prepared = [] {
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            std::fputs("Running as root: the help pages are shown without the web engine's sandbox, which "
                       "cannot start for root.\n",
                stderr);
        }
        return true;
    }();
    (void)prepared;
}

HtmlBrowserPage::HtmlBrowserPage(
    std::function<void(const QString&, const QString&)> report, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    auto* channel = new QWebChannel(this);
    // The name must match channel.objects.bridge in the listener. The bridge is a child of the
    // channel and the channel of the page, so both are destroyed with the page.
    channel->registerObject(QStringLiteral("bridge"), new HtmlEventBridge(std::move(report), channel));
    // The same world as the listener below, so qt.webChannelTransport exists where the listener
    // runs.
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript listener;
    listener.setName(QStringLiteral("dhtml-events"));
    listener.setWorldId(QWebEngineScript::ApplicationWorld);
    // At DocumentReady the document exists for addEventListener. Only the main frame gets the
    // script, so clicks inside frames are not reported.
    listener.setInjectionPoint(QWebEngineScript::DocumentReady);
    listener.setRunsOnSubFrames(false);
    // The client library comes first so that QWebChannel is defined when the listener code runs.
    listener.setSourceCode(WebChannelScript() + QString::fromUtf8(kClickListener));
    scripts().insert(listener);
}

void HtmlBrowserPage::javaScriptAlert(const QUrl& origin, const QString& message)
{
    if (!m_silent)
        QWebEnginePage::javaScriptAlert(origin, message);
}

bool HtmlBrowserPage::javaScriptConfirm(const QUrl& origin, const QString& message)
{
    // While silent, a confirm answers false as if cancelled, a prompt answers false with result
    // untouched, and the file chooser returns no files.
    return !m_silent && QWebEnginePage::javaScriptConfirm(origin, message);
}

bool HtmlBrowserPage::javaScriptPrompt(
    const QUrl& origin, const QString& message, const QString& value, QString* result)
{
    return !m_silent && QWebEnginePage::javaScriptPrompt(origin, message, value, result);
}

QStringList HtmlBrowserPage::chooseFiles(FileSelectionMode mode, const QStringList& old, const QStringList& accepted)
{
    return m_silent ? QStringList() : QWebEnginePage::chooseFiles(mode, old, accepted);
}

void HtmlBrowserPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source)
{
    if (!m_silent)
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

} // namespace mfc
