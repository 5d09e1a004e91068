#pragma once
// The help dialog: one web page in an embedded browser, at (100, 100) and 650 x 750 pixels
// whatever its template says, resizable. It shows "Please wait while the Software loads" until
// the page at m_url (empty: none) has loaded and replaces it; a click on the page's element
// "ButtonCancel", Esc and the close box close it. The browser raises no boxes of its own; a page
// that cannot load shows one line that says so.
#include "platform/mfc/CDHtmlDialog.h"

class HtmlDialog : public CDHtmlDialog {
    DECLARE_DYNCREATE(HtmlDialog)
public:
    enum { IDD = 148, IDH = 144 };

    explicit HtmlDialog(CWnd* pParent = nullptr);
    ~HtmlDialog() override;

    // The address shown; the owner sets it before DoModal.
    CString m_url;

protected:
    BOOL OnInitDialog() override;
    HRESULT OnButtonCancel(IHTMLElement* element);

    DECLARE_MESSAGE_MAP()
    DECLARE_DHTML_EVENT_MAP()
};

// The maker's help pages: the one site and the pages' paths on it. The program serves the site
// itself, from its own resources, under the site's scheme (app/res/HelpPages.h).
inline constexpr const wchar_t* kHelpSite = L"tarnwick://help";
inline constexpr const wchar_t* kHelpIndexPath = L"/TarnwickWebcam/IndexPC.htm";
inline constexpr const wchar_t* kWhitePaperSetupHelpPath = L"/TarnwickWebcam/WhitePaperAutoSetup.aspx";
