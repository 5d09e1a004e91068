/*
 * Tests how CSettings keeps one camera's settings in a text file named after it below the
 * documents folder, and reads it back. Each persisted field is one "key value;" line ending in CR
 * LF, with Latin-1 text and the documents folder written as "~". Load parses numbers as the C
 * library parses a long, falls back to the default-settings file when the named one cannot be
 * read, and leaves runtime fields alone. Save writes only names that form one valid file name,
 * replaces the file while keeping its mode and owner, leaves no other file behind and refuses
 * files larger than Load reads.
 */
#include "tests/app/SettingsFileEnvironment.h"

#include <climits>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testapp {
namespace {

namespace fs = std::filesystem;

// Every persisted field set, as the hand-written file below holds them: a file as every
// version of the program writes it, its texts in Latin-1.
void FillEveryField(CSettings& s, const std::wstring& documents)
{
    // Values at the limits, such as INT32_MAX contrast and a negative brightness, show that
    // numbers are written unchanged.
    s.iSharpness = 50, s.iBrightness = -3, s.iContrast = 2147483647, s.iWhiteBalance = 40;
    s.iWhiteBalanceAuto = 1, s.iGain = 60, s.iGainAuto = 0, s.iSat = 55, s.iBacklight = 12345, s.iZoom = 0;
    s.bCameraRotated = 1, s.bMirror = 1, s.iRestoreBlack = 10, s.iRestoreWhite = 90, s.iRemoveGreen = 40;
    s.iRemoveGreenSpill = 35, s.bUseGreenScreenEffect = 1, s.bShowSelectedAreas = 0, s.bDeNoise = 1;
    s.bMirrorMessage = 1, s.iClipLeft = 5, s.iClipRight = 6;
    // The path lies below the documents folder, so Save writes it with "~" in that folder's place.
    s.sBackgroundFilePath = documents + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg";
    s.bScrollBackground = 1, s.iBackgroundZoom = 150, s.iBackgroundUpDown = 100, s.iBackgroundRightLeft = 200;
    // The message keeps two leading spaces, a ';', a '~' and a backslash, and holds two characters
    // that the file stores as single Latin-1 bytes.
    s.bShowOnlyBackground = 0, s.sMessageText = L"  Caf\u00e9; 9~10 \\ \u00bd", s.iMessageBackgroundColor = 2;
    s.bShowMessage = 1, s.sWebcamName = L"USB Camera (046d:0825)", s.sWebcamResolution = L"1280 x 720";
}

const char kEveryFieldFile[] = "iSharpness 50;\r\n"
                               "iBrightness -3;\r\n"
                               "iContrast 2147483647;\r\n"
                               "iWhiteBalance 40;\r\n"
                               "iWhiteBalanceAuto 1;\r\n"
                               "iGain 60;\r\n"
                               "iGainAuto 0;\r\n"
                               "iSat 55;\r\n"
                               "iBacklight 12345;\r\n"
                               "iZoom 0;\r\n"
                               "bCameraRotated 1;\r\n"
                               "bMirror 1;\r\n"
                               "iRestoreBlack 10;\r\n"
                               "iRestoreWhite 90;\r\n"
                               "iRemoveGreen 40;\r\n"
                               "iRemoveGreenSpill 35;\r\n"
                               "bUseGreenScreenEffect 1;\r\n"
                               "bShowSelectedAreas 0;\r\n"
                               "bDeNoise 1;\r\n"
                               "bMirrorMessage 1;\r\n"
                               "iClipLeft 5;\r\n"
                               "iClipRight 6;\r\n"
                               "sBackgroundFilePath ~/Tarnwick/StartupFilesWebcam/defaultBackground.jpg;\r\n"
                               "bScrollBackground 1;\r\n"
                               "iBackgroundZoom 150;\r\n"
                               "iBackgroundUpDown 100;\r\n"
                               "iBackgroundRightLeft 200;\r\n"
                               "bShowOnlyBackground 0;\r\n"
                               "sMessageText   Caf\xE9; 9~10 \\ \xBD;\r\n"
                               "iMessageBackgroundColor 2;\r\n"
                               "bShowMessage 1;\r\n"
                               "sWebcamName USB Camera (046d:0825);\r\n"
                               "sWebcamResolution 1280 x 720;\r\n";

TEST_F(Settings, ReadsTheDocumentsFolderAndBuildsPathsBelowIt)
{
    CSettings settings;
    EXPECT_EQ(settings.sDocumentsFolder, WideDocuments());
    EXPECT_EQ(settings.GetFilePath(L"Cam 1"), WideDocuments() + L"/Tarnwick/TarnwickXML/Cam 1.txt");
    // The default background path stays empty until Load sets it, and Load sets it even when it
    // fails for want of any file.
    EXPECT_TRUE(settings.sDefaultBackgroundPath.empty());
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.sDefaultBackgroundPath,
        WideDocuments() + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");

    fs::remove_all(Documents());
    // With no documents folder the folder string is empty, so the path starts at the root.
    EXPECT_EQ(CSettings().GetFilePath(L"Cam 1"), L"/Tarnwick/TarnwickXML/Cam 1.txt") << "no Documents folder";
}

TEST_F(Settings, SaveWritesTheFileByteForByte)
{
    CSettings settings;
    FillEveryField(settings, settings.sDocumentsFolder);
    settings.sSettingsName = L"USB Camera (046d:0825)";
    settings.Save();

    EXPECT_EQ(ReadFile("USB Camera (046d:0825)"), kEveryFieldFile);
    // The field keeps the full path; only the written text uses "~".
    EXPECT_EQ(settings.sBackgroundFilePath,
        WideDocuments() + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
    // The folder must hold only the final file, so whatever Save writes on the way must be gone.
    EXPECT_EQ(fs::directory_iterator(SettingsFolder())->path(), FileOf("USB Camera (046d:0825)"))
        << "no temporary file is left behind";
}

TEST_F(Settings, LoadReadsTheFileBack)
{
    WriteFile("Cam", kEveryFieldFile);
    CSettings loaded;
    loaded.sSettingsName = L"Cam";
    ASSERT_TRUE(loaded.Load());

    CSettings expected;
    FillEveryField(expected, expected.sDocumentsFolder);
    EXPECT_EQ(loaded.sBackgroundFilePath, expected.sBackgroundFilePath);
    EXPECT_EQ(loaded.sMessageText, expected.sMessageText);
    EXPECT_EQ(loaded.iBrightness, -3);
    EXPECT_EQ(loaded.iContrast, INT32_MAX);
    EXPECT_EQ(loaded.bMirrorMessage, 1);
    EXPECT_EQ(loaded.sWebcamName, expected.sWebcamName);
    EXPECT_EQ(loaded.sWebcamResolution, expected.sWebcamResolution);

    // Saving the loaded record reproduces the same bytes, so Load and Save undo each other for
    // every field.
    loaded.Save();
    EXPECT_EQ(ReadFile("Cam"), kEveryFieldFile);
}

TEST_F(Settings, NumbersAreReadAsTheCLibraryReadsALong)
{
    struct Case {
        std::string file;
        LONG expected;
    };
    // The value lies between the space after the key and the line's final ';', and is read with
    // leading white space, an optional sign and digits, stopping at the first other character and
    // saturating at the 32-bit limits. A line without a final ';' gives an empty value, which
    // reads as 0.
    const Case cases[] = {
        {"iGain 50;\r\n", 50},
        // No ";": an empty value.
        {"iGain 50\r\n", 0},
        {"iGain  50;\r\n", 50},
        {"iGain \t\v+12abc;\n", 12},
        {"iGain abc;\n", 0},
        {"iGain -;\n", 0},
        {"iGain 1 2;\n", 1},
        {"iGain 2147483647;\n", INT32_MAX},
        {"iGain 2147483648;\n", INT32_MAX},
        {"iGain 99999999999999999999999;\n", INT32_MAX},
        {"iGain -2147483648;\n", INT32_MIN},
        {"iGain -99999999999;\n", INT32_MIN},
        // The later line wins.
        {"iGain 1;\r\niGain 2;\r\n", 2},
        // No final line end; a lone CR ends no line.
        {"iGain 5;", 5},
        {"iGain 6;\r", 6},
        {"iGain 7;\riGain 8;\n", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadedField(c.file, &CSettings::iGain, 77), c.expected) << c.file;
}

TEST_F(Settings, KeysMatchOnlyExactlyAndOnlyPersistedFields)
{
    struct Case {
        std::string file;
        LONG expected;
    };
    // A key matches only as written, case included, at the very start of the line and followed by
    // a space; "iGainAuto" sets only its own field, never iGain.
    const Case cases[] = {
        {"igain 50;\n", 77},
        {"iGain50;\n", 77},
        {"\n\r\n iGain 50;\n", 77},
        {std::string("iGain\0 50;\n", 11), 77},
        {"iGainAuto 1;\n", 77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadedField(c.file, &CSettings::iGain, 77), c.expected) << c.file;
}

TEST_F(Settings, FlagsHoldOneForAnyNonZeroNumberAndSaveAsOne)
{
    struct Case {
        std::string file;
        BYTE before;
        BYTE expected;
    };
    // before is set opposite to the expected result, so each case shows that Load changed the
    // flag; "x" and a line without ';' both read as 0.
    const Case cases[] = {
        {"bMirror 7;\n", 0, 1},
        {"bMirror -1;\n", 0, 1},
        {"bMirror 0;\n", 1, 0},
        {"bMirror x;\n", 1, 0},
        {"bMirror 1\n", 1, 0},
        {"bMirror 99999999999;\n", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadedField(c.file, &CSettings::bMirror, c.before), c.expected) << c.file;

    WriteFile("Cam", "bMirror 7;\r\n");
    CSettings settings;
    settings.sSettingsName = L"Cam";
    settings.Load();
    settings.Save();
    // The 7 read back is saved as 1.
    EXPECT_NE(ReadFile("Cam").find("\r\nbMirror 1;\r\n"), std::string::npos);
}

TEST_F(Settings, LoadLeavesTheRunningFieldsAlone)
{
    // These keys name runtime fields, which Load must ignore even though the file lists them.
    WriteFile("Cam",
        "sSettingsName Other;\nsDocumentsFolder /x;\nbMessageChanged 0;\nbBackgroundChanged 0;\n"
        "bUseDeviceDefaults 0;\nbPreviewOpen 0;\nsDefaultBackgroundPath /x;\n");
    CSettings settings;
    settings.sSettingsName = L"Cam";
    settings.bMessageChanged = settings.bBackgroundChanged = settings.bUseDeviceDefaults
        = settings.bPreviewOpen = 1;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.sSettingsName, L"Cam");
    EXPECT_EQ(settings.sDocumentsFolder, WideDocuments());
    EXPECT_EQ(settings.sDefaultBackgroundPath,
        WideDocuments() + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
    EXPECT_EQ(settings.bMessageChanged + settings.bBackgroundChanged + settings.bUseDeviceDefaults
            + settings.bPreviewOpen,
        4);
}

TEST_F(Settings, AWebcamWithoutItsOwnFileStartsFromTheDefaultFile)
{
    CSettings settings;
    settings.iGain = 42;
    settings.sWebcamName = L"New Cam";
    settings.sSettingsName = std::wstring(CSettings::kDefaultSettingsName);
    // Under the default name, Save writes the default-settings file.
    settings.Save();
    const std::string defaultFile = ReadFile("WebcamDefaultSettings");

    settings.sSettingsName = settings.sWebcamName;
    settings.iGain = 0;
    // No "New Cam" file exists yet, so Load reads the default file but keeps the record's own
    // name; the next Save writes "New Cam" and leaves the default file as it was.
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.iGain, 42);
    EXPECT_EQ(settings.sSettingsName, L"New Cam");

    settings.iGain = 43;
    settings.Save();
    EXPECT_NE(ReadFile("New Cam").find("\r\niGain 43;\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile("WebcamDefaultSettings"), defaultFile);
}

TEST_F(Settings, WithNeitherFileLoadFailsAndKeepsEveryField)
{
    CSettings settings;
    // A documents string other than the real one shows that no field is reset: even the background
    // path stays as set, while sDefaultBackgroundPath is still filled in.
    FillEveryField(settings, L"/elsewhere");
    settings.sSettingsName = L"Cam";
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.sMessageText, L"  Caf\u00e9; 9~10 \\ \u00bd");
    EXPECT_EQ(settings.iGain, 60);
    EXPECT_EQ(settings.sBackgroundFilePath, L"/elsewhere/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
    EXPECT_EQ(settings.sDefaultBackgroundPath,
        WideDocuments() + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
}

TEST_F(Settings, ANameThatIsNotOneFileNameNeverGetsAFile)
{
    // Each name holds a separator, is a relative step, holds a NUL, is too long once ".txt" is
    // added or is not valid UTF-16, so it cannot be one file name; Load then reads the default
    // file and Save writes nothing anywhere.
    const std::wstring names[] = {
        L"USB/Camera",
        L"../../escape",
        L"/absolute",
        L".",
        L"..",
        std::wstring(L"nul\0cam", 7),
        std::wstring(252, L'x'), // with ".txt" one byte past the longest file name
        L"\xD800surrogate",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(platform::ToUtf8(name));
        WriteFile("WebcamDefaultSettings", "iGain 5;\r\n");
        const auto before = Tree();

        CSettings settings;
        settings.sSettingsName = name;
        ASSERT_TRUE(settings.Load());
        EXPECT_EQ(settings.iGain, 5) << "the default file is read";
        settings.iGain = 9;
        settings.Save();
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(ReadFile("WebcamDefaultSettings"), "iGain 5;\r\n");
    }

    CSettings longest;
    // 251 characters plus ".txt" make 255 bytes, the longest name that is still saved.
    longest.sSettingsName = std::wstring(251, L'x');
    longest.Save();
    EXPECT_TRUE(fs::exists(FileOf(std::string(251, 'x'))));
}

TEST_F(Settings, AFileHeldByAnotherProcessIsNeitherReadNorReplaced)
{
    WriteFile("WebcamDefaultSettings", "iGain 5;\r\n");
    WriteFile("Cam", "iGain 6;\r\n");
    // flock locks belong to the open file description, so this exclusive lock conflicts with any
    // other open of the file, in this process too.
    const int held = ::open(FileOf("Cam").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    CSettings settings;
    settings.sSettingsName = L"Cam";
    ASSERT_TRUE(settings.Load());
    // The locked file is skipped and the default file's 5 is loaded.
    EXPECT_EQ(settings.iGain, 5);
    settings.Save();
    EXPECT_EQ(ReadFile("Cam"), "iGain 6;\r\n");

    ::close(held);
    settings.Save();
    // Once the lock is released the file is replaced, now holding the gain of 5 taken from the
    // default file.
    EXPECT_NE(ReadFile("Cam").find("iGain 5;\r\n"), std::string::npos);
}

TEST_F(Settings, SaveThatCannotWriteLeavesEverythingAsItWas)
{
    // A non-empty folder in the file's place cannot be replaced by a rename, so Save must fail and
    // change nothing.
    fs::create_directory(FileOf("Folder in the way"));
    fs::create_directory(FileOf("Folder in the way") / "inside");
    WriteFile("WebcamDefaultSettings", "iGain 5;\r\n");
    auto before = Tree();
    CSettings settings;
    settings.sSettingsName = L"Folder in the way";
    ASSERT_TRUE(settings.Load());
    settings.Save();
    EXPECT_EQ(Tree(), before);

    // With the settings folder gone, Save creates no folder, and Load then finds neither file.
    fs::remove_all(SettingsFolder());
    before = Tree();
    settings.sSettingsName = L"Cam";
    settings.Save();
    EXPECT_EQ(Tree(), before) << "no folder is created";
    EXPECT_FALSE(settings.Load());
}

// Saving replaces the file by a new one, which takes the old file's mode and owner.
TEST_F(Settings, SaveKeepsTheModeOfTheFileItReplaces)
{
    CSettings settings;
    settings.sSettingsName = L"Cam";
    // The modes differ in group and other bits, so a file saved with one fixed mode would fail at
    // least one of them.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0664)}) {
        WriteFile("Cam", "iGain 5;\r\n");
        fs::permissions(FileOf("Cam"), mode);
        settings.iGain = 6;
        settings.Save();
        EXPECT_NE(ReadFile("Cam").find("iGain 6;"), std::string::npos);
        EXPECT_EQ(fs::status(FileOf("Cam")).permissions(), mode) << std::oct << int(mode);
    }
}

TEST_F(Settings, SaveKeepsTheOwnerOfTheFileItReplaces)
{
    // Giving a file to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteFile("Cam", "iGain 5;\r\n");
    ASSERT_EQ(::chown(FileOf("Cam").c_str(), 4242, 4343), 0);
    CSettings settings;
    settings.sSettingsName = L"Cam";
    settings.Save();
    struct stat status { };
    ASSERT_EQ(::stat(FileOf("Cam").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4242u);
    EXPECT_EQ(status.st_gid, 4343u);
    EXPECT_NE(ReadFile("Cam").find("iGain 0;"), std::string::npos);
}

// Peak resident memory of this process so far.
long PeakMemoryKiB()
{
    // ru_maxrss is in kilobytes on Linux and only ever grows, so a difference shows new peak use.
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Only a regular file up to the largest size is read; anything else in its place is treated
// as a file that cannot be opened, without reading it, waiting on it or holding it in memory.
TEST_F(Settings, LoadReadsOnlyRegularFilesUpToTheLargestSize)
{
    // A file of exactly size bytes that sets iGain to 6.
    auto fileOfSize = [](size_t size) {
        // The prefix and the ";\r\n" ending are subtracted from size, so the result is exactly
        // size bytes, its message padded with 'm'.
        std::string bytes = "iGain 6;\r\nsMessageText ";
        bytes += std::string(size - bytes.size() - 3, 'm') + ";\r\n";
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool read;
    };
    const Case cases[] = {
        {"the largest size",
            [&](const fs::path& p) { std::ofstream(p) << fileOfSize(CSettings::kLargestFile); }, true},
        {"one byte more",
            [&](const fs::path& p) { std::ofstream(p) << fileOfSize(CSettings::kLargestFile + 1); }, false},
        {"1 GiB, sparse",
            [](const fs::path& p) {
                std::ofstream(p) << "iGain 6;\r\n";
                // Resizing leaves a hole, so the file is 1 GiB long without using the disk, and
                // its size alone must keep it from being read.
                fs::resize_file(p, 1ull << 30);
            },
            false},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(FileOf("WebcamDefaultSettings"));
        WriteFile("WebcamDefaultSettings", "iGain 5;\r\n");
        fs::remove_all(FileOf("Cam"));
        c.make(FileOf("Cam"));
        const long peakBefore = PeakMemoryKiB();

        CSettings settings;
        settings.sSettingsName = L"Cam";
        EXPECT_TRUE(settings.Load());
        EXPECT_EQ(settings.iGain, c.read ? 6 : 5);
        // 64 * 1024 KiB is 64 MiB of new peak memory.
        EXPECT_LT(PeakMemoryKiB() - peakBefore, 64 * 1024) << "nothing huge is held";

        // Neither file readable: false, and no field changes.
        fs::remove(FileOf("WebcamDefaultSettings"));
        // The case's file becomes the default file and the named file is gone, so Load has only it
        // to read and returns whether it was read.
        fs::rename(FileOf("Cam"), FileOf("WebcamDefaultSettings"));
        settings.iGain = 7;
        settings.sMessageText = L"kept";
        EXPECT_EQ(settings.Load(), c.read);
        EXPECT_EQ(settings.iGain, c.read ? 6 : 7);
        EXPECT_EQ(settings.sMessageText == L"kept", !c.read);
    }
}

// A record whose file would be larger than Load reads is not saved: the old file stays readable.
TEST_F(Settings, SaveWritesNoFileLargerThanLoadReads)
{
    WriteFile("Cam", "iGain 5;\r\n");
    CSettings settings;
    settings.sSettingsName = L"Cam";
    // kLargestFile characters of message alone pass the limit, so Save keeps the old file.
    settings.sMessageText = std::wstring(CSettings::kLargestFile, L'm');
    settings.Save();
    EXPECT_EQ(ReadFile("Cam"), "iGain 5;\r\n");

    // Characters written in their "\u{...}" form count with every byte.
    settings.sMessageText = std::wstring(CSettings::kLargestFile / 8, L'\u4f60');
    settings.Save();
    EXPECT_EQ(ReadFile("Cam"), "iGain 5;\r\n");
    settings.sMessageText.resize(CSettings::kLargestFile / 8 - 200);
    settings.Save();
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.sMessageText.size(), CSettings::kLargestFile / 8 - 200);
}

} // namespace
} // namespace testapp
