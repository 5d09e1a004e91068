// Each settings dialog laid out offscreen against its template, and a picture of it under the
// build folder for a person to look at.
#include "app/WebcamSettings.h"
#include "app/dlgBackgroundSettings.h"
#include "app/dlgMessageSettings.h"
#include "tests/app/SettingsDialogEnvironment.h"

#include <gtest/gtest.h>

namespace testapp {
namespace {

using namespace mfc::test;

class SettingsDialogLayoutTest : public SettingsDialogEnvironment {
protected:
    template <class Dialog> void Check(const char* picture)
    {
        // Written before the dialog is constructed, so each of the three dialogs opens on the same
        // non-default values for its controls.
        WriteSettingsFile({"iGain 40;", "iRestoreWhite 65;", "bUseGreenScreenEffect 1;", "iClipLeft 10;",
            "iClipRight 90;", "sBackgroundFilePath ~/Pictures/beach.jpg;", "iBackgroundZoom 100;",
            "iBackgroundUpDown 150;", "iBackgroundRightLeft 75;", "sMessageText Live from the studio;",
            "iMessageBackgroundColor 1;", "bShowMessage 1;"});
        Dialog dialog;
        std::vector<std::string> differences;
        Script script;
        // The comparison and the picture are taken in the first step, while the dialog is shown;
        // the second step ends it with IDOK, which lets Run return.
        script.Then([&] {
                  differences = CompareWithTemplate(dialog);
                  EXPECT_TRUE(WritePng(dialog, std::filesystem::path(TW_PICTURE_FOLDER) / picture));
              })
            .Then([&] { dialog.EndDialog(IDOK); });
        Run(dialog, script);
        // The differences are kept outside the script and checked only after Run, so a failure
        // names the picture of the dialog that differed and lists every difference at once.
        EXPECT_TRUE(differences.empty()) << picture << ::testing::PrintToString(differences);
    }
};

TEST_F(SettingsDialogLayoutTest, EachDialogMatchesItsTemplate)
{
    Check<WebcamSettings>("webcam_settings.png");
    Check<dlgBackgroundSettings>("background_settings.png");
    Check<dlgMessageSettings>("message_settings.png");
}

} // namespace
} // namespace testapp
