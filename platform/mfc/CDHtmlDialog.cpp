#include "platform/mfc/CDHtmlDialog.h"

#include "platform/mfc/HtmlBrowserPage.h"
#include "platform/mfc/QtText.h"

#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>

namespace {

std::map<UINT, std::wstring>& HtmlResources()
{
    static std::map<UINT, std::wstring> resources;
    return resources;
}

} // namespace

namespace mfc {
void RegisterHtmlResource(UINT id, const wchar_t* html)
{
    HtmlResources()[id] = html != nullptr ? html : L"";
}
} // namespace mfc

HRESULT CDHtmlBrowser::put_Silent(VARIANT_BOOL silent)
{
    m_page.SetSilent(silent != VARIANT_FALSE);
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
    if (window == nullptr)
        return TRUE;
    mfc::PrepareWebEngine();
    m_view = new QWebEngineView(window);
    m_page = new mfc::HtmlBrowserPage(
        [this](const QString& id, const QString& event) { OnElementEvent(mfc::FromQt(id), mfc::FromQt(event)); },
        m_view);
    ApplyHostFlags();
    m_view->setPage(m_page);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_browser = std::make_unique<CDHtmlBrowser>(*m_page);
    m_pBrowserApp = m_browser.get();

    const auto resource = HtmlResources().find(m_htmlResourceId);
    m_view->setHtml(resource != HtmlResources().end() ? mfc::ToQt(resource->second.c_str()) : QString());
    return TRUE;
}

void CDHtmlDialog::SetHostFlags(DWORD flags)
{
    m_hostFlags = flags;
    ApplyHostFlags();
}

void CDHtmlDialog::ApplyHostFlags()
{
    if (m_page != nullptr)
        m_page->settings()->setAttribute(
            QWebEngineSettings::ShowScrollBars, (m_hostFlags & DOCHOSTUIFLAG_SCROLL_NO) == 0);
}

void CDHtmlDialog::Navigate(LPCTSTR url, DWORD, LPCTSTR, LPCTSTR, LPVOID, DWORD)
{
    if (m_view != nullptr && url != nullptr)
        m_view->load(QUrl(mfc::ToQt(url)));
}

QWebEngineView* CDHtmlDialog::BrowserView() const
{
    return m_view;
}

void CDHtmlDialog::OnElementEvent(const std::wstring& elementId, const std::wstring& event)
{
    for (const DHtmlEventMapEntry& entry : GetDHtmlEventMap()) {
        if (elementId == entry.elementId && event == entry.event) {
            (this->*entry.handler)(nullptr);
            return;
        }
    }
}

void CDHtmlDialog::OnDestroy()
{
    // The view and its page go with the window.
    m_pBrowserApp = nullptr;
    m_browser.reset();
    m_page = nullptr;
    m_view = nullptr;
    CDialogEx::OnDestroy();
}
