// Dialogs on a template with every kind of control: layout against the template, the dialog
// manager's keys, message maps, slider codes, controls and ids the template lacks.
#include "platform/mfc/AfxTestDriver.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/DialogUnits.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <string>

using mfc::ControlKind;
using namespace mfc::test;

namespace {

constexpr UINT kTemplateId = 9000;
constexpr UINT kNoDefaultTemplateId = 9001;
constexpr UINT kPictureId = 9002;

// Every kind of control the tests drive. IDOK is the default button. The radio group starts at
// 1003 with WS_GROUP, and 1004 is the one plain radio button. The group box's WS_GROUP ends the
// group. 1009 is disabled, and the picture shows the image registered under kPictureId.
const mfc::ControlTemplate kControls[] = {
    {IDOK, ControlKind::PushButton, L"Done", 150, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {1001, ControlKind::PushButton, L"Other", 90, 100, 50, 14, WS_TABSTOP},
    {1002, ControlKind::CheckBox, L"Check", 10, 10, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {1003, ControlKind::RadioButton, L"Blue", 10, 24, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {1004, ControlKind::RadioButton, L"Red", 10, 36, 60, 10, BS_RADIOBUTTON},
    {1005, ControlKind::RadioButton, L"Black", 10, 48, 60, 10, BS_AUTORADIOBUTTON},
    {IDC_STATIC, ControlKind::GroupBox, L" Group ", 4, 2, 200, 62, WS_GROUP},
    {IDC_STATIC, ControlKind::StaticText, L"&Start", 80, 10, 40, 8, 0},
    {1006, ControlKind::Edit, L"", 80, 22, 100, 14, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
    {1007, ControlKind::DropDownList, L"", 80, 40, 100, 65, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {1008, ControlKind::Slider, L"", 10, 70, 150, 15, WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP},
    {IDC_STATIC, ControlKind::Picture, L"", 170, 70, 17, 14, SS_BITMAP, kPictureId},
    {1009, ControlKind::PushButton, L"Disabled", 10, 100, 50, 14, WS_TABSTOP | WS_DISABLED},
};
// The main template: 210 by 120 dialog units in Segoe UI 8, with a system menu and a minimize box.
const mfc::DialogTemplate kTemplate{kTemplateId, L"Test  Dialog", 210, 120, L"Segoe UI", 8,
    WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, WS_EX_APPWINDOW, kControls};

// No default push button here, so Enter must fall back to IDOK while the only button is IDCANCEL.
const mfc::ControlTemplate kNoDefaultControls[] = {
    {IDCANCEL, ControlKind::PushButton, L"Done", 10, 10, 50, 14, WS_TABSTOP},
    {1006, ControlKind::Edit, L"", 10, 30, 100, 14, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
};
const mfc::DialogTemplate kNoDefaultTemplate{kNoDefaultTemplateId, L"No default", 120, 50, L"MS Shell Dlg", 8,
    WS_SYSMENU | DS_MODALFRAME, 0, kNoDefaultControls};

// One handler call as TestDialog saw it. The code field holds the notification, scroll or system
// command code. The defaulted equality lets whole event lists be compared with EXPECT_EQ.
struct Event {
    UINT message;
    UINT code;
    int id;
    UINT position;
    bool operator==(const Event&) const = default;
};

// Records each message-map handler call in events and passes the message on to CDialogEx, so the
// tests check both what arrived and what the base class did with it.
class TestDialog : public CDialogEx {
public:
    explicit TestDialog(UINT id = kTemplateId) : CDialogEx(id) { }

    std::vector<Event> events;
    // Runs inside OnInitDialog, after the controls are bound, so a test can set up controls or end
    // the dialog before it shows.
    std::function<void(TestDialog&)> onInit;
    CComboBox m_combo;
    CSliderCtrl m_slider;
    // Bound to 4711, an id the template lacks; calls on it must fail rather than act on some other
    // control.
    CComboBox m_missing;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 1007, m_combo);
        DDX_Control(pDX, 1008, m_slider);
        // The missing id is bound like the others, so DDX_Control must tolerate a control that
        // does not exist.
        DDX_Control(pDX, 4711, m_missing);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first: it runs DoDataExchange, so m_combo and m_slider are attached
        // before onInit uses them.
        CDialogEx::OnInitDialog();
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    void OnHScroll(UINT code, UINT position, CScrollBar* bar)
    {
        // The id comes from the bar that sent the message, or 0 when there is none; the base
        // handler still runs afterwards.
        events.push_back({WM_HSCROLL, code, bar != nullptr ? bar->GetDlgCtrlID() : 0, position});
        CDialogEx::OnHScroll(code, position, bar);
    }
    void OnClick1001() { events.push_back({WM_COMMAND, BN_CLICKED, 1001, 0}); }
    void OnClick1004() { events.push_back({WM_COMMAND, BN_CLICKED, 1004, 0}); }
    void OnSelchange() { events.push_back({WM_COMMAND, CBN_SELCHANGE, 1007, 0}); }
    // The base handler ends the dialog; the close box and the system menu's close both expect
    // IDCANCEL after this event.
    void OnClose()
    {
        events.push_back({WM_CLOSE, 0, 0, 0});
        CDialogEx::OnClose();
    }
    void OnSysCommand(UINT id, LPARAM lParam)
    {
        // Recorded before the base handler, so SC_CLOSE shows up ahead of the WM_CLOSE it leads
        // to.
        events.push_back({WM_SYSCOMMAND, id, 0, 0});
        CDialogEx::OnSysCommand(id, lParam);
    }
    void OnDestroy()
    {
        // Every test that runs the dialog expects this to be the last event recorded.
        events.push_back({WM_DESTROY, 0, 0, 0});
        CDialogEx::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

// Only 1001, 1004 and 1007 have command handlers, so clicks on other controls, and the IDOK and
// IDCANCEL commands, leave no event behind.
BEGIN_MESSAGE_MAP(TestDialog, CDialogEx)
ON_WM_HSCROLL()
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
ON_BN_CLICKED(1001, &TestDialog::OnClick1001)
ON_BN_CLICKED(1004, &TestDialog::OnClick1004)
ON_CBN_SELCHANGE(1007, &TestDialog::OnSelchange)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite: both templates and the picture's 30 by 30 black image must be
        // registered before any dialog loads them.
        EnsureApplication();
        mfc::RegisterDialogTemplates({&kTemplate, &kNoDefaultTemplate});
        mfc::RegisterImage({kPictureId, 30, 30, [](QImage& image) { image.fill(Qt::black); }});
    }

    // Runs the dialog with script and gives its result; the script must end it.
    static INT_PTR Run(TestDialog& dialog, Script& script)
    {
        // Started before DoModal, which returns only when the dialog ends, so the script's steps
        // run inside the modal loop and any failure they recorded is checked afterwards.
        script.Start();
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(script.Failure(), "");
        return result;
    }
};

TEST_F(DialogTest, LaysOutTheTemplateInDialogUnitsOfAnInstalledSansFont)
{
    TestDialog dialog;
    std::vector<std::string> differences;
    QString family;
    Script script;
    script.Then([&] {
              // Checked while the dialog is showing: the differences between the laid-out controls
              // and the template, the font actually used, and a picture of the dialog.
              differences = CompareWithTemplate(dialog);
              family = QFontInfo(dialog.Widget()->font()).family();
              EXPECT_EQ(dialog.Widget()->font().pointSize(), 8);
              EXPECT_TRUE(WritePng(dialog, "pictures/mfc_test_dialog.png"));
          })
        .Then([&] { dialog.EndDialog(IDOK); });
    EXPECT_EQ(Run(dialog, script), IDOK);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    // fontconfig's choice for the face, installed and so actually used.
    EXPECT_EQ(family, mfc::ResolveFontFamily("Segoe UI"));
    EXPECT_NE(family, "Segoe UI");

    // A unit is a quarter of the average character width: 4 units across is one character.
    const mfc::DialogFont font = mfc::MakeDialogFont(L"Segoe UI", 8);
    // 4 units across and 8 units down are one average character cell, so that point lands exactly
    // at the font's base units.
    EXPECT_EQ(mfc::DialogUnitsToPixels(font, 4, 8, 0, 0).topLeft(), QPoint(font.baseX, font.baseY));
    EXPECT_GE(font.baseX, 4);
    EXPECT_GE(font.baseY, 10);
}

TEST_F(DialogTest, DialogManagerKeysAndCloseBox)
{
    struct Case {
        const char* name;
        UINT templateId;
        std::function<void(TestDialog&)> act;
        INT_PTR result;
        std::vector<Event> events;
    };
    // Pressing Enter or Esc records nothing, because the message map handles neither IDOK nor
    // IDCANCEL; only closing through the window adds WM_CLOSE, and closing through the system menu
    // adds WM_SYSCOMMAND before it.
    const Case cases[] = {
        {"enter on the default button", kTemplateId, [](TestDialog& d) { PressKey(d, Qt::Key_Return, IDOK); },
            IDOK, {}},
        {"enter in the list", kTemplateId, [](TestDialog& d) { PressKey(d, Qt::Key_Enter, 1007); }, IDOK, {}},
        // No default button: Enter sends IDOK, which ends the dialog although no control has it.
        {"enter without default", kNoDefaultTemplateId, [](TestDialog& d) { PressKey(d, Qt::Key_Return, 1006); }, IDOK, {}},
        {"escape", kTemplateId, [](TestDialog& d) { PressKey(d, Qt::Key_Escape, 1002); }, IDCANCEL, {}},
        {"close box", kTemplateId, [](TestDialog& d) { PressCloseBox(d); }, IDCANCEL, {{WM_CLOSE, 0, 0, 0}}},
        {"system menu close", kTemplateId, [](TestDialog& d) { ChooseSystemMenuItem(d, SC_CLOSE); }, IDCANCEL,
            {{WM_SYSCOMMAND, SC_CLOSE, 0, 0}, {WM_CLOSE, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        TestDialog dialog(c.templateId);
        Script script;
        // Each case waits up to 2000 ms for no dialog to be active, so a key that fails to end the
        // dialog fails the script instead of hanging the test.
        script.Then([&] { c.act(dialog); }).WaitFor([&] { return ActiveDialog() == nullptr; }, "the dialog to end", 2000);
        EXPECT_EQ(Run(dialog, script), c.result) << c.name;
        std::vector<Event> expected = c.events;
        // Every case ends in WM_DESTROY, so it is appended rather than listed in each case.
        expected.push_back({WM_DESTROY, 0, 0, 0});
        EXPECT_EQ(dialog.events, expected) << c.name;
    }
}

// Enter goes to the focused push button, from any other control to the default button (IDOK
// when there is none); Space to the focused button; Esc is IDCANCEL everywhere.
TEST_F(DialogTest, EnterSpaceAndEscapeFromEachFocusableControl)
{
    struct Row {
        int id;
        std::vector<int> enter, space;
    };
    // Each row gives the commands Enter and Space send from that control; for example, on checkbox
    // 1002 Enter sends the default IDOK and Space clicks 1002, while the edit, list and slider
    // send nothing on Space.
    const struct {
        UINT templateId;
        std::vector<Row> rows;
    } dialogs[] = {
        {kTemplateId,
            {
                {IDOK, {IDOK}, {IDOK}},
                {1001, {1001}, {1001}},
                {1002, {IDOK}, {1002}},
                {1003, {IDOK}, {1003}},
                {1004, {IDOK}, {1004}},
                {1005, {IDOK}, {1005}},
                {1006, {IDOK}, {}},
                {1007, {IDOK}, {}},
                {1008, {IDOK}, {}},
            }},
        {kNoDefaultTemplateId, {{IDCANCEL, {IDCANCEL}, {IDCANCEL}}, {1006, {IDOK}, {}}}},
    };
    for (const auto& d : dialogs) {
        std::vector<int> focusable;
        std::string failure;
        // Also gives, in order, the ids that could take focus, which must equal the rows listed:
        // buttons, checkbox, radios, edit, list and slider, without the statics, the picture or
        // 1009.
        const std::map<int, KeyCommands> sent = PressEachKeyOnEachControl(d.templateId, failure, &focusable);
        EXPECT_EQ(failure, "");
        std::vector<int> listed;
        for (const Row& row : d.rows) {
            listed.push_back(row.id);
            const auto found = sent.find(row.id);
            ASSERT_NE(found, sent.end()) << "control " << row.id;
            EXPECT_EQ(found->second.enter, row.enter) << "control " << row.id << ", Enter";
            EXPECT_EQ(found->second.space, row.space) << "control " << row.id << ", Space";
            EXPECT_EQ(found->second.escape, std::vector<int> {IDCANCEL}) << "control " << row.id << ", Esc";
        }
        // The disabled button cannot take the focus.
        EXPECT_EQ(focusable, listed);
    }
}

TEST_F(DialogTest, SystemMenuCarriesAppendedItems)
{
    TestDialog dialog;
    // Appended during init, so the item is on the menu before the script chooses it.
    dialog.onInit = [](TestDialog& d) {
        CMenu* menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 0x0010, L"&About...");
    };
    Script script;
    script.Then([&] { EXPECT_TRUE(ChooseSystemMenuItem(dialog, 0x0010)); }).Then([&] { dialog.EndDialog(IDOK); });
    Run(dialog, script);
    ASSERT_GE(dialog.events.size(), 1u);
    // Choosing the appended item arrives as WM_SYSCOMMAND carrying the item's own id, ahead of
    // anything else.
    EXPECT_EQ(dialog.events.front(), (Event{WM_SYSCOMMAND, 0x0010, 0, 0}));
}

TEST_F(DialogTest, SliderReportsThePlatformCodes)
{
    TestDialog dialog;
    dialog.onInit = [](TestDialog& d) {
        // A range of 0 to 200, starting in the middle.
        d.m_slider.SetRange(0, 200);
        d.m_slider.SetPos(100);
    };
    int pageSize = 0;
    Script script;
    script.Then([&] { pageSize = dialog.m_slider.GetPageSize(); })
        .Then([&] { PressKey(dialog, Qt::Key_PageUp, 1008); })
        .Then([&] { PressKey(dialog, Qt::Key_Right, 1008); })
        .Then([&] { PressKey(dialog, Qt::Key_End, 1008); })
        .Then([&] { PressKey(dialog, Qt::Key_Home, 1008); })
        .Then([&] { ClickSliderChannel(dialog, 1008, +1); })
        .Then([&] { DragSlider(dialog, 1008, {50, 70}); })
        .Then([&] { dialog.EndDialog(IDOK); });
    Run(dialog, script);
    // A page is a fifth of the range; Page Up moves toward the minimum.
    EXPECT_EQ(pageSize, 40);
    // From 100: Page Up to 60, Right to 61, End to 200, Home to 0, each followed by TB_ENDTRACK at
    // the same place. The channel click pages from 0 to 40 with no TB_ENDTRACK listed. The drag
    // reports 50 and 70 while moving, then TB_THUMBPOSITION and TB_ENDTRACK at 70.
    const std::vector<Event> expected = {
        {WM_HSCROLL, TB_PAGEUP, 1008, 60}, {WM_HSCROLL, TB_ENDTRACK, 1008, 60},
        {WM_HSCROLL, TB_LINEDOWN, 1008, 61}, {WM_HSCROLL, TB_ENDTRACK, 1008, 61},
        {WM_HSCROLL, TB_BOTTOM, 1008, 200}, {WM_HSCROLL, TB_ENDTRACK, 1008, 200},
        {WM_HSCROLL, TB_TOP, 1008, 0}, {WM_HSCROLL, TB_ENDTRACK, 1008, 0},
        {WM_HSCROLL, TB_PAGEDOWN, 1008, 40},
        {WM_HSCROLL, TB_THUMBTRACK, 1008, 50}, {WM_HSCROLL, TB_THUMBTRACK, 1008, 70},
        {WM_HSCROLL, TB_THUMBPOSITION, 1008, 70}, {WM_HSCROLL, TB_ENDTRACK, 1008, 70},
        {WM_DESTROY, 0, 0, 0},
    };
    EXPECT_EQ(dialog.events, expected);
}

// Qt sets the thumb straight to a middle click; it reaches the dialog as a grab of the thumb
// there, one thumb movement and the end of the drag, never as a silent move.
TEST_F(DialogTest, MiddleClickOnASliderIsAThumbDragToThePoint)
{
    TestDialog dialog;
    dialog.onInit = [](TestDialog& d) {
        d.m_slider.SetRange(0, 200);
        d.m_slider.SetPos(100);
    };
    int position = -1;
    Script script;
    // 0.9 of the way along the channel, which on a 0 to 200 range must land past 150.
    script.Then([&] { MiddleClickSlider(dialog, 1008, 0.9); })
        .Then([&] { position = dialog.m_slider.GetPos(); })
        .Then([&] { dialog.EndDialog(IDOK); });
    Run(dialog, script);
    EXPECT_GT(position, 150);
    // The read position is expected in all three codes, so the jump reaches the dialog as a drag
    // even though no thumb was moved by hand.
    const std::vector<Event> expected = {
        {WM_HSCROLL, TB_THUMBTRACK, 1008, static_cast<UINT>(position)},
        {WM_HSCROLL, TB_THUMBPOSITION, 1008, static_cast<UINT>(position)},
        {WM_HSCROLL, TB_ENDTRACK, 1008, static_cast<UINT>(position)},
        {WM_DESTROY, 0, 0, 0},
    };
    EXPECT_EQ(dialog.events, expected);
}

TEST_F(DialogTest, ButtonsListsAndMissingIds)
{
    TestDialog dialog;
    Script script;
    script
        .Then([&] {
            // Automatic radio buttons uncheck their group; a plain one waits for the program.
            dialog.CheckDlgButton(1004, BST_CHECKED);
            Click(dialog, 1003);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1003), BST_CHECKED);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1004), BST_UNCHECKED);
            Click(dialog, 1004);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1004), BST_UNCHECKED);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1003), BST_CHECKED);
            // 0 is none of 1003 to 1005, so every button in the range is cleared.
            dialog.CheckRadioButton(1003, 1005, 0);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1003), BST_UNCHECKED);

