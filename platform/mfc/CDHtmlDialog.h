#pragma once
// A dialog whose client area is a web browser (Qt WebEngine): it shows the dialog's HTML
// resource first, goes wherever Navigate sends it, and binds clicks on the shown page's
// elements to member functions through a DHTML event map:
//
//   class HelpDialog : public CDHtmlDialog {
//       ...
//       HRESULT OnButtonCancel(IHTMLElement* element);
//       DECLARE_DHTML_EVENT_MAP()
//   };
//   BEGIN_DHTML_EVENT_MAP(HelpDialog)
//   DHTML_EVENT_ONCLICK(L"ButtonCancel", OnButtonCancel)
//   END_DHTML_EVENT_MAP()
//
// A click on an element (or inside it) whose id a row names calls that row's handler. The
// page's own scripts cannot reach the dialog: the click listener runs in a script world of its
// own. As a browser does, the shown page stays until the next one has loaded; a page that
// cannot load shows one line that says so. Esc closes the dialog wherever the focus is. The
// browser keeps its data in memory, in a profile of the dialog's own that goes with the window.
// The web engine's sandbox stays on, except for a process running as root, where it cannot
// start (said once on standard error). User-interface thread only.
#include "platform/mfc/CDialog.h"

#include <span>

class QWebEngineProfile;
class QWebEngineView;

namespace mfc {
class HtmlBrowserPage;
}

// The element an event came from; handlers here do not look into it.
struct IHTMLElement;

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Host flags: no border around the page; no scroll bars.
inline constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x00000004;
inline constexpr DWORD DOCHOSTUIFLAG_SCROLL_NO = 0x00000008;

class CDHtmlDialog;

struct DHtmlEventMapEntry {
    const wchar_t* elementId;
    const wchar_t* event; // L"onclick"
    HRESULT (CDHtmlDialog::*handler)(IHTMLElement* element);
};

// The browser as the dialog's code talks to it.
class CDHtmlBrowser {
public:
    explicit CDHtmlBrowser(CDHtmlDialog& dialog)
        : m_dialog(dialog)
    {
    }
    // VARIANT_TRUE: the browser raises no boxes of its own (script alerts, prompts, file
    // choosers) and says nothing of the page's script errors.
    HRESULT put_Silent(VARIANT_BOOL silent);

private:
    CDHtmlDialog& m_dialog;
};

class CDHtmlDialog : public CDialogEx {
    DECLARE_DYNAMIC(CDHtmlDialog)
public:
    // htmlResourceId names a page registered with RegisterHtmlResource.
    CDHtmlDialog(UINT templateId, UINT htmlResourceId, CWnd* pParent = nullptr);
    ~CDHtmlDialog() override;

    // Creates the browser over the whole client area with the host flags, and loads the HTML
    // resource.
    BOOL OnInitDialog() override;
    // Loads url in the browser; the other arguments are taken for the platform's sake and must
    // be empty. Nothing before OnInitDialog.
    void Navigate(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrameName = nullptr, LPCTSTR headers = nullptr,
        LPVOID postedData = nullptr, DWORD postedDataLength = 0);
    // For the pages loaded from then on. The default: no border, no scroll bars.
    void SetHostFlags(DWORD flags);

    // [framework] The element with id elementId received event: the map's handlers run.
    void OnElementEvent(const std::wstring& elementId, const std::wstring& event);
    // [framework] The browser's view while the dialog's window exists, else null; its page is
    // the one shown.
    QWebEngineView* BrowserView() const;

protected:
    virtual std::span<const DHtmlEventMapEntry> GetDHtmlEventMap() const { return {}; }

    // Null before OnInitDialog and after the window is gone.
    CDHtmlBrowser* m_pBrowserApp = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDHtmlBrowser;

    void OnDestroy();
    mfc::HtmlBrowserPage* MakePage();
    void ShowPage(mfc::HtmlBrowserPage* page);
    void ApplyPageSettings(mfc::HtmlBrowserPage& page) const;
    // To the page shown and the one loading.
    void ApplySettingsToPages() const;
    void SetSilent(bool silent);

    UINT m_htmlResourceId;
    DWORD m_hostFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    bool m_silent = false;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    // The page shown, and the one loading to take its place (null when none).
    mfc::HtmlBrowserPage* m_page = nullptr;
    mfc::HtmlBrowserPage* m_nextPage = nullptr;
    std::unique_ptr<CDHtmlBrowser> m_browser;
};

namespace mfc {
// Adds an HTML resource (the page's text); a later registration of the id replaces it.
void RegisterHtmlResource(UINT id, const wchar_t* html);
} // namespace mfc

#define DECLARE_DHTML_EVENT_MAP()                                                              \
protected:                                                                                     \
    std::span<const DHtmlEventMapEntry> GetDHtmlEventMap() const override;

#define BEGIN_DHTML_EVENT_MAP(theClass)                                                        \
    std::span<const DHtmlEventMapEntry> theClass::GetDHtmlEventMap() const                     \
    {                                                                                          \
        using ThisDHtmlClass = theClass;                                                       \
        static const DHtmlEventMapEntry entries[] = {
#define DHTML_EVENT_ONCLICK(elementId, memberFxn)                                              \
    {elementId, L"onclick",                                                                    \
        static_cast<HRESULT (CDHtmlDialog::*)(IHTMLElement*)>(&ThisDHtmlClass::memberFxn)},
#define END_DHTML_EVENT_MAP()                                                                  \
    };                                                                                         \
    return entries;                                                                            \
    }
