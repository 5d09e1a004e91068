/*
 * Runs a property frame as a local QDialog under exec. Each page is created by class id, then
 * given a FrameSite on the stack and the objects, and asked for its title and size; a page that
 * fails a step is released and left out. The pages that remain are activated into one tab each. OK
 * and Apply both call ApplyPages. After exec returns, every page is deactivated and lets go of its
 * objects and site before the site and the dialog go out of scope.
 */
#include "platform/mfc/PropertyFrame.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/Filters.h"
#include "platform/mfc/PropertyPage.h"
#include "platform/mfc/QtText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <atomic>
#include <vector>

namespace {

// The frame's side of its pages: a page that turns dirty enables Apply.
class FrameSite final : public IPropertyPageSite {
public:
    // With apply null, OnStatusChange does nothing.
    explicit FrameSite(QPushButton* apply) : m_apply(apply) { }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = static_cast<IPropertyPageSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The frame owns the site and outlives every page's hold on it.
    ULONG AddRef() override { return ++m_references; }
    // Only counts; nothing is deleted at zero.
    ULONG Release() override { return --m_references; }

    HRESULT OnStatusChange(DWORD flags) override
    {
        // Only the dirty flag acts: a clean or validate flag never disables Apply, which only a
        // successful apply turns off again.
        if ((flags & PROPPAGESTATUS_DIRTY) != 0 && m_apply)
            m_apply->setEnabled(true);
        return S_OK;
    }

private:
    QPushButton* m_apply;
    std::atomic<ULONG> m_references {1};
};

struct ShownPage {
    ComPtr<IPropertyPage> page;
    QString title;
    QSize size;
};

// Applies every dirty page; false when one failed.
bool ApplyPages(const std::vector<ShownPage>& pages)
{
    bool applied = true;
    for (const ShownPage& shown : pages) {
        // Pages after a failure are still applied. A page that answers S_FALSE or an error to
        // IsPageDirty is skipped.
        if (shown.page->IsPageDirty() == S_OK && FAILED(shown.page->Apply()))
            applied = false;
    }
    return applied;
}

} // namespace

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
    IUnknown** objects, ULONG pageCount, const CLSID* pages)
{
    // Null arrays are accepted when their counts are zero.
    if ((pageCount > 0 && !pages) || (objectCount > 0 && !objects))
        return E_POINTER;
    // Here an HWND is a QWidget pointer; it may be null.
    auto* ownerWidget = static_cast<QWidget*>(owner);
    QDialog frame(ownerWidget);
    // A null caption gives the title " Properties".
    frame.setWindowTitle(mfc::ToQt(caption != nullptr ? caption : L"") + QStringLiteral(" Properties"));
    auto* tabs = new QTabWidget(&frame);
    // Made without a parent; the layout below reparents it to the frame.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
    apply->setEnabled(false);
    FrameSite site(apply);

    std::vector<ShownPage> shown;
    HRESULT firstFailure = S_OK;
    for (ULONG index = 0; index < pageCount; ++index) {
        ComPtr<IPropertyPage> page;
        HRESULT hr = CoCreateInstance(pages[index], page);
        // The assignment inside the condition keeps the failing result in hr for firstFailure.
        if (SUCCEEDED(hr) && SUCCEEDED(hr = page->SetPageSite(&site))) {
            hr = page->SetObjects(objectCount, objects);
            PROPPAGEINFO info {};
            if (SUCCEEDED(hr))
                hr = page->GetPageInfo(&info);
            if (SUCCEEDED(hr)) {
                shown.push_back({page, mfc::ToQt(info.pszTitle), QSize(info.size.cx, info.size.cy)});
                CoTaskMemFree(info.pszTitle);
                continue;
            }
            // Undoes the setup in reverse order for a page that got its site but failed later.
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
        }
        // Only the first failure is kept: if page 1 fails with one error and page 2 with another,
        // the first is returned when no page is shown.
        if (SUCCEEDED(firstFailure))
            firstFailure = hr;
    }
    if (shown.empty())
        return pageCount == 0 ? S_OK : firstFailure;

    for (ShownPage& page : shown) {
        // addTab reparents the area. The minimum size keeps the tab as large as the size the page
        // reported.
        auto* area = new QWidget;
        area->setMinimumSize(page.size);
        tabs->addTab(area, page.title);
        const RECT rect {0, 0, page.size.width(), page.size.height()};
        page.page->Activate(area, &rect, TRUE);
    }
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // A failed apply keeps the frame open. The reference captures stay valid because exec runs
    // within this scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &frame, [&] {
        if (ApplyPages(shown))
            frame.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &frame, &QDialog::reject);
    // Apply stays enabled when any page failed to apply.
    QObject::connect(apply, &QPushButton::clicked, &frame, [&] {
        if (ApplyPages(shown))
            apply->setEnabled(false);
    });
    const QPoint place(static_cast<int>(x), static_cast<int>(y));
    // (x, y) is in the owner's client coordinates and is mapped to the screen; without an owner it
    // is used as screen coordinates.
    frame.move(ownerWidget ? ownerWidget->mapToGlobal(place) : place);
    frame.exec();

    for (ShownPage& page : shown) {
        page.page->Deactivate();
        page.page->SetObjects(0, nullptr);
        page.page->SetPageSite(nullptr);
    }
    // S_OK whether the frame closed by OK or by Cancel.
    return S_OK;
}

HRESULT ShowPropertyPages(HWND owner, LPCOLESTR caption, IUnknown* object)
{
    if (!object)
        return E_POINTER;
    ComPtr<ISpecifyPropertyPages> specify;
    if (FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, specify.ReceiveVoid())))
        return E_NOINTERFACE;
    CAUUID pages {0, nullptr};
    HRESULT hr = specify->GetPages(&pages);
    if (SUCCEEDED(hr))
        hr = OleCreatePropertyFrame(owner, 0, 0, caption, 1, &object, pages.cElems, pages.pElems);
    // The id array is task memory from GetPages. The frame reads it only while creating pages, so
    // it is freed after the frame closes.
    CoTaskMemFree(pages.pElems);
    return hr;
}
