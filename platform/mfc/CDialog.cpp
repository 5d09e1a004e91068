/*
 * Builds dialogs from registered templates and runs them. Build creates the DialogWidget at the
 * template's size in dialog units, then one widget per control; each control with an id also gets
 * a typed CWnd object, registered as a child of the dialog. DoModal and Create both call Build and
 * then OnInitDialog. DoModal also pushes the dialog on the modal stack and runs exec, unless
 * EndDialog was already called during OnInitDialog. EndDialog records the result and then either
 * ends exec or hides the window. Destroy sends WM_DESTROY while the widget is still attached, then
 * detaches and deletes it.
 */
#include "platform/mfc/CDialog.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/DialogUnits.h"
#include "platform/mfc/DialogWidget.h"
#include "platform/mfc/QtText.h"

#include <QAbstractButton>
#include <QGroupBox>

#include <algorithm>

namespace {

std::vector<CDialog*>& ModalStack()
{
    static std::vector<CDialog*> stack;
    return stack;
}

// Every button kind, group boxes included, gets a CButton. A kind outside the listed cases falls
// through to a plain CWnd.
std::unique_ptr<CWnd> MakeControlObject(mfc::ControlKind kind)
{
    switch (kind) {
    case mfc::ControlKind::PushButton:
    case mfc::ControlKind::CheckBox:
    case mfc::ControlKind::RadioButton:
    case mfc::ControlKind::GroupBox:
        return std::make_unique<CButton>();
    case mfc::ControlKind::StaticText:
    case mfc::ControlKind::Picture:
        return std::make_unique<CStatic>();
    case mfc::ControlKind::Edit:
        return std::make_unique<CEdit>();
    case mfc::ControlKind::DropDownList:
        return std::make_unique<CComboBox>();
    case mfc::ControlKind::Slider:
        return std::make_unique<CSliderCtrl>();
    }
    return std::make_unique<CWnd>();
}

Qt::WindowFlags WindowFlagsOf(const mfc::DialogTemplate& dialog, bool child)
{
    if (child)
        return Qt::Widget;
    // CustomizeWindowHint drops the default buttons, so only the style bits add any. A template
    // without WS_SYSMENU has no close box, and none of them has a maximize button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((dialog.style & WS_SYSMENU) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((dialog.style & WS_MINIMIZEBOX) != 0)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

QAbstractButton* ButtonOf(const CWnd* item)
{
    // A null item or one that is not a button gives null, so the button calls below do nothing for
    // it.
    return item != nullptr ? qobject_cast<QAbstractButton*>(item->Widget()) : nullptr;
}

} // namespace

namespace mfc {
const std::vector<CDialog*>& ModalDialogs()
{
    return ModalStack();
}
} // namespace mfc

void DDX_Control(CDataExchange* pDX, int id, CWnd& member)
{
    // Only an unbound member is bound. The UpdateData(TRUE) in OnOK runs DoDataExchange again and
    // leaves the existing binding alone.
    if (member.Widget() == nullptr)
        pDX->m_pDlgWnd->BindControl(id, member);
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* pParent) : m_templateId(templateId), m_pParentWnd(pParent) { }

CDialog::~CDialog()
{
    // The dialog leaves the stack even if it is destroyed while still listed. Destroy does nothing
    // once the window is gone.
    std::erase(ModalStack(), this);
    Destroy();
}

bool CDialog::Build(CWnd* owner, bool child)
{
    m_pTemplate = mfc::FindDialogTemplate(m_templateId);
    if (m_pTemplate == nullptr)
        return false;
    const mfc::DialogTemplate& dialog = *m_pTemplate;
    const mfc::DialogFont font = mfc::MakeDialogFont(dialog.fontFace, dialog.pointSize);
    QWidget* parent = owner != nullptr ? owner->Widget() : nullptr;
    auto* widget
        = new mfc::DialogWidget(this, mfc::DefaultButtonId(dialog), parent, WindowFlagsOf(dialog, child));
    // A dialog widget makes itself a window unless it is told to be a child once it exists.
    if (child)
        widget->setWindowFlags(Qt::Widget);
    widget->setFont(font.font);
    widget->setWindowTitle(mfc::ToQt(dialog.caption));
    // Width and height come from dialog units scaled by the template font. Only a WS_THICKFRAME
    // dialog can be resized; any other keeps its size fixed.
    const QSize client = mfc::DialogUnitsToPixels(font, 0, 0, dialog.cx, dialog.cy).size();
    if ((dialog.style & WS_THICKFRAME) != 0)
        widget->resize(client);
    else
        widget->setFixedSize(client);
    m_style = dialog.style;
    Attach(widget, 0, child ? owner : nullptr);

    // Radio groups run from one WS_GROUP control to the next, in template order.
    int group = 0;
    std::vector<QWidget*> groupBoxes;
    for (size_t index = 0; index < dialog.controls.size(); ++index) {
        const mfc::ControlTemplate& control = dialog.controls[index];
        if ((control.style & WS_GROUP) != 0)
            ++group;
        QWidget* item = mfc::CreateControlWidget(control,
            mfc::DialogUnitsToPixels(font, control.x, control.y, control.cx, control.cy), widget, this);
        item->setProperty("templateIndex", static_cast<int>(index));
        item->setProperty("controlId", control.id);
        if (auto* radio = qobject_cast<mfc::RadioWidget*>(item)) {
            radio->setProperty("radioGroup", group);
            // The search runs at click time, so it also finds radios created later in this loop,
            // but only those inside this dialog's widget.
            radio->uncheckGroup = [widget, group](mfc::RadioWidget* checked) {
                for (auto* other : widget->findChildren<mfc::RadioWidget*>()) {
                    if (other != checked && other->property("radioGroup").toInt() == group)
                        other->setChecked(false);
                }
            };
        }
        if (control.kind == mfc::ControlKind::GroupBox)
            groupBoxes.push_back(item);
        // IDC_STATIC controls get a widget but no CWnd object, so no call can reach them by id.
        if (control.id != IDC_STATIC) {
            auto object = MakeControlObject(control.kind);
            object->Attach(item, control.id, this);
            AddChild(control.id, std::move(object));
        }
    }
    for (QWidget* box : groupBoxes)
        box->lower();
    return true;
}

INT_PTR CDialog::DoModal()
{
    CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    // The owner is dropped if it is this dialog or has no window; the dialog then runs without an
    // owner.
    if (owner == this || (owner != nullptr && owner->Widget() == nullptr))
        owner = nullptr;
    if (!Build(owner, false))
        return -1;
    // Reset so the dialog can run modally again. IDCANCEL stands as the result until EndDialog
    // sets another.
    m_endRequested = false;
    m_result = IDCANCEL;
    ModalStack().push_back(this);
    // Modal already, should OnInitDialog show the window before the loop runs.
    Widget()->setWindowModality(Qt::ApplicationModal);
    OnInitDialog();
    // If OnInitDialog already called EndDialog, the loop is skipped and the result it set stands.
    if (!m_endRequested && Widget() != nullptr) {
        m_inModalLoop = true;
        // exec returns the value that EndDialog passed to done.
        m_result = static_cast<mfc::DialogWidget*>(Widget())->exec();
        m_inModalLoop = false;
    }
    std::erase(ModalStack(), this);
    // The window is always destroyed before returning, so each DoModal builds it anew from the
    // template.
    Destroy();
    return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* pParent)
{
    m_templateId = templateId;
    m_pParentWnd = pParent;
    const mfc::DialogTemplate* dialog = mfc::FindDialogTemplate(templateId);
    // The dialog is a child only when the template has WS_CHILD and a parent is given; otherwise
    // it is a top-level window. It never goes on the modal stack.
    if (dialog == nullptr || !Build(pParent, (dialog->style & WS_CHILD) != 0 && pParent != nullptr))
        return FALSE;
    OnInitDialog();
    if (Widget() != nullptr)
        Widget()->show();
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_endRequested = true;
    if (auto* widget = static_cast<mfc::DialogWidget*>(Widget())) {
        // Inside exec, done ends the loop. Otherwise the window is hidden, and m_endRequested
        // makes DoModal skip the loop.
        if (m_inModalLoop)
            widget->done(result);
        else
            widget->hide();
    }
}

BOOL CDialog::DestroyWindow()
{
    if (Widget() == nullptr)
        return FALSE;
    Destroy();
    return TRUE;
}

void CDialog::Destroy()
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return;
    widget->hide();
    // WM_DESTROY is sent while the widget is still attached, so handlers such as
    // CDHtmlDialog::OnDestroy still reach it.
    SendMessage(WM_DESTROY);
    Detach();
    delete widget;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    // Reports success every time: no exchange here can fail.
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) { }

BOOL CDialog::OnInitDialog()
{
    // The FALSE direction fills controls from members, and DoDataExchange binds controls on this
    // first pass.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog manager turns a close into Cancel.
    if (message == WM_CLOSE)
        return SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), static_cast<WORD>(BN_CLICKED)), 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    if (QAbstractButton* button = ButtonOf(GetDlgItem(id)); button != nullptr && button->isCheckable())
        button->setChecked(check == BST_CHECKED);
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    const QAbstractButton* button = ButtonOf(GetDlgItem(id));
    return button != nullptr && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CDialog::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so an unknown id gives an empty text and a length of 0.
    text.Empty();
    if (const CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // The range includes both ends; a checkId outside it leaves every button in the range
    // unchecked. For example, (100, 102, 101) checks 101 and unchecks 100 and 102.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}
