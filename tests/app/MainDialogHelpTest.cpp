// The main dialog's help buttons and its About command, on the template with every control.
#include "app/CAboutDlg.h"
#include "app/HtmlDialog.h"
#include "tests/app/KitDemoEnvironment.h"

#include "platform/com/Text.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace mfc::test;

namespace testapp {
namespace {

TEST_F(KitDemoCommandsTest, HelpButtonsOpenTheirPagesAndEveryAboutCommandTheAboutBox)
{
    std::vector<std::wstring> urls;
    int aboutBoxes = 0;
    Script script;
    Started(script);
    for (int button : {IDC_BUTTON_HELP, IDC_BUTTON_WHITE_PAPER_SETUP}) {
        script.Then([this, button] { Click(Dialog(), button); })
            .WaitFor([] { return ActiveDialog() && ActiveDialog()->IsKindOf(RUNTIME_CLASS(HtmlDialog)); }, "help")
            .Then([&] {
                urls.push_back(static_cast<HtmlDialog*>(ActiveDialog())->m_url.Str());
                ActiveDialog()->EndDialog(IDCANCEL);
            })
            .WaitFor([this] { return ActiveDialog() == m_dialog.get(); }, "the help closed");
    }
    // Every command of the About item's range, then the item of the context menu.
    for (UINT command = 0x0010; command <= 0x0020; ++command) {
        script.Then([this, command] {
                  if (command <= 0x001F)
                      Dialog().SendMessage(WM_SYSCOMMAND, command, 0);
                  else
                      ChooseSystemMenuItem(Dialog(), IDM_ABOUTBOX);
              })
            .WaitFor([] { return ActiveDialog() && ActiveDialog()->IsKindOf(RUNTIME_CLASS(CAboutDlg)); }, "About")
            .Then([&] {
                ++aboutBoxes;
                Click(*ActiveDialog(), IDOK);
            })
            .WaitFor([this] { return ActiveDialog() == m_dialog.get(); }, "About closed");
    }
    script.Then([this] { Click(Dialog(), IDOK); });
    RunDialog(script);
    EXPECT_EQ(urls, (std::vector<std::wstring> {std::wstring(kHelpSite) + kHelpIndexPath,
                        std::wstring(kHelpSite) + kWhitePaperSetupHelpPath}));
    EXPECT_EQ(aboutBoxes, 17);
}

// The snapshot goes into the Pictures folder, and only once the kit has written it is the file
// manager shown it: here no desktop file manager answers on the bus, so the one started from an
// argument vector (a stand-in that notes its arguments) gets the folder as it is, however long
// and whatever its characters.
TEST_F(KitDemoCommandsTest, SnapshotIsShownInTheFileManagerOnlyOnceTheKitWroteIt)
{
    const std::filesystem::path bin = Root() / "bin";
    const std::filesystem::path noted = Root() / "file-manager-arguments";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << noted.string() << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* previousPath = getenv("PATH");
    const std::string path = previousPath ? previousPath : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (Root() / "no-bus").string()).c_str(), 1);

    // A Pictures folder of 245 characters (the snapshot's parameters pass 256) with blanks,
    // quotes and a command substitution.
    std::string pictures = (Home() / "Pictures $(touch pwned) 'quoted'" / std::string(100, 'p')).string() + "/";
    pictures += std::string(245 - std::min<size_t>(pictures.size(), 240), 'q');
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(Home() / ".config");
    std::ofstream(Home() / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";

    std::vector<std::wstring> calls;
    Script script;
    Started(script)
        .Then([this] { Click(Dialog(), IDC_BUTTON_SNAPSHOT); })
        .WaitFor([&] { return std::filesystem::exists(noted) && std::filesystem::file_size(noted) > 0; },
            "the file manager started")
        .Then([&] {
            calls = m_spy->Calls();
            Click(Dialog(), IDOK);
        });
    RunDialog(script);
    setenv("PATH", path.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    const std::filesystem::path snapshot = std::filesystem::path(pictures) / "snapshot.bmp";
    EXPECT_EQ(calls, std::vector<std::wstring> {L"SaveSnapshot " + platform::FromUtf8(snapshot.string())});
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    std::ifstream in(noted);
    std::string argument;
    std::getline(in, argument);
    EXPECT_EQ(argument, pictures);
    EXPECT_FALSE(std::filesystem::exists(Root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(KitDemoCommandsTest, WithoutAPicturesFolderTheKitWritesNothingAndNoFileManagerIsShown)
{
    std::vector<std::wstring> calls;
    Script script;
    Started(script).Then([&] {
        Click(Dialog(), IDC_BUTTON_SNAPSHOT);
        calls = m_spy->Calls();
        Click(Dialog(), IDOK);
    });
    RunDialog(script);
    EXPECT_EQ(calls, std::vector<std::wstring> {L"SaveSnapshot  failed"});
}

} // namespace
} // namespace testapp
