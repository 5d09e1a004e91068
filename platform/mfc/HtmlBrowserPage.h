#pragma once
// [framework] The web page behind a CDHtmlDialog: silent on request (no script boxes, no file
// chooser, no console output), no error page of the engine's own, and a click listener in a
// script world of its own that reports the ids of the clicked element and its ancestors over
// a web channel.
#include <QObject>
#include <QWebEnginePage>

#include <functional>

class QWebChannel;
class QWebEngineProfile;

namespace mfc {

// What the listener reports to; the page's own scripts cannot see it.
class HtmlEventBridge : public QObject {
    Q_OBJECT
public:
    explicit HtmlEventBridge(std::function<void(const QString&, const QString&)> report, QObject* parent)
        : QObject(parent)
        , m_report(std::move(report))
    {
    }
    Q_INVOKABLE void elementEvent(const QString& elementId, const QString& event) { m_report(elementId, event); }

private:
    std::function<void(const QString&, const QString&)> m_report;
};

class HtmlBrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    // report(elementId, event) for every element id along a click's path, innermost first.
    HtmlBrowserPage(
        std::function<void(const QString&, const QString&)> report, QWebEngineProfile* profile, QObject* parent);

    void SetSilent(bool silent) { m_silent = silent; }

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value, QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old, const QStringList& accepted) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
        const QString& source) override;

private:
    bool m_silent = false;
};

// Turns the web engine's sandbox off when the process runs as root, where it cannot start, and
// says so once on standard error. Before the first page is made.
void PrepareWebEngine();

} // namespace mfc
