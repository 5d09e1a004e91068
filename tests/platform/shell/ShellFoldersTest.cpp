/*
 * Checks how SHGetFolderPathW finds the documents, pictures and local application data folders in
 * a scratch home. The lookup reads user-dirs.dirs and XDG_DATA_HOME, falls back to fixed names
 * below HOME, and fails with an emptied buffer when the folder, HOME or the path length is
 * unusable. The tests also check how SHCreateDirectory builds missing parents and reports what
 * already exists. Each test takes its folders from Root() and Home() and sets the environment
 * variables it needs before calling. The Folder helper fills its buffer with a non-null character
 * first, so an empty result shows that the call wrote the terminator itself.
 */
#include "platform/shell/ShellFolders.h"

#include "platform/com/Text.h"
#include "tests/support/IsolatedEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShellFolders : public testsupport::IsolatedEnvironment {
protected:
    // The folder's path as the call reports it; the result code through hr.
    std::wstring Folder(int csidl, HRESULT& hr)
    {
        wchar_t buffer[MAX_PATH];
        // Every slot holds 'x' and none holds a terminator, so an empty string can only come from
        // the call writing a null at position 0.
        std::wmemset(buffer, L'x', MAX_PATH);
        // SHGFP_TYPE_CURRENT is the only flag these tests pass successfully; flag 1 is refused
        // with E_INVALIDARG further down.
        hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
        return buffer;
    }

    void WriteUserDirs(const fs::path& configFolder, const std::string& text)
    {
        // The folder is created first because ofstream does not create missing directories.
        fs::create_directories(configFolder);
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the next lookup reads it.
        std::ofstream(configFolder / "user-dirs.dirs") << text;
    }

    // The API answers in wide characters, so expected paths are converted from their UTF-8 form
    // before comparing.
    static std::wstring Wide(const fs::path& path) { return platform::FromUtf8(path.string()); }
};

