/*
 * Implements the control classes on top of the Qt widgets that ControlWidgets.cpp builds. Each
 * method finds its widget through As, which casts the bound window's widget to the expected Qt
 * type. As gives null when no widget is bound or when the widget is of another type. Every method
 * checks for that null first and then answers CB_ERR, 0 or nothing. Slider ranges and pages go
 * through SliderWidget so that its derived page stays right.
 */
#include "platform/mfc/Controls.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/QtText.h"
#include "platform/mfc/WindowIcons.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

namespace {

template <class W> W* As(const CWnd& window)
{
    // qobject_cast gives null for a null widget as well as for a widget of another type.
    return qobject_cast<W*>(window.Widget());
}

} // namespace

int CButton::GetCheck() const
{
    const auto* button = As<QAbstractButton>(*this);
    // A widget that cannot be checked, or no widget at all, counts as unchecked.
    return button != nullptr && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    auto* button = As<QAbstractButton>(*this);
    // Push buttons are skipped even when checkable, and any value other than BST_CHECKED unchecks.
    // setChecked does not run a radio button's uncheckGroup, so the other buttons of its group
    // keep their state.
    if (button != nullptr && button->isCheckable() && qobject_cast<QPushButton*>(button) == nullptr)
        button->setChecked(check == BST_CHECKED);
}

int CComboBox::AddString(LPCTSTR text)
{
    // -1 appends: with three items, the new one gets index 3.
    return InsertString(-1, text);
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    auto* combo = As<QComboBox>(*this);
    // An index equal to the count is allowed and appends, as does any negative index; any larger
    // index fails.
    if (combo == nullptr || index > combo->count())
        return CB_ERR;
    const int at = index < 0 ? combo->count() : index;
    // The selection is read before the insert so that an empty selection can be restored after it.
    const int selected = combo->currentIndex();
    combo->insertItem(at, mfc::ToQt(text));
    // Qt selects the first item added to an empty box; the list leaves the selection alone.
    if (selected < 0)
        combo->setCurrentIndex(-1);
    return at;
}

int CComboBox::DeleteString(UINT index)
{
    auto* combo = As<QComboBox>(*this);
    if (combo == nullptr || index >= static_cast<UINT>(combo->count()))
        return CB_ERR;
    combo->removeItem(static_cast<int>(index));
    // The answer is the count after removal: deleting one of four items gives 3.
    return combo->count();
}

void CComboBox::ResetContent()
{
    if (auto* combo = As<QComboBox>(*this))
        combo->clear();
}

int CComboBox::GetCount() const
{
    const auto* combo = As<QComboBox>(*this);
    return combo != nullptr ? combo->count() : 0;
}

