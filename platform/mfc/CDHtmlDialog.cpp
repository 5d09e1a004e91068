/*
 * Hosts a web browser in the client area of a CDialogEx. OnInitDialog creates a memory profile, a
 * view that fills the window, an Esc shortcut and the browser object, then shows a first page
 * filled with the registered HTML text. Every page comes from MakePage, which routes element
 * events to OnElementEvent and applies the current m_hostFlags and m_silent; ApplySettingsToPages
 * pushes those two fields to the shown and loading pages whenever they change. Navigate builds a
 * second page, and ShowPage swaps it in only once it has loaded. OnDestroy drops the browser
 * object, view and profile in that order before the base class handles WM_DESTROY.
 */
#include "platform/mfc/CDHtmlDialog.h"

#include "platform/mfc/HtmlBrowserPage.h"
#include "platform/mfc/HtmlResourceScheme.h"
#include "platform/mfc/QtText.h"

#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>

namespace {

// A function-local static, so the map already exists when registrations run during start-up,
// whatever the order of static initialization.
std::map<UINT, std::wstring>& HtmlResources()
{
    static std::map<UINT, std::wstring> resources;
    return resources;
}

// The URL is HTML-escaped, so it shows as text and cannot add markup to the page.
QString LoadFailurePage(const QUrl& url)
{
    return QStringLiteral("<html><body>The page %1 could not be loaded.</body></html>")
        .arg(url.toDisplayString().toHtmlEscaped());
}

} // namespace

namespace mfc {
void RegisterHtmlResource(UINT id, const wchar_t* html)
{
    // A null html registers an empty page; registering the same id again overwrites the old text.
    HtmlResources()[id] = html != nullptr ? html : L"";
}
} // namespace mfc

HRESULT CDHtmlBrowser::put_Silent(VARIANT_BOOL silent)
{
    // Any nonzero value counts as silent, not only VARIANT_TRUE.
    m_dialog.SetSilent(silent != VARIANT_FALSE);
    return S_OK;
}

IMPLEMENT_DYNAMIC(CDHtmlDialog, CDialogEx)

BEGIN_MESSAGE_MAP(CDHtmlDialog, CDialogEx)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDHtmlDialog::CDHtmlDialog(UINT templateId, UINT htmlResourceId, CWnd* pParent)
    : CDialogEx(templateId, pParent)
    , m_htmlResourceId(htmlResourceId)
{
}

CDHtmlDialog::~CDHtmlDialog() = default;

BOOL CDHtmlDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    QWidget* window = Widget();
    // Without a window there is nothing to hold the browser, and m_pBrowserApp stays null.
    if (window == nullptr)
        return TRUE;
    mfc::PrepareWebEngine();
    // Kept in memory, and deleted with the window after its pages: what the engine lets go of.
    m_profile = new QWebEngineProfile();
    // The pages are installed on the profile before any page exists, and the profile must exist
    // before MakePage runs.
    mfc::InstallHtmlPages(*m_profile);
    m_view = new QWebEngineView(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The page takes keys before the window does, and keeps Esc to itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    // Esc goes through WM_COMMAND with IDCANCEL, as the Cancel button does, so a message map entry
    // or OnCancel decides what happens.
    QObject::connect(escape, &QShortcut::activated, window, [this] {
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), static_cast<WORD>(BN_CLICKED)), 0);
    });
    m_browser = std::make_unique<CDHtmlBrowser>(*this);
    // A non-owning alias; m_browser owns the object.
    m_pBrowserApp = m_browser.get();

    // The first page is shown at once rather than through Navigate, so it replaces nothing. An id
    // with no registered HTML gives an empty page.
    ShowPage(MakePage());
    const auto resource = HtmlResources().find(m_htmlResourceId);
    m_page->setHtml(resource != HtmlResources().end() ? mfc::ToQt(resource->second.c_str()) : QString());
    return TRUE;
}