            // A disabled button sends nothing.
            Click(dialog, 1009);

            // The list: unsorted, nothing selected until chosen, exact search ignores case,
            // starts after the given item and wraps.
            CComboBox& combo = dialog.m_combo;
            // Added unsorted, the items sit at 0 "Cam", 1 "b", 2 "CAM", 3 "c". The search from 0
            // begins after it and finds 2. From 2 it wraps to 0, and from -1 it starts at the top.
            // "ca" matches no whole item.
            for (const wchar_t* text : {L"Cam", L"b", L"CAM", L"c"})
                combo.AddString(text);
            EXPECT_EQ(combo.GetCurSel(), CB_ERR);
            EXPECT_EQ(combo.FindStringExact(0, L"cam"), 2);
            EXPECT_EQ(combo.FindStringExact(2, L"cam"), 0);
            EXPECT_EQ(combo.FindStringExact(-1, L"cam"), 0);
            EXPECT_EQ(combo.FindStringExact(0, L"ca"), CB_ERR);
            // Index 4 is past the last item: the call fails and the selection stays empty.
            EXPECT_EQ(combo.SetCurSel(4), CB_ERR);
            EXPECT_EQ(combo.GetCurSel(), CB_ERR);
            combo.SetItemDataPtr(1, &dialog);
            EXPECT_EQ(combo.GetItemDataPtr(1), &dialog);
            // Selecting from the user's side sends CBN_SELCHANGE, the second event expected below.
            SelectItem(dialog, 1007, 3);
            CString text;
            combo.GetLBText(combo.GetCurSel(), text);
            EXPECT_EQ(text, L"c");