int CComboBox::GetCurSel() const
{
    const auto* combo = As<QComboBox>(*this);
    // Qt's -1 for no selection is mapped to CB_ERR.
    return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    auto* combo = As<QComboBox>(*this);
    if (combo == nullptr)
        return CB_ERR;
    if (index < 0 || index >= combo->count()) {
        // setCurrentIndex does not emit activated, so neither branch sends CBN_SELCHANGE.
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    const auto* combo = As<QComboBox>(*this);
    // An out-of-range index, or no widget, gives an empty string rather than an error.
    text = combo != nullptr && index >= 0 && index < combo->count() ? CString(mfc::FromQt(combo->itemText(index))) : CString();
}

int CComboBox::GetLBTextLen(int index) const
{
    const auto* combo = As<QComboBox>(*this);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return CB_ERR;
    // The length is counted after conversion to the platform's text, so it matches what GetLBText
    // returns.
    return static_cast<int>(mfc::FromQt(combo->itemText(index)).size());
}

int CComboBox::FindStringExact(int start, LPCTSTR text) const
{
    const auto* combo = As<QComboBox>(*this);
    if (combo == nullptr || combo->count() == 0)
        return CB_ERR;
    const int count = combo->count();
    const QString wanted = mfc::ToQt(text);
    // The search starts after start and wraps, so the item at start is compared last: with four
    // items and start 2, the order is 3, 0, 1, 2. A start of -1, or one past the end, checks from
    // index 0.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        // Whole texts are compared without regard to case, so a prefix does not match.
        if (combo->itemText(index).compare(wanted, Qt::CaseInsensitive) == 0)
            return index;
    }
    return CB_ERR;
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    auto* combo = As<QComboBox>(*this);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return CB_ERR;
    // The value is kept as an unsigned 64-bit QVariant so that a pointer stored through
    // SetItemDataPtr comes back whole.
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    const auto* combo = As<QComboBox>(*this);
    if (combo == nullptr || index < 0 || index >= combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    // An item never given data holds an empty QVariant, which reads as 0.
    return static_cast<DWORD_PTR>(combo->itemData(index).toULongLong());
}

void CEdit::SetSel(int start, int end)
{
    auto* edit = As<QLineEdit>(*this);
    if (edit == nullptr)
        return;
    // A negative start removes the selection and ignores end.
    if (start < 0) {
        edit->deselect();
        return;
    }
    // An end of -1 selects to the end of the text: in "hello", SetSel(1, -1) selects 4 characters
    // from index 1.
    const int last = end < 0 ? static_cast<int>(edit->text().size()) : end;
    edit->setSelection(start, last - start);
}

void CEdit::LimitText(int maximum)
{
    if (auto* edit = As<QLineEdit>(*this))
        edit->setMaxLength(maximum > 0 ? maximum : 32767);
}

HICON CStatic::SetIcon(HICON icon)
{
    auto* label = As<QLabel>(*this);
    if (label == nullptr)
        return nullptr;
    // A null icon clears the picture; the icon passed in is returned, not the one shown before.
    label->setPixmap(icon != nullptr ? QPixmap::fromImage(mfc::RenderImage(*icon)) : QPixmap());
    return icon;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (auto* slider = As<mfc::SliderWidget>(*this))
        slider->SetRangeKeepingPage(minimum, maximum);
}

void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw)
{
    // The other end is read back from the widget, so changing one end keeps the current other end;
    // both paths go through SetRange and so re-derive a page that is not fixed.
    SetRange(minimum, GetRangeMax(), redraw);
}

void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw)
{
    SetRange(GetRangeMin(), maximum, redraw);
}

int CSliderCtrl::GetRangeMin() const
{
    const auto* slider = As<mfc::SliderWidget>(*this);
    return slider != nullptr ? slider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    const auto* slider = As<mfc::SliderWidget>(*this);
    return slider != nullptr ? slider->maximum() : 0;
}

int CSliderCtrl::GetPos() const
{
    const auto* slider = As<mfc::SliderWidget>(*this);
    // sliderPosition follows the thumb while it is dragged, unlike value.
    return slider != nullptr ? slider->sliderPosition() : 0;
}

void CSliderCtrl::SetPos(int position)
{
    if (auto* slider = As<mfc::SliderWidget>(*this))
        slider->setValue(position);
}

void CSliderCtrl::SetTicFreq(int frequency)
{
    if (auto* slider = As<mfc::SliderWidget>(*this))
        slider->setTickInterval(frequency);
}

int CSliderCtrl::SetPageSize(int size)
{
    auto* slider = As<mfc::SliderWidget>(*this);
    if (slider == nullptr)
        return 0;
    // The page in force before the call is returned; the new one stays fixed through later range
    // changes.
    const int previous = slider->pageStep();
    slider->FixPageStep(size);
    return previous;
}

int CSliderCtrl::GetPageSize() const
{
    const auto* slider = As<mfc::SliderWidget>(*this);
    return slider != nullptr ? slider->pageStep() : 0;
}

int CSliderCtrl::SetLineSize(int size)
{
    auto* slider = As<mfc::SliderWidget>(*this);
    if (slider == nullptr)
        return 0;
    // The line size in force before the call is returned.
    const int previous = slider->singleStep();
    slider->setSingleStep(size);
    return previous;
}

int CSliderCtrl::GetLineSize() const
{
    const auto* slider = As<mfc::SliderWidget>(*this);
    return slider != nullptr ? slider->singleStep() : 0;
}
