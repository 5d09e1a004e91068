// The message settings dialog, driven as the user drives it: when the typed text is taken over
// and when it is not, the colour buttons (the red one a plain radio button) and the switches.
#include "app/dlgMessageSettings.h"

#include "app/CSettings.h"
#include "app/res/Dialog132.h"
#include "platform/com/Text.h"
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

// The index 7 matches no button, so all three buttons must be unchecked; for index 2 only
// IDC_RADIO_RED is checked.
TEST_F(MessageSettingsTest, OpeningChecksTheStoredColourAloneAndNoneForAnUnknownIndex)
{
    struct Case {
        int colorIndex;
        int checked; // 0: none
    };
    const Case cases[] = {{1, IDC_RADIO_BLUE}, {2, IDC_RADIO_RED}, {3, IDC_RADIO_BLACK}, {7, 0}};
    for (const Case& c : cases) {
        // Each round writes a new file before its dialog is built, so each dialog opens on that
        // round's colour index. bMirrorMessage 0 is written so the mirror box must be seen
        // unchecked.
        WriteSettingsFile({"sMessageText Live from the studio;", "iMessageBackgroundColor " + std::to_string(c.colorIndex) + ";",
            "bShowMessage 1;", "bMirrorMessage 0;"});
        dlgMessageSettings dialog;
        Script script;
        script.Then([&] {
            EXPECT_EQ(EditText(dialog, IDC_EDIT_MESSAGE), L"Live from the studio");
            EXPECT_TRUE(Checked(dialog, IDC_CHECK_SHOW_MESSAGE));
            EXPECT_FALSE(Checked(dialog, IDC_CHECK_MIRROR_MESSAGE));
            // The streamed index and id show which button failed, since this runs three times in
            // each of four rounds.
            for (int id : {IDC_RADIO_BLUE, IDC_RADIO_RED, IDC_RADIO_BLACK})
                EXPECT_EQ(Checked(dialog, id), id == c.checked) << c.colorIndex << " " << id;
        });
        // Done is IDCANCEL, so Run must return IDCANCEL for this script.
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
    // Only Enter typed in the edit drops the typed text; every other way out takes it over.
    const Case cases[] = {
        {"enter", [](dlgMessageSettings& d) { PressKey(d, Qt::Key_Return, IDC_EDIT_MESSAGE); }, false},
        {"done", [](dlgMessageSettings& d) { Click(d, IDCANCEL); }, true},
        {"escape", [](dlgMessageSettings& d) { PressKey(d, Qt::Key_Escape, IDC_EDIT_MESSAGE); }, true},
        {"close box", [](dlgMessageSettings& d) { PressCloseBox(d); }, true},
    };
    for (const Case& c : cases) {
        WriteSettingsFile({"sMessageText Stored;", "iMessageBackgroundColor 1;", "bShowMessage 1;"});
        // The file's bytes before the dialog runs, so the Enter case can require that nothing was
        // written.
        const std::string before = SettingsFile();
        dlgMessageSettings dialog;
        Script script;
        script.Then([&] {
                  // TakeCalls throws away the calls made while the dialog opened, so the checks
                  // below see only what typing and closing caused.
                  TakeCalls();
                  Type(dialog, IDC_EDIT_MESSAGE, " and typed");
              })
            .Then([&] { c.close(dialog); })
            .WaitFor([] { return ActiveDialog() == nullptr; }, "the dialog to end", 2000);
        Run(dialog, script);
        if (c.takenOver) {
            EXPECT_EQ(m_settings->sMessageText, L"Stored and typed") << c.name;
            EXPECT_EQ(FileValue("sMessageText"), "Stored and typed") << c.name;
            // The fields follow the text in the order colour, show, mirror: colour 1 and show 1
            // from the file, and mirror 0 because the file has no bMirrorMessage line.
            EXPECT_EQ(Messages(TakeCalls()), Lines {"SetMessage Stored and typed 1 1 0"}) << c.name;
        } else {
            EXPECT_EQ(m_settings->sMessageText, L"Stored") << c.name;
            EXPECT_EQ(SettingsFile(), before) << c.name;
            // Enter must reach the keying filter with no call at all, not only with no SetMessage.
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
        // The first click on the show box turns bShowMessage from 0 to 1 and also takes over the
        // text "Stored 1 2".
        EXPECT_EQ(FileValue("sMessageText") + " " + FileValue("bShowMessage"), "Stored 1 2 1");
        Type(dialog, IDC_EDIT_MESSAGE, " 3");
        Click(dialog, IDC_CHECK_SHOW_MESSAGE);
        // The second click turns it back to 0 and takes over "Stored 1 2 3".
        EXPECT_EQ(FileValue("sMessageText") + " " + FileValue("bShowMessage"), "Stored 1 2 3 0");
        // An empty edit is taken over as an empty text.
        dialog.SetDlgItemText(IDC_EDIT_MESSAGE, L"");
        Click(dialog, IDC_BUTTON_CHANGE_TEXT);
        EXPECT_EQ(FileValue("sMessageText"), "");
        // Each takeover sends one call with text, colour 3, show, then mirror 0. The empty text
        // leaves two blanks after SetMessage.
        EXPECT_EQ(Messages(TakeCalls()),
            (Lines {"SetMessage Stored 1 3 0 0", "SetMessage Stored 1 2 3 1 0", "SetMessage Stored 1 2 3 3 0 0",
                "SetMessage  3 0 0"}));
    });
    // Everything typed was already taken over, so ending with Enter loses nothing here.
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
        // bMirrorMessage 1 is joined with colour 3 (black), which gives "13".
        EXPECT_EQ(FileValue("bMirrorMessage") + FileValue("iMessageBackgroundColor"), "13");
        Click(dialog, IDC_RADIO_BLUE);
        EXPECT_FALSE(Checked(dialog, IDC_RADIO_BLACK));
        EXPECT_EQ(EditText(dialog, IDC_EDIT_MESSAGE), L"Stored typed");
        EXPECT_EQ(FileValue("sMessageText"), "Stored");
        // Each click sends the stored "Stored", never the typed text. Red sends colour 2, black
        // sends 3, the mirror click sets the last field to 1, and blue sends colour 1.
        EXPECT_EQ(Messages(TakeCalls()),
            (Lines {"SetMessage Stored 2 1 0", "SetMessage Stored 3 1 0", "SetMessage Stored 3 1 1",
                "SetMessage Stored 1 1 1"}));
    });
    script.Then([&] { PressKey(dialog, Qt::Key_Return, IDC_EDIT_MESSAGE); });
    Run(dialog, script);
}

