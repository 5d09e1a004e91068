#pragma once
// Dialogs built from templates. How a dialog is written on the framework:
//
//   // app/res: the template as data, registered at start-up
//   const ControlTemplate kControls[] = {{1, ControlKind::PushButton, L"Done", 324, 294, 50, 14,
//       BS_DEFPUSHBUTTON | WS_TABSTOP}, ...};
//   const DialogTemplate kDialog130{130, L"Webcam Settings", 419, 322, L"MS Shell Dlg", 8,
//       WS_SYSMENU | DS_MODALFRAME, 0, kControls};
//
//   class WebcamSettings : public CDialogEx {
//       DECLARE_DYNAMIC(WebcamSettings)
//   public:
//       WebcamSettings() : CDialogEx(130) { }
//   protected:
//       void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1033, m_sliderExposure); }
//       BOOL OnInitDialog() override;        // runs CDialogEx::OnInitDialog first
//       void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
//       DECLARE_MESSAGE_MAP()
//       CSliderCtrl m_sliderExposure;
//   };
//   BEGIN_MESSAGE_MAP(WebcamSettings, CDialogEx) ON_WM_HSCROLL() END_MESSAGE_MAP()
//
// DoModal lays the template out (dialog units from the template font), runs OnInitDialog and
// the modal loop, and destroys the window (WM_DESTROY) before it returns. Keys act as the
// platform's dialog manager: Enter clicks the focused push button, and from any other control
// sends the default button's id (IDOK when there is none); Space clicks the focused button;
// Esc sends IDCANCEL, the close box sends WM_CLOSE, whose default sends IDCANCEL; IDOK and
// IDCANCEL end the dialog through OnOK and OnCancel unless the message map takes them. A
// control id the template lacks is a silent no-op for every call that names it.
// User-interface thread only.
#include "platform/mfc/Controls.h"
#include "platform/mfc/DialogTemplate.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) { }
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds member to control id of the dialog being exchanged (once; later calls change nothing).
void DDX_Control(CDataExchange* pDX, int id, CWnd& member);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    // pParent null: the application's main window owns the dialog while it runs.
    explicit CDialog(UINT templateId, CWnd* pParent = nullptr);
    ~CDialog() override;

    // The modal run: EndDialog's result; -1 when the template is not registered.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (or as a child of pParent for a WS_CHILD template); false
    // when the template is not registered.
    BOOL Create(UINT templateId, CWnd* pParent = nullptr);
    // Ends the modal run with result (after OnInitDialog, when called during it).
    void EndDialog(int result);
    // Destroys the window: WM_DESTROY, then the widget goes.
    BOOL DestroyWindow();

    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);

    const mfc::DialogTemplate* Template() const { return m_pTemplate; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    bool Build(CWnd* owner, bool child);
    void Destroy();

    UINT m_templateId;
    CWnd* m_pParentWnd;
    const mfc::DialogTemplate* m_pTemplate = nullptr;
    bool m_inModalLoop = false;
    bool m_endRequested = false;
    int m_result = 0;
};

// The same dialog; the feature-pack variant the settings dialogs derive from.
class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    explicit CDialogEx(UINT templateId, CWnd* pParent = nullptr) : CDialog(templateId, pParent) { }

protected:
    DECLARE_MESSAGE_MAP()
};

namespace mfc {
// The dialogs running modally, innermost last.
const std::vector<CDialog*>& ModalDialogs();
} // namespace mfc