mfc::HtmlBrowserPage* CDHtmlDialog::MakePage()
{
    auto report = [this](const QString& id, const QString& event) {
        OnElementEvent(mfc::FromQt(id), mfc::FromQt(event));
    };
    auto* page = new mfc::HtmlBrowserPage(report, m_profile, m_view);
    // Settings are applied at creation, so a page made after SetHostFlags or SetSilent starts with
    // them.
    ApplyPageSettings(*page);
    QObject::connect(
        page, &QWebEnginePage::loadingChanged, page, [page](const QWebEngineLoadingInfo& loading) {
            // The failed page replaces its own content with the failure line, and that content
            // then finishes loading like any other.
            if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                page->setHtml(LoadFailurePage(loading.url()));
        });
    return page;
}

void CDHtmlDialog::ShowPage(mfc::HtmlBrowserPage* page)
{
    mfc::HtmlBrowserPage* shown = m_page;
    m_page = page;
    // The old page is scheduled for deletion only after the view has been given the new one. shown
    // is null on the first call.
    m_view->setPage(page);
    if (shown != nullptr)
        shown->deleteLater();
}

void CDHtmlDialog::SetHostFlags(DWORD flags)
{
    m_hostFlags = flags;
    ApplySettingsToPages();
}

void CDHtmlDialog::SetSilent(bool silent)
{
    m_silent = silent;
    ApplySettingsToPages();
}

void CDHtmlDialog::ApplySettingsToPages() const
{
    // Either pointer may be null: there is no loading page between navigations.
    for (mfc::HtmlBrowserPage* page : {m_page, m_nextPage})
        if (page != nullptr)
            ApplyPageSettings(*page);
}

void CDHtmlDialog::ApplyPageSettings(mfc::HtmlBrowserPage& page) const
{
    // Scroll bars show unless the SCROLL_NO bit is set. The default flags include it; flags of
    // DOCHOSTUIFLAG_NO3DBORDER alone give 0x4 & 0x8 = 0, so the bars show.
    page.settings()->setAttribute(
        QWebEngineSettings::ShowScrollBars, (m_hostFlags & DOCHOSTUIFLAG_SCROLL_NO) == 0);
    page.SetSilent(m_silent);
}

void CDHtmlDialog::Navigate(LPCTSTR url, DWORD, LPCTSTR, LPCTSTR, LPVOID, DWORD)
{
    if (m_view == nullptr || url == nullptr)
        return;
    // Only one page loads at a time: a newer Navigate deletes the pending page before it can be
    // shown.
    delete m_nextPage;
    m_nextPage = MakePage();
    mfc::HtmlBrowserPage* next = m_nextPage;
    // A failed load finishes again with the line that says so.
    QObject::connect(next, &QWebEnginePage::loadFinished, next, [this, next](bool ok) {
        if (ok && next == m_nextPage) {
            // The pointer is cleared before ShowPage, so the next Navigate does not delete the
            // page now shown, and ApplySettingsToPages does not visit it twice.
            m_nextPage = nullptr;
            ShowPage(next);
        }
    });
    next->load(QUrl(mfc::ToQt(url)));
}

QWebEngineView* CDHtmlDialog::BrowserView() const
{
    return m_view;
}

void CDHtmlDialog::OnElementEvent(const std::wstring& elementId, const std::wstring& event)
{
    // The first row that matches wins, and duplicate rows after it never run. Handlers receive a
    // null element, and an event with no row is ignored.
    for (const DHtmlEventMapEntry& entry : GetDHtmlEventMap()) {
        if (elementId == entry.elementId && event == entry.event) {
            (this->*entry.handler)(nullptr);
            return;
        }
    }
}

void CDHtmlDialog::OnDestroy()
{
    // The pages go with the view, before the profile they belong to.
    m_pBrowserApp = nullptr;
    m_browser.reset();
    // With both pointers null, a later ApplySettingsToPages has no page to touch.
    m_page = nullptr;
    m_nextPage = nullptr;
    delete std::exchange(m_view, nullptr);
    delete std::exchange(m_profile, nullptr);
    CDialogEx::OnDestroy();
}
