// The message settings dialog, driven as the user drives it: when the typed text is taken over
// and when it is not, the colour buttons (the red one a plain radio button) and the switches.
#include "app/dlgMessageSettings.h"

#include "app/CSettings.h"
#include "app/res/Dialog132.h"
#include "tests/app/SettingsDialogEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace testapp {
namespace {

using namespace mfc::test;
using Lines = std::vector<std::string>;

class MessageSettingsTest : public SettingsDialogEnvironment { };

// The calls that were SetMessage.
Lines Messages(const Lines& calls)
{
    Lines messages;
    for (const std::string& call : calls) {
        if (call.rfind("SetMessage", 0) == 0)
            messages.push_back(call);
    }
    return messages;
}

TEST_F(MessageSettingsTest, OpeningChecksTheStoredColourAloneAndNoneForAnUnknownIndex)
{
    struct Case {
        int colorIndex;
        int checked; // 0: none
    };
    const Case cases[] = {{1, IDC_RADIO_BLUE}, {2, IDC_RADIO_RED}, {3, IDC_RADIO_BLACK}, {7, 0}};
    for (const Case& c : cases) {
        WriteSettingsFile({"sMessageText Live from the studio;", "iMessageBackgroundColor " + std::to_string(c.colorIndex) + ";",
            "bShowMessage 1;", "bMirrorMessage 0;"});
        dlgMessageSettings dialog;
        Script script;
        script.Then([&] {
            EXPECT_EQ(EditText(dialog, IDC_EDIT_MESSAGE), L"Live from the studio");
            EXPECT_TRUE(Checked(dialog, IDC_CHECK_SHOW_MESSAGE));
            EXPECT_FALSE(Checked(dialog, IDC_CHECK_MIRROR_MESSAGE));
            for (int id : {IDC_RADIO_BLUE, IDC_RADIO_RED, IDC_RADIO_BLACK})
                EXPECT_EQ(Checked(dialog, id), id == c.checked) << c.colorIndex << " " << id;
        });
        script.Then([&] { Click(dialog, IDCANCEL); });
        EXPECT_EQ(Run(dialog, script), IDCANCEL);
    }
}

TEST_F(MessageSettingsTest, EnterLosesTypedTextWhileDoneEscAndTheCloseBoxTakeItOver)
{
    struct Case {
        const char* name;
        std::function<void(dlgMessageSettings&)> close;
        bool takenOver;
    };
    const Case cases[] = {
        {"enter", [](dlgMessageSettings& d) { PressKey(d, Qt::Key_Return, IDC_EDIT_MESSAGE); }, false},
        {"done", [](dlgMessageSettings& d) { Click(d, IDCANCEL); }, true},
        {"escape", [](dlgMessageSettings& d) { PressKey(d, Qt::Key_Escape, IDC_EDIT_MESSAGE); }, true},
        {"close box", [](dlgMessageSettings& d) { PressCloseBox(d); }, true},
    };
    for (const Case& c : cases) {
        WriteSettingsFile({"sMessageText Stored;", "iMessageBackgroundColor 1;", "bShowMessage 1;"});
        const std::string before = SettingsFile();
        dlgMessageSettings dialog;
        Script script;
        script.Then([&] {
                  TakeCalls();
                  Type(dialog, IDC_EDIT_MESSAGE, " and typed");
              })
            .Then([&] { c.close(dialog); })
            .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog to end", 2000);
        Run(dialog, script);
        if (c.takenOver) {
            EXPECT_EQ(m_settings->sMessageText, L"Stored and typed") << c.name;
            EXPECT_EQ(FileValue("sMessageText"), "Stored and typed") << c.name;
            EXPECT_EQ(Messages(TakeCalls()), Lines {"SetMessage Stored and typed 1 1 0"}) << c.name;
        } else {
            EXPECT_EQ(m_settings->sMessageText, L"Stored") << c.name;
            EXPECT_EQ(SettingsFile(), before) << c.name;
            EXPECT_EQ(TakeCalls(), Lines {}) << c.name;
        }
    }
}

TEST_F(MessageSettingsTest, ChangeTextAndShowMessageTakeTheTextOverInBothDirections)
{
    WriteSettingsFile({"sMessageText Stored;", "iMessageBackgroundColor 3;", "bShowMessage 0;"});
    dlgMessageSettings dialog;
    Script script;
    script.Then([&] {
        TakeCalls();
        Type(dialog, IDC_EDIT_MESSAGE, " 1");
        Click(dialog, IDC_BUTTON_CHANGE_TEXT);
        EXPECT_EQ(FileValue("sMessageText"), "Stored 1");
        Type(dialog, IDC_EDIT_MESSAGE, " 2");
        Click(dialog, IDC_CHECK_SHOW_MESSAGE);
        EXPECT_EQ(FileValue("sMessageText") + " " + FileValue("bShowMessage"), "Stored 1 2 1");
        Type(dialog, IDC_EDIT_MESSAGE, " 3");
        Click(dialog, IDC_CHECK_SHOW_MESSAGE);
        EXPECT_EQ(FileValue("sMessageText") + " " + FileValue("bShowMessage"), "Stored 1 2 3 0");
        // An empty edit is taken over as an empty text.
        dialog.SetDlgItemText(IDC_EDIT_MESSAGE, L"");
        Click(dialog, IDC_BUTTON_CHANGE_TEXT);
        EXPECT_EQ(FileValue("sMessageText"), "");
        EXPECT_EQ(Messages(TakeCalls()),
            (Lines {"SetMessage Stored 1 3 0 0", "SetMessage Stored 1 2 3 1 0", "SetMessage Stored 1 2 3 3 0 0",
                "SetMessage  3 0 0"}));
    });
    script.Then([&] { PressKey(dialog, Qt::Key_Return, IDC_EDIT_MESSAGE); });
    Run(dialog, script);
}

TEST_F(MessageSettingsTest, ColourAndMirrorSendTheStoredTextAndKeepTheTypedOne)
{
    WriteSettingsFile({"sMessageText Stored;", "iMessageBackgroundColor 1;", "bShowMessage 1;"});
    dlgMessageSettings dialog;
    Script script;
    script.Then([&] {
        TakeCalls();
        Type(dialog, IDC_EDIT_MESSAGE, " typed");
        // The red button is a plain radio button: the dialog checks it and unchecks the others.
        Click(dialog, IDC_RADIO_RED);
        EXPECT_TRUE(Checked(dialog, IDC_RADIO_RED));
        EXPECT_FALSE(Checked(dialog, IDC_RADIO_BLUE));
        EXPECT_EQ(FileValue("iMessageBackgroundColor"), "2");
        Click(dialog, IDC_RADIO_BLACK);
        EXPECT_FALSE(Checked(dialog, IDC_RADIO_RED));
        EXPECT_TRUE(Checked(dialog, IDC_RADIO_BLACK));
        Click(dialog, IDC_CHECK_MIRROR_MESSAGE);
        EXPECT_EQ(FileValue("bMirrorMessage") + FileValue("iMessageBackgroundColor"), "13");
        Click(dialog, IDC_RADIO_BLUE);
        EXPECT_FALSE(Checked(dialog, IDC_RADIO_BLACK));
        EXPECT_EQ(EditText(dialog, IDC_EDIT_MESSAGE), L"Stored typed");
        EXPECT_EQ(FileValue("sMessageText"), "Stored");
        EXPECT_EQ(Messages(TakeCalls()),
            (Lines {"SetMessage Stored 2 1 0", "SetMessage Stored 3 1 0", "SetMessage Stored 3 1 1",
                "SetMessage Stored 1 1 1"}));
    });
    script.Then([&] { PressKey(dialog, Qt::Key_Return, IDC_EDIT_MESSAGE); });
    Run(dialog, script);
}

TEST_F(MessageSettingsTest, ASemicolonIsSavedWholeAndCutAtTheNextOpening)
{
    WriteSettingsFile({"sMessageText Stored;"});
    dlgMessageSettings dialog;
    Script script;
    script.Then([&] {
        dialog.SetDlgItemText(IDC_EDIT_MESSAGE, L"Sale; today only");
        Click(dialog, IDC_BUTTON_CHANGE_TEXT);
    });
    script.Then([&] { Click(dialog, IDCANCEL); });
    Run(dialog, script);
    EXPECT_EQ(FileValue("sMessageText"), "Sale");
    EXPECT_NE(SettingsFile().find("sMessageText Sale; today only;\r\n"), std::string::npos);
    TakeCalls();

    dlgMessageSettings again;
    Script second;
    std::wstring shown;
    second.Then([&] { shown = EditText(again, IDC_EDIT_MESSAGE); }).Then([&] { PressKey(again, Qt::Key_Return); });
    Run(again, second);
    EXPECT_EQ(shown, L"Sale");
    EXPECT_EQ(m_settings->sMessageText, L"Sale");
}

} // namespace
} // namespace testapp
