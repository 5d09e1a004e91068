// Enter, Space and Esc on every control that can take the focus, in every dialog of the
// program: Enter goes to the focused push button and from any other control to the default
// button (IDOK where there is none), Space to the focused button, Esc is IDCANCEL. The dialogs
// only note the commands here, so no handler runs and none ends.
#include "app/HelpAndAboutResources.h"
#include "app/res/Dialog130.h"
#include "app/res/Dialog132.h"
#include "app/res/Dialog134.h"
#include "app/res/Resource.h"
#include "platform/mfc/AfxTestDriver.h"
#include "tests/app/KitDemoEnvironment.h"

#include <gtest/gtest.h>

#include <map>

using namespace mfc::test;

namespace testapp {
namespace {

constexpr UINT kKitTemplateId = 9102;

KeyCommands DialogManagerCommands(const mfc::ControlTemplate& control, int defaultId)
{
    switch (control.kind) {
    case mfc::ControlKind::PushButton:
        return {{control.id}, {control.id}, {IDCANCEL}};
    case mfc::ControlKind::CheckBox:
    case mfc::ControlKind::RadioButton:
        return {{defaultId}, {control.id}, {IDCANCEL}};
    default:
        return {{defaultId}, {}, {IDCANCEL}};
    }
}

class DialogKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        RegisterAppResources();
        static const std::vector<mfc::ControlTemplate> kitControls = KitControls();
        static mfc::DialogTemplate kitTemplate = kDialog102;
        kitTemplate.id = kKitTemplateId;
        kitTemplate.cy += 80;
        kitTemplate.controls = kitControls;
        mfc::RegisterDialogTemplates({&kitTemplate});
    }
};

TEST_F(DialogKeysTest, EveryDialogSendsEachKeyWhereTheDialogManagerDoes)
{
    for (const UINT templateId : {IDD_PELLIXDEMO_DIALOG, IDD_WEBCAM_SETTINGS, IDD_BACKGROUND_SETTINGS,
             IDD_MESSAGE_SETTINGS, IDD_ABOUTBOX, kKitTemplateId}) {
        const mfc::DialogTemplate& dialog = *mfc::FindDialogTemplate(templateId);
        std::string failure;
        const std::map<int, KeyCommands> sent = PressEachKeyOnEachControl(templateId, failure);
        EXPECT_EQ(failure, "") << templateId;
        std::map<int, KeyCommands> expected;
        for (const mfc::ControlTemplate& control : dialog.controls) {
            if (sent.contains(control.id))
                expected[control.id] = DialogManagerCommands(control, mfc::DefaultButtonId(dialog));
        }
        EXPECT_EQ(sent, expected) << templateId;
        // Every control but the static texts, pictures and group boxes takes the focus.
        EXPECT_GE(sent.size(), templateId == IDD_ABOUTBOX ? 1u : 7u) << templateId;
    }
}

// The program ends on Enter only from "Stop the Virtual Camera and Exit" or from a control that
// is no push button; "Load Background" and "Change Text" do their own work.
TEST_F(DialogKeysTest, EnterEndsADialogOnlyFromItsDefaultButtonOrAControlThatIsNoButton)
{
    std::string failure;
    std::vector<int> exitingFrom;
    for (const auto& [id, commands] : PressEachKeyOnEachControl(IDD_PELLIXDEMO_DIALOG, failure)) {
        if (commands.enter == std::vector<int> {IDOK})
            exitingFrom.push_back(id);
    }
    EXPECT_EQ(
        exitingFrom, (std::vector<int> {IDOK, IDC_COMBO_OUTPUT_FORMAT, IDC_COMBO_WEBCAM, IDC_CHECK_MIRROR}));
    EXPECT_EQ(
        PressEachKeyOnEachControl(IDD_BACKGROUND_SETTINGS, failure).at(IDC_BUTTON_LOAD_BACKGROUND).enter,
        std::vector<int> {IDC_BUTTON_LOAD_BACKGROUND});
    // The message dialog has no default button: Enter in the text sends IDOK, whose default
    // handling closes the dialog without taking the text over.
    const auto message = PressEachKeyOnEachControl(IDD_MESSAGE_SETTINGS, failure);
    EXPECT_EQ(message.at(IDC_EDIT_MESSAGE).enter, std::vector<int> {IDOK});
    EXPECT_EQ(message.at(IDC_BUTTON_CHANGE_TEXT).enter, std::vector<int> {IDC_BUTTON_CHANGE_TEXT});
    EXPECT_EQ(message.at(IDCANCEL).enter, std::vector<int> {IDCANCEL});
    EXPECT_EQ(failure, "");
}

} // namespace
} // namespace testapp
