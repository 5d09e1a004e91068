/*
 * Runs a property page inside a frame. The frame's site is held between SetPageSite calls, and its
 * window is borrowed while the page is active. The server's dialog template becomes a child
 * PageWindow of that window, and the derived page's hooks run at each step. Deactivate, a failed
 * Activate and the destructor tear the window down through one routine, which also clears m_Dlg.
 * SetObjects keeps m_bObjectSet in step with OnConnect and OnDisconnect, and Apply clears m_bDirty
 * only after OnApplyChanges succeeds.
 */
#include "platform/strmbase/CBasePropertyPage.h"

#include "platform/com/ComApi.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/DialogUnits.h"

#include <QApplication>

#include <cwchar>

// The page's window: the template as a child dialog whose messages reach the page first.
class CBasePropertyPage::PageWindow : public CDialog {
public:
    PageWindow(CBasePropertyPage& page, UINT templateId)
        : CDialog(templateId)
        , m_page(page)
    {
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A nonzero answer from the page ends the message here with 1; zero lets the dialog handle
        // it.
        if (m_page.OnReceiveMessage(GetSafeHwnd(), message, wParam, lParam) != 0)
            return 1;
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    CBasePropertyPage& m_page;
};

CBasePropertyPage::CBasePropertyPage(LPCWSTR name, IUnknown* outer, int dialogId, int titleId)
    : CUnknown(name, outer)
    , m_DialogId(dialogId)
    , m_TitleId(titleId)
{
}

CBasePropertyPage::~CBasePropertyPage()
{
    // Covers a page that is released while still active.
    DestroyWindow();
    if (m_pPageSite)
        m_pPageSite->Release();
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPropertyPage)
        return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBasePropertyPage::SetPageSite(IPropertyPageSite* site)
{
    // A site is set once and cleared once: a second set without a clear, or a clear without a set,
    // is E_UNEXPECTED.
    if (site) {
        if (m_pPageSite)
            return E_UNEXPECTED;
        m_pPageSite = site;
        m_pPageSite->AddRef();
    } else {
        if (!m_pPageSite)
            return E_UNEXPECTED;
        m_pPageSite->Release();
        m_pPageSite = nullptr;
    }
    return S_OK;
}

HRESULT CBasePropertyPage::Activate(HWND parent, const RECT* rect, BOOL)
{
    if (!rect)
        return E_POINTER;
    // One window at a time: a second Activate before Deactivate is refused.
    if (m_window)
        return E_UNEXPECTED;
    if (!parent || !qApp)
        return E_FAIL;
    // The frame's window is borrowed for the page's lifetime as a window; it stays the frame's.
    m_frameWindow = std::make_unique<CWnd>();
    // The HWND is taken as the frame's QWidget.
    m_frameWindow->Attach(static_cast<QWidget*>(parent), 0, nullptr);
    m_window = std::make_unique<PageWindow>(*this, static_cast<UINT>(m_DialogId));
    if (!m_window->Create(static_cast<UINT>(m_DialogId), m_frameWindow.get())) {
        // Drops the half-built window and detaches the frame's window.
        DestroyWindow();
        return E_FAIL;
    }
    // m_Dlg is published only once Create succeeded.
    m_Dlg = m_window.get();
    m_window->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // OnActivate's result is ignored; the page stays active.
    OnActivate();
    return S_OK;
}

HRESULT CBasePropertyPage::Deactivate()
{
    if (!m_window)
        return E_UNEXPECTED;
    // The window is destroyed even when OnDeactivate fails, and that failure is still returned.
    const HRESULT hr = OnDeactivate();
    DestroyWindow();
    return hr;
}

void CBasePropertyPage::DestroyWindow()
{
    // The page's window goes before the frame's window is detached, since it was created as its
    // child.
    m_Dlg = nullptr;
    if (m_window)
        m_window->DestroyWindow();
    m_window.reset();
    // Detached rather than destroyed, so the frame's window stays the frame's.
    if (m_frameWindow)
        m_frameWindow->Detach();
    m_frameWindow.reset();
}

HRESULT CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_POINTER;
    const mfc::DialogTemplate* dialog = mfc::FindDialogTemplate(static_cast<UINT>(m_DialogId));
    const wchar_t* title = mfc::FindString(static_cast<UINT>(m_TitleId));
    if (!dialog || !title || !qApp)
        return E_FAIL;
    // One extra character for the terminator: a 7-character title takes 8 wchar_t.
    const size_t bytes = (std::wcslen(title) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!copy)
        return E_OUTOFMEMORY;
    // The copy includes the terminator; the frame owns pszTitle and frees it with CoTaskMemFree.
    std::wmemcpy(copy, title, bytes / sizeof(wchar_t));
    // The template's cx and cy are in dialog units, converted to pixels with the template's own
    // font.
    const QSize size = mfc::DialogUnitsToPixels(mfc::MakeDialogFont(dialog->fontFace, dialog->pointSize), 0, 0,
        dialog->cx, dialog->cy).size();
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = copy;
    info->size = {size.width(), size.height()};
    return S_OK;
}

HRESULT CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count == 1) {
        if (!objects || !objects[0])
            return E_POINTER;
        // Any earlier object is disconnected first, and m_bObjectSet stays FALSE if OnConnect
        // fails, so OnDisconnect is never called for a refused object.
        if (m_bObjectSet)
            OnDisconnect();
        m_bObjectSet = FALSE;
        const HRESULT hr = OnConnect(objects[0]);
        if (FAILED(hr))
            return hr;
        m_bObjectSet = TRUE;
        return S_OK;
    }
    if (count == 0) {
        if (m_bObjectSet)
            OnDisconnect();
        m_bObjectSet = FALSE;
        return S_OK;
    }
    // More than one object is refused.
    return E_UNEXPECTED;
}

HRESULT CBasePropertyPage::Show(UINT command)
{
    if (!m_window)
        return E_UNEXPECTED;
    m_window->ShowWindow(static_cast<int>(command));
    return S_OK;
}

HRESULT CBasePropertyPage::Move(const RECT* rect)
{
    if (!rect)
        return E_POINTER;
    if (!m_window)
        return E_UNEXPECTED;
    m_window->MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return S_OK;
}

HRESULT CBasePropertyPage::IsPageDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CBasePropertyPage::Apply()
{
    // A clean page applies nothing, and OnApplyChanges is not called.
    if (!m_bDirty)
        return S_OK;
    const HRESULT hr = OnApplyChanges();
    if (SUCCEEDED(hr))
        m_bDirty = FALSE;
    return hr;
}

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND, UINT, WPARAM, LPARAM)
{
    // By default the page takes no message.
    return 0;
}
