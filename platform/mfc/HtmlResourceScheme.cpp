/*
 * Keeps a process-wide table of HTML pages keyed by URL path and serves them to QtWebEngine under
 * one custom scheme. ServeHtmlPages declares the scheme, RegisterHtmlPage fills the table, and
 * InstallHtmlPages attaches a PageServer to a profile. For each request, the PageServer looks up
 * the path and replies with the stored UTF-8 bytes.
 */
#include "platform/mfc/HtmlResourceScheme.h"

#include "platform/mfc/QtText.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <string>

namespace mfc {

namespace {

std::map<std::wstring, QByteArray>& Pages()
{
    // Keys are the wide paths exactly as registered, with no case folding.
    static std::map<std::wstring, QByteArray> pages;
    return pages;
}

QByteArray& SchemeName()
{
    static QByteArray scheme;
    return scheme;
}

class PageServer final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const auto page = Pages().find(FromQt(job->requestUrl().path()));
        if (job->requestMethod() != "GET" || page == Pages().end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job owns the buffer and reads it after this returns.
        auto* body = new QBuffer(job);
        body->setData(page->second);
        job->reply("text/html;charset=utf-8", body);
    }
};

} // namespace

void ServeHtmlPages(const char* name)
{
    // An empty name means nothing has been declared yet; after the first call, a later call with
    // any name returns here.
    if (!SchemeName().isEmpty())
        return;
    SchemeName() = name;
    QWebEngineUrlScheme scheme(SchemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the pages count as a secure context; local, so no web page can load them.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void RegisterHtmlPage(const wchar_t* path, const wchar_t* html)
{
    Pages()[path] = ToQt(html).toUtf8();
}

void InstallHtmlPages(QWebEngineProfile& profile)
{
    // Does nothing before ServeHtmlPages. The handler is a child of profile and lives as long as
    // it.
    if (!SchemeName().isEmpty())
        profile.installUrlSchemeHandler(SchemeName(), new PageServer(&profile));
}

} // namespace mfc
