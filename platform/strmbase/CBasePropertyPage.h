#pragma once
// The base of a filter's property page: IPropertyPage over a dialog template of the server's
// own, shown as a child window of the frame's. A page overrides the hooks: OnConnect when the
// frame hands it the object to edit, OnActivate once its window holds the template's controls,
// OnReceiveMessage for the window's messages (a control's WM_COMMAND), OnApplyChanges when the
// frame applies a dirty page, OnDeactivate before the window goes, OnDisconnect at the end.
// Kept in a library of its own (it brings the dialog framework and Qt), linked only by servers
// that have pages. User-interface thread only.
#include "platform/mfc/PropertyPage.h"
#include "platform/strmbase/CUnknown.h"

#include <memory>

class CDialog;
class CWnd;

class CBasePropertyPage : public IPropertyPage, public CUnknown {
public:
    // dialogId and titleId name the server's registered template and string.
    CBasePropertyPage(LPCWSTR name, IUnknown* outer, int dialogId, int titleId);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
    HRESULT Deactivate() override;
    // The title string and the template's size in pixels; E_FAIL without either.
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    // One object connects it (OnConnect's failure refuses it), none disconnects it.
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(UINT command) override;
    HRESULT Move(const RECT* rect) override;
    HRESULT IsPageDirty() override;
    // OnApplyChanges when the page is dirty; clean again once it succeeded.
    HRESULT Apply() override;

    virtual HRESULT OnConnect(IUnknown*) { return S_OK; }
    virtual HRESULT OnDisconnect() { return S_OK; }
    virtual HRESULT OnActivate() { return S_OK; }
    virtual HRESULT OnDeactivate() { return S_OK; }
    virtual HRESULT OnApplyChanges() { return S_OK; }
    // A message of the page's window; nonzero when the page took it, so the dialog's own
    // handling is skipped.
    virtual INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The page's window while active, null otherwise.
    CDialog* m_Dlg = nullptr;
    BOOL m_bDirty = FALSE;
    IPropertyPageSite* m_pPageSite = nullptr;
    BOOL m_bObjectSet = FALSE;

private:
    class PageWindow;

    void DestroyWindow();

    int m_DialogId;
    int m_TitleId;
    std::unique_ptr<CWnd> m_frameWindow;
    std::unique_ptr<PageWindow> m_window;
};
