// The state directory and its files are trusted only when they are the user's own and no one
// else can write them, and read only when they are regular files of sane size: a planted
// registry must never load the server it names, and a file that never ends must not hang.
#include "platform/com/ComApi.h"
#include "platform/com/Profile.h"
#include "platform/com/Registry.h"
#include "platform/com/StateDirectory.h"
#include "tests/platform/com/TestServerEnvironment.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Any id other than the running user's serves here; handing a file to it needs root.
constexpr uid_t kOtherUser = 4242;

std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// Writes the test server's InprocServer32 entry directly and returns the first failing status, so
// callers can see a refused registry.
LONG RegisterTestServer()
{
    const std::wstring library = Wide(TW_TEST_SERVER);
    HKEY key = nullptr;
    LONG result = RegCreateKeyW(
        HKEY_CLASSES_ROOT, L"CLSID\\{5D1C6E2A-7B3F-4C8E-9A01-3E5520B7416C}\\InprocServer32", &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
        static_cast<DWORD>((library.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result;
}

std::wstring ProfileValue()
{
    wchar_t buffer[16];
    // "default" comes back when the profile is missing or refused; 16 characters are enough for
    // the values used here.
    GetProfileStringW(L"Quartz", L"EffectStart", L"default", buffer, 16);
    return buffer;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A registry naming the test server and a profile with a value of its own, both in place.
class StateFixture : public TestServerEnvironment {
protected:
    // Both stores are proven readable before a row breaks one, so a later failure comes from the
    // row.
    void SetUp() override
    {
        TestServerEnvironment::SetUp();
        ASSERT_EQ(RegisterTestServer(), ERROR_SUCCESS);
        std::ofstream(StateDirectory() / "win.ini") << "[Quartz]\nEffectStart=3.5\n";
        ASSERT_EQ(ProfileValue(), L"3.5");
    }
    fs::path Registry() const { return StateDirectory() / "registry"; }
};

// What a row does to the state: the directory, the registry or the profile.
enum class Target { Directory, Registry, Profile };

struct UnsafeCase {
    const char* name;
    Target target;
    mode_t mode; // the mode given to the target, or 0 to keep it
    bool otherOwner; // the target is handed to another user (only root can do that)
};

class UnsafeStateTest : public StateFixture, public ::testing::WithParamInterface<UnsafeCase> { };

TEST_P(UnsafeStateTest, IsRefusedWithAReasonAndNothingIsLoaded)
{
    const UnsafeCase& c = GetParam();
    if (c.otherOwner && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const fs::path path = c.target == Target::Directory ? StateDirectory()
        : c.target == Target::Registry                  ? Registry()
                                                        : StateDirectory() / "win.ini";
    // Read before the damage, so the test can show that a refused registry was never rewritten.
    const std::string registryBefore = ReadAll(Registry());
    // A mode of 0 means keep the current mode, so chmod is skipped.
    ASSERT_TRUE(c.mode == 0 || chmod(path.c_str(), c.mode) == 0);
    ASSERT_TRUE(!c.otherOwner || chown(path.c_str(), kOtherUser, kOtherUser) == 0);

    ::testing::internal::CaptureStderr();
    void* object = &object;
    // All three accesses run while stderr is captured, so the refusal message can be checked
    // afterwards.
    const HRESULT created
        = CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
    HKEY key = nullptr;
    const LONG written = RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Planted", &key);
    const std::wstring profile = ProfileValue();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    // Breaking the directory refuses both stores; breaking one file refuses only that store.
    const bool registryRefused = c.target != Target::Profile;
    const bool profileRefused = c.target != Target::Registry;
    if (registryRefused) {
        EXPECT_EQ(created, REGDB_E_READREGDB);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(ServerLog(), ""); // never attached
        // Writing is refused too, so a planted registry is never extended.
        EXPECT_EQ(written, ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadAll(Registry()), registryBefore);
    } else {
        EXPECT_EQ(created, S_OK);
        if (SUCCEEDED(created))
            static_cast<IUnknown*>(object)->Release();
    }
    if (key)
        RegCloseKey(key);
    EXPECT_EQ(profile, profileRefused ? L"default" : L"3.5");
    // Every row must print a refusal naming the exact path it refused.
    EXPECT_NE(errors.find("refusing " + path.string() + ": "), std::string::npos) << errors;

    // Put right, the same state is used again.
    ASSERT_TRUE(!c.otherOwner || chown(path.c_str(), geteuid(), getegid()) == 0);
    // 0700 for the directory and 0600 for the files restore the modes that are accepted.
    ASSERT_EQ(chmod(path.c_str(), c.target == Target::Directory ? 0700 : 0600), 0);
    EXPECT_EQ(ProfileValue(), L"3.5");
    ComPtr<ITestObject> loaded;
    ASSERT_EQ(CoCreateInstance(CLSID_TestObject, loaded), S_OK);
    EXPECT_EQ(loaded->Answer(), 42);
}

// The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Rows, UnsafeStateTest,
    ::testing::Values(UnsafeCase {"WorldWritableDirectory", Target::Directory, 0777, false},
        UnsafeCase {"GroupWritableDirectory", Target::Directory, 0770, false},
        UnsafeCase {"WorldWritableRegistry", Target::Registry, 0646, false},
        UnsafeCase {"GroupWritableProfile", Target::Profile, 0620, false},
        UnsafeCase {"DirectoryOfAnotherUser", Target::Directory, 0, true},
        UnsafeCase {"RegistryOfAnotherUser", Target::Registry, 0, true},
        UnsafeCase {"ProfileOfAnotherUser", Target::Profile, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that are not regular or too large are damaged stores: read never, block never.
struct DamagedCase {
    const char* name;
    void (*make)(const fs::path& path);
};

void MakeFifo(const fs::path& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

void MakeEndless(const fs::path& path)
{
    // A symlink to /dev/zero opens like a file but never ends.
    fs::create_symlink("/dev/zero", path);
}

void MakeHuge(const fs::path& path)
{
    std::ofstream(path) << "x";
    fs::resize_file(path, 64 << 20); // sparse: costs no disk
}

class DamagedStateTest : public StateFixture, public ::testing::WithParamInterface<DamagedCase> { };

TEST_P(DamagedStateTest, RegistryAndProfileAreDamagedStores)
{
    // Both stores are removed first, so make can create its fifo, link or large file at the same
    // paths.
    fs::remove(Registry());
    fs::remove(StateDirectory() / "win.ini");
    GetParam().make(Registry());
    GetParam().make(StateDirectory() / "win.ini");

    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // Each access must return at once; blocking on opening the fifo, or reading /dev/zero to its
    // end, would hang the test.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key), ERROR_BADDB);
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
        REGDB_E_READREGDB);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Lost", &key), ERROR_BADDB);
    EXPECT_EQ(ProfileValue(), L"default");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Only the registry message is checked; the profile just has to fall back to its default.
    EXPECT_NE(errors.find("ignoring " + Registry().string() + " as damaged"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedStateTest,
    ::testing::Values(DamagedCase {"NamedPipe", MakeFifo}, DamagedCase {"DevZero", MakeEndless},
        DamagedCase {"SixtyFourMegabytes", MakeHuge}),
    [](const auto& info) { return std::string(info.param.name); });

class StateDirectoryTest : public testsupport::IsolatedEnvironment { };

TEST_F(StateDirectoryTest, ComesFromTheEnvironmentElseTheHomeInThePasswordDatabase)
{
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    struct Case {
        const char* chosen;
        const char* state;
        const char* home;
        fs::path expected;
    };
    // Rows in order: the explicit variable wins, then XDG_STATE_HOME with a subdirectory added,
    // then HOME. Empty values count as unset, and with nothing set the home comes from the
    // password database.
    const Case cases[] = {
        {"/chosen", "/state", "/home/a", "/chosen"},
        {nullptr, "/state", "/home/a", "/state/tarnwick"},
        {nullptr, nullptr, "/home/a", "/home/a/.local/state/tarnwick"},
        {"", "", "", fs::path(user->pw_dir) / ".local/state/tarnwick"},
        {nullptr, nullptr, nullptr, fs::path(user->pw_dir) / ".local/state/tarnwick"},
    };
    const auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // All three variables are set or cleared on every row, so no row inherits a value from the one
    // before.
    for (const auto& c : cases) {
        set(platform::kStateDirectoryVariable, c.chosen);
        set("XDG_STATE_HOME", c.state);
        set("HOME", c.home);
        EXPECT_EQ(platform::StateDirectory(), c.expected) << (c.home ? c.home : "no HOME");
    }
}

TEST_F(StateDirectoryTest, AMissingDirectoryIsMadePrivate)
{
    const fs::path fresh = Root() / "new" / "state";
    setenv(platform::kStateDirectoryVariable, fresh.c_str(), 1);
    // Creating a key makes the missing state directory, parents included, and it must come out
    // with owner-only access.
    ASSERT_EQ(RegisterTestServer(), ERROR_SUCCESS);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_all);
}

} // namespace