            // Ids the template lacks: every call is a no-op.
            EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
            dialog.SetDlgItemText(4711, L"x");
            dialog.CheckDlgButton(4711, BST_CHECKED);
            EXPECT_EQ(dialog.IsDlgButtonChecked(4711), BST_UNCHECKED);
            EXPECT_EQ(dialog.m_missing.AddString(L"x"), CB_ERR);
            EXPECT_EQ(dialog.m_missing.GetCurSel(), CB_ERR);
            EXPECT_EQ(dialog.m_missing.GetCount(), 0);

            // An edit keeps the text set on it.
            dialog.SetDlgItemText(1006, L"typed");
            CString edit;
            dialog.GetDlgItemText(1006, edit);
            EXPECT_EQ(edit, L"typed");
        })
        .Then([&] { Click(dialog, 1001); })
        .Then([&] { dialog.EndDialog(IDOK); });
    Run(dialog, script);
    // Only the controls in the message map appear: the click on plain 1004, the list selection and
    // 1001. The clicks on 1003 and on disabled 1009 leave nothing.
    const std::vector<Event> expected = {
        {WM_COMMAND, BN_CLICKED, 1004, 0}, {WM_COMMAND, CBN_SELCHANGE, 1007, 0},
        {WM_COMMAND, BN_CLICKED, 1001, 0}, {WM_DESTROY, 0, 0, 0}};
    EXPECT_EQ(dialog.events, expected);
    // The dialog has ended: its members act on nothing.
    EXPECT_EQ(dialog.m_combo.GetCount(), 0);
    EXPECT_EQ(dialog.m_combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(dialog.GetDlgItem(1007), nullptr);
}

TEST_F(DialogTest, UnknownTemplateAndEndDuringInit)
{
    TestDialog missing(4242);
    // A template id that was never registered makes DoModal give -1.
    EXPECT_EQ(missing.DoModal(), -1);

    TestDialog early;
    early.onInit = [](TestDialog& d) { d.EndDialog(7); };
    // Ending the dialog inside init still gives the value passed to EndDialog, and the dialog is
    // destroyed without any other handler running.
    EXPECT_EQ(early.DoModal(), 7);
    EXPECT_EQ(early.events, (std::vector<Event>{{WM_DESTROY, 0, 0, 0}}));
}

} // namespace