TEST_F(ShellFolders, FindsEachFolderWhereTheUserDirectoriesPutIt)
{
    struct Case {
        std::string userDirs; // user-dirs.dirs in $HOME/.config, or none when empty
        const char* dataHome; // XDG_DATA_HOME, or unset
        int csidl;
        std::string expected; // below HOME, or absolute when it begins with "/"
    };
    // An absolute folder named apart from HOME, used by cases whose expected value starts with
    // '/', both as a user-dirs target and as XDG_DATA_HOME.
    const std::string outside = (Root() / "elsewhere").string();
    const Case cases[] = {
        {"", nullptr, CSIDL_PERSONAL, "Documents"},
        {"", nullptr, CSIDL_MYPICTURES, "Pictures"},
        {"", nullptr, CSIDL_LOCAL_APPDATA, ".local/share"},
        {"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr,
            CSIDL_PERSONAL, "Dokumente"},
        {"XDG_PICTURES_DIR=\"$HOME/My\\ Pics/\"\n", nullptr, CSIDL_MYPICTURES, "My Pics"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\n  XDG_DOCUMENTS_DIR=\"$HOME/second\"\n", nullptr, CSIDL_PERSONAL,
            "second"},
        {"XDG_DOCUMENTS_DIR=\"" + outside + "\"\n", nullptr, CSIDL_PERSONAL, outside},
        // Forms the file does not allow are ignored.
        {"XDG_DOCUMENTS_DIR=relative\nXDG_DOCUMENTS_DIR=\"$HOMEX/a\"\n", nullptr, CSIDL_PERSONAL,
            "Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr, CSIDL_MYPICTURES, "Pictures"},
        {"", outside.c_str(), CSIDL_LOCAL_APPDATA, outside},
        {"", "relative/data", CSIDL_LOCAL_APPDATA, ".local/share"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its expected folder, since one loop runs them all.
        SCOPED_TRACE(c.expected);
        // Clearing .config each round keeps one case's file from changing the next; an empty
        // userDirs means no file at all, so the defaults apply.
        fs::remove_all(Home() / ".config");
        if (!c.userDirs.empty())
            WriteUserDirs(Home() / ".config", c.userDirs);
        // Overwrite flag 1 replaces the previous case's value; the null case unsets it so only the
        // default can apply.
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        // For example "Dokumente" becomes Home()/Dokumente, while outside is kept as given.
        const fs::path expected = c.expected.starts_with('/') ? fs::path(c.expected) : Home() / c.expected;
        // The folder must exist before the lookup, because a missing folder makes the call fail
        // with E_FAIL.
        fs::create_directories(expected);

        HRESULT hr;
        EXPECT_EQ(Folder(c.csidl, hr), Wide(expected));
        EXPECT_EQ(hr, S_OK);
    }
}

TEST_F(ShellFolders, ReadsUserDirsFromTheConfigHome)
{
    const fs::path config = Root() / "config";
    // The config home takes the place of $HOME/.config as the folder user-dirs.dirs is read from.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    WriteUserDirs(config, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    fs::create_directories(Home() / "Papers");

    HRESULT hr;
    EXPECT_EQ(Folder(CSIDL_PERSONAL, hr), Wide(Home() / "Papers"));
    EXPECT_EQ(hr, S_OK);
}

TEST_F(ShellFolders, AFolderNotFoundFailsAndLeavesTheBufferEmpty)
{
    HRESULT hr;
    // Documents has not been created yet, so even the default path is not returned.
    EXPECT_EQ(Folder(CSIDL_PERSONAL, hr), L"") << "Documents does not exist";
    EXPECT_EQ(hr, E_FAIL);

    // Creating Documents first leaves the missing HOME as the only reason for the next failure.
    fs::create_directories(Home() / "Documents");
    unsetenv("HOME");
    EXPECT_EQ(Folder(CSIDL_PERSONAL, hr), L"") << "no HOME";
    EXPECT_EQ(hr, E_FAIL);

    setenv("HOME", "relative", 1);
    EXPECT_EQ(Folder(CSIDL_PERSONAL, hr), L"") << "relative HOME";
    EXPECT_EQ(hr, E_FAIL);

    // HOME is restored so that only the length fails: one slash plus 300 characters is 301, more
    // than MAX_PATH (260).
    setenv("HOME", Home().c_str(), 1);
    WriteUserDirs(Home() / ".config", "XDG_DOCUMENTS_DIR=\"/" + std::string(300, 'd') + "\"\n");
    EXPECT_EQ(Folder(CSIDL_PERSONAL, hr), L"") << "a path longer than the buffer";
    EXPECT_EQ(hr, E_FAIL);
}

TEST_F(ShellFolders, RejectsOtherFoldersFlagsAndANullBuffer)
{
    HRESULT hr;
    EXPECT_EQ(Folder(0x001A /* roaming application data */, hr), L"");
    EXPECT_EQ(hr, E_INVALIDARG);
    // The buffer starts non-empty to show that a rejected flag still clears it.
    wchar_t buffer[MAX_PATH] = L"x";
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 1, buffer), E_INVALIDARG);
    EXPECT_EQ(buffer[0], L'\0');
    // A null buffer gives E_POINTER, not E_INVALIDARG.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, nullptr), E_POINTER);
}

TEST_F(ShellFolders, CreateDirectoryMakesMissingParentsAndReportsWhatIsThere)
{
    const fs::path nested = Home() / ".local" / "share" / "Quillon" / "PellixSDK";
    // A fresh creation reports ERROR_SUCCESS even when several parents were missing; the same call
    // again reports ERROR_ALREADY_EXISTS instead.
    EXPECT_EQ(SHCreateDirectory(nullptr, Wide(nested).c_str()), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(SHCreateDirectory(nullptr, Wide(nested).c_str()), ERROR_ALREADY_EXISTS);

    std::ofstream(Home() / "plain") << "x";
    // A plain file at the path reports ERROR_FILE_EXISTS, and a path below that file reports
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(SHCreateDirectory(nullptr, Wide(Home() / "plain").c_str()), ERROR_FILE_EXISTS);
    EXPECT_EQ(SHCreateDirectory(nullptr, Wide(Home() / "plain" / "below").c_str()), ERROR_PATH_NOT_FOUND);

    // Relative, empty and null paths all give the same ERROR_BAD_PATHNAME.
    EXPECT_EQ(SHCreateDirectory(nullptr, L"relative/folder"), ERROR_BAD_PATHNAME);
    EXPECT_EQ(SHCreateDirectory(nullptr, L""), ERROR_BAD_PATHNAME);
    EXPECT_EQ(SHCreateDirectory(nullptr, nullptr), ERROR_BAD_PATHNAME);
    // A lone high surrogate (0xD800) with no low surrogate after it is not valid UTF-16, and the
    // call must refuse it as a bad path name.
    const std::wstring surrogate = Wide(Home()) + L"/\xD800";
    EXPECT_EQ(SHCreateDirectory(nullptr, surrogate.c_str()), ERROR_BAD_PATHNAME);
}

} // namespace
