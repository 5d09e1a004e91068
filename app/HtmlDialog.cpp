/*
 * Implements the help dialog. The constructor registers its resources, OnInitDialog places the
 * window and navigates to m_url, and a click on the page's ButtonCancel takes the same path as
 * Esc.
 */
#include "app/HtmlDialog.h"

#include "app/HelpAndAboutResources.h"

IMPLEMENT_DYNCREATE(HtmlDialog, CDHtmlDialog)

BEGIN_MESSAGE_MAP(HtmlDialog, CDHtmlDialog)
END_MESSAGE_MAP()

BEGIN_DHTML_EVENT_MAP(HtmlDialog)
DHTML_EVENT_ONCLICK(L"ButtonCancel", OnButtonCancel)
END_DHTML_EVENT_MAP()

HtmlDialog::HtmlDialog(CWnd* pParent)
    : CDHtmlDialog(IDD, IDH, pParent)
{
    // Registered in the constructor, so template IDD and resource IDH exist before the dialog is
    // created from them.
    RegisterHelpAndAboutResources();
}

HtmlDialog::~HtmlDialog() = default;

BOOL HtmlDialog::OnInitDialog()
{
    CDHtmlDialog::OnInitDialog();
    // Scroll bars for the pages: the border flag alone, without the library's "no scrolling".
    SetHostFlags(DOCHOSTUIFLAG_NO3DBORDER);
    SetWindowPos(&CWnd::wndTop, 100, 100, 650, 750, SWP_SHOWWINDOW);
    // With an empty m_url, no navigation happens and the loading page stays.
    if (!m_url.IsEmpty())
        Navigate(m_url);
    if (m_pBrowserApp)
        m_pBrowserApp->put_Silent(VARIANT_TRUE);
    return TRUE;
}

HRESULT HtmlDialog::OnButtonCancel(IHTMLElement*)
{
    // OnCancel closes the dialog exactly as Esc does.
    OnCancel();
    return S_OK;
}