// Whatever the edit holds comes back whole at the next opening, which reloads the file.
TEST_F(MessageSettingsTest, AnyTextIsSavedAndShownWholeAtTheNextOpening)
{
    // The semicolon matters because file lines end in ';' and FileValue cuts at the last one. The
    // text also holds characters beyond ASCII, one of them above U+FFFF.
    const std::wstring text = L"Sale; today only \u2014 Gr\u00fc\u00dfe \u041f\u0440\u0438\u0432\u0435\u0442 "
                              L"\u4f60\u597d \u0645\u0631\u062d\u0628\u0627 \U0001F600 \u20ac ~";
    WriteSettingsFile({"sMessageText Stored;", "iMessageBackgroundColor 1;", "bShowMessage 1;"});
    dlgMessageSettings dialog;
    Script script;
    script.Then([&] {
        TakeCalls();
        dialog.SetDlgItemText(IDC_EDIT_MESSAGE, text.c_str());
        Click(dialog, IDC_BUTTON_CHANGE_TEXT);
    });
    script.Then([&] { Click(dialog, IDCANCEL); });
    Run(dialog, script);
    // front() assumes at least one SetMessage was recorded. The keying filter receives the text as
    // UTF-8.
    EXPECT_EQ(Messages(TakeCalls()).front(), "SetMessage " + platform::ToUtf8(text) + " 1 1 0");

    // A second dialog on the same record and file. The check is on what it shows after opening,
    // not on what the first dialog left in memory.
    dlgMessageSettings again;
    Script second;
    std::wstring shown;
    second.Then([&] {
        shown = EditText(again, IDC_EDIT_MESSAGE);
        // Writes a picture of the opened dialog into TW_PICTURE_FOLDER. This only has to succeed.
        EXPECT_TRUE(WritePng(again, std::filesystem::path(TW_PICTURE_FOLDER) / "message_any_script.png"));
    });
    second.Then([&] { PressKey(again, Qt::Key_Return); });
    Run(again, second);
    // shown is captured inside the script and compared only after Run has returned.
    EXPECT_EQ(shown, text);
    EXPECT_EQ(m_settings->sMessageText, text);
}

} // namespace
} // namespace testapp
