/*
 * Tests the registry emulation stored in the registry file of an isolated state directory. Small
 * helpers wrap the Win32 calls. Query does the usual size-then-data pair of reads, Subkeys
 * enumerates until ERROR_NO_MORE_ITEMS, and Key closes its handle at scope end. The tests cover
 * values of every type surviving a trip through the file, and names that match regardless of case
 * yet keep their case. They also cover ordered enumeration and buffer-size errors, missing and
 * deleted keys, and a damaged file that is refused and left untouched. Concurrent writers, in
 * threads and in forked processes, must lose nothing.
 */
#include "platform/com/Registry.h"

#include "platform/com/StateDirectory.h"
#include "tests/support/IsolatedEnvironment.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

LONG SetString(HKEY key, LPCWSTR name, const std::wstring& text)
{
    // The byte count includes the terminating null.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG SetDword(HKEY key, LPCWSTR name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const Value&) const = default;
};

std::optional<Value> Query(HKEY key, LPCWSTR name)
{
    Value value;
    DWORD bytes = 0;
    // The first call passes no buffer and only learns the size; the second reads into a buffer of
    // that size. Either failure gives nullopt, so a missing value and a failed read look the same
    // to callers.
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(bytes);
    if (RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::wstring Text(const Value& value)
{
    // A trailing odd byte is dropped, and the null stored with REG_SZ stays part of the text.
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.data.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::vector<std::wstring> Subkeys(HKEY key)
{
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each round because the call overwrites it with the length of the name returned.
        DWORD capacity = 256;
        const LONG status = RegEnumKeyExW(key, i, name, &capacity, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            // Any status other than ERROR_NO_MORE_ITEMS ends the walk as a test failure.
            EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
            return names;
        }
        // capacity now holds the name's length without its terminator.
        names.emplace_back(name, capacity);
    }
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An open key, closed at the end of the scope.
class Key {
public:
    // RegCreateKeyW opens the key if it exists, so Key also serves to reopen one.
    Key(HKEY parent, LPCWSTR subKey) { EXPECT_EQ(RegCreateKeyW(parent, subKey, &m_key), ERROR_SUCCESS); }
    ~Key() { RegCloseKey(m_key); }
    operator HKEY() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

class RegistryTest : public testsupport::IsolatedEnvironment { };

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheFile)
{
    // Tab, newline, carriage return, backslash, non-ASCII characters and a control character all
    // have to pass through the file unchanged.
    const std::wstring awkward = L"tab\there, line\nend\r, back\\slash, \u00e9\U0001F600, \x01";
    const BYTE binary[] = {0x00, 0xFF, 0x7F, 0x0A};
    const BYTE unterminated[] = {'a', 0, 0}; // REG_SZ data of no whole character
    {
        Key key(HKEY_CLASSES_ROOT, L"CLSID\\{8B498501-1218-11CF-ADC4-00A0D100041B}\\InprocServer32");
        ASSERT_EQ(SetString(key, nullptr, awkward), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, L"Threading\tModel", L"Both"), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, L"Merit", 0x200000), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, L"Data", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
        // Zero-length data with a null pointer must store an empty value, not fail.
        ASSERT_EQ(RegSetValueExW(key, L"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, L"Odd", 0, REG_SZ, unterminated, sizeof unterminated), ERROR_SUCCESS);
    }
    // A second state directory holding only a copy of the file: everything read there came
    // through the file.
    const auto copy = Root() / "copy";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(StateDirectory() / "registry", copy / "registry");
    // From here on, every call reads the copy.
    setenv(platform::kStateDirectoryVariable, copy.c_str(), 1);

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                  L"CLSID\\{8B498501-1218-11CF-ADC4-00A0D100041B}\\InprocServer32", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    auto text = Query(key, nullptr);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, REG_SZ);
    // The stored terminator comes back as part of the data.
    EXPECT_EQ(Text(*text), awkward + L'\0');
    EXPECT_EQ(Text(*Query(key, L"Threading\tModel")), std::wstring(L"Both") + L'\0');
    const DWORD merit = 0x200000;
    // The DWORD comes back as the same four bytes that were written.
    EXPECT_EQ(Query(key, L"Merit"),
        (Value {
            REG_DWORD, {reinterpret_cast<const BYTE*>(&merit), reinterpret_cast<const BYTE*>(&merit) + 4}}));
    EXPECT_EQ(Query(key, L"Data"), (Value {REG_BINARY, {std::begin(binary), std::end(binary)}}));
    EXPECT_EQ(Query(key, L"Empty"), (Value {REG_BINARY, {}}));
    // Data that is not a whole number of wide characters is kept byte for byte.
    EXPECT_EQ(Query(key, L"Odd"), (Value {REG_SZ, {std::begin(unterminated), std::end(unterminated)}}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase)
{
    {
        Key key(HKEY_CURRENT_USER, L"Software\\Tarnwick");
        ASSERT_EQ(SetDword(key, L"Volume", 1), ERROR_SUCCESS);
        // VOLUME overwrites Volume instead of adding a second value.
        ASSERT_EQ(SetDword(key, L"VOLUME", 2), ERROR_SUCCESS);
    }
    // Other case reaches the same key.
    Key again(HKEY_CURRENT_USER, L"SOFTWARE\\tarnwick");
    // Only one Software key exists, and it keeps the case it was first created with.
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER), std::vector<std::wstring> {L"Software"});
    HKEY software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(software), std::vector<std::wstring> {L"Tarnwick"});
    RegCloseKey(software);
    const auto value = Query(again, L"volume");
    ASSERT_TRUE(value);
    // The first byte of the stored DWORD is 2, from the second write.
    EXPECT_EQ(value->data[0], 2);
}

TEST_F(RegistryTest, SubkeysAreListedInOrderAndBuffersAreChecked)
{
    Key parent(HKEY_LOCAL_MACHINE, L"Parent");
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"})
        Key child(parent, name);
    // Listing follows name order regardless of case, not creation order: Alpha, beta, gamma.
    EXPECT_EQ(Subkeys(parent), (std::vector<std::wstring> {L"Alpha", L"beta", L"gamma"}));

    wchar_t name[5];
    DWORD capacity = 5; // "Alpha" and its terminator need 6
    EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &capacity, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    ASSERT_EQ(SetString(parent, L"Name", L"long text"), ERROR_SUCCESS);
    BYTE small[4];
    DWORD bytes = sizeof small;
    EXPECT_EQ(RegQueryValueExW(parent, L"Name", nullptr, nullptr, small, &bytes), ERROR_MORE_DATA);
    // "long text" is 9 characters plus a terminator, so bytes is set to the needed 10 wide
    // characters.
    EXPECT_EQ(bytes, 10 * sizeof(wchar_t));
}

TEST_F(RegistryTest, MissingKeysAndValues)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // With nothing written, the root has no subkeys.
    EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), std::vector<std::wstring> {});
    Key present(HKEY_CLASSES_ROOT, L"CLSID");
    DWORD bytes = 0;
    EXPECT_EQ(RegQueryValueExW(present, L"None", nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(present, L"None"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\Nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS); // predefined: nothing to close
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeysAndValues)
{
    Key root(HKEY_CLASSES_ROOT, L"Root");
    Key leaf(HKEY_CLASSES_ROOT, L"Root\\Branch\\Leaf");
    ASSERT_EQ(SetDword(leaf, L"Value", 7), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(root, L"Kept", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(root, L"KEPT"), ERROR_SUCCESS);
    EXPECT_FALSE(Query(root, L"Kept"));

    EXPECT_EQ(RegDeleteKeyW(root, L"Branch"), ERROR_ACCESS_DENIED); // it has a subkey
    ASSERT_EQ(RegDeleteTreeW(root, L"BRANCH"), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(root), std::vector<std::wstring> {});
    // The handle still names the deleted key; it now answers that the key is gone.
    EXPECT_EQ(SetDword(leaf, L"Value", 8), ERROR_KEY_DELETED);
    DWORD bytes = 0;
    EXPECT_EQ(RegQueryValueExW(leaf, L"Value", nullptr, nullptr, nullptr, &bytes), ERROR_KEY_DELETED);

    Key child(root, L"Child");
    ASSERT_EQ(SetDword(root, L"Own", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS); // everything below, the key stays
    EXPECT_EQ(Subkeys(root), std::vector<std::wstring> {});
    EXPECT_FALSE(Query(root, L"Own"));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Root"), ERROR_SUCCESS);
    // Deleting again reports the key as gone.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Root"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DamagedFileIsReportedAndKept)
{
    // Each text breaks the file in one way: empty, wrong header, cut off, a value before any key,
    // a dword too large for 32 bits, a bad escape, malformed hex data, an empty key name, and a
    // stray 0xff byte in a key name.
    const char* damaged[] = {
        "",
        "not a registry\n",
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\tCLSID", // cut off mid-line
        "tarnwick-registry\t1\nvalue\tname\tdword\t1\n", // a value with no key
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\nvalue\tx\tdword\t99999999999\n",
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\nvalue\tx\tsz\tbad\\q\n",
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\nvalue\tx\thex:3\tabc\n",
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\t\n",
        "tarnwick-registry\t1\nkey\tHKEY_CLASSES_ROOT\tCLSID\xff\n",
    };
    const auto path = StateDirectory() / "registry";
    // Every kind of access, read or write, must answer ERROR_BADDB. The file must read back
    // exactly as written, so nothing repaired or overwrote it.
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        HKEY key = nullptr;
        DWORD bytes = 0;
        wchar_t name[16];
        DWORD capacity = 16;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(RegQueryValueExW(HKEY_CLASSES_ROOT, L"x", nullptr, nullptr, nullptr, &bytes), ERROR_BADDB);
        EXPECT_EQ(RegEnumKeyExW(HKEY_CLASSES_ROOT, 0, name, &capacity, nullptr, nullptr, nullptr, nullptr),
            ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, L"New", &key), ERROR_BADDB);
        EXPECT_EQ(SetDword(HKEY_CLASSES_ROOT, L"x", 1), ERROR_BADDB);
        EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, nullptr), ERROR_BADDB);
        EXPECT_EQ(ReadFile(path), text);
    }
}

// With 4 writers of 25 values each, ExpectEveryValue looks for 100 subkeys and 100 values.
constexpr int kWriters = 4;
constexpr int kValuesEach = 25;

void WriteValues(int writer)
{
    for (int i = 0; i < kValuesEach; ++i) {
        // Names such as w0v0 through w3v24 never collide between writers.
        const std::wstring name = L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(i);
        // Every writer also creates keys of its own, so keys and values interleave.
        HKEY key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, (L"Shared\\" + name).c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
        // Shared is reopened for every value, so each write goes through a fresh open.
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Shared", &key), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

void ExpectEveryValue(int writers)
{
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Every name was made both a subkey and a value of Shared, so the subkey count equals writers
    // times values.
    EXPECT_EQ(Subkeys(key).size(), static_cast<size_t>(writers * kValuesEach));
    for (int writer = 0; writer < writers; ++writer) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::wstring name = L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(i);
            const auto value = Query(key, name.c_str());
            ASSERT_TRUE(value) << writer << ' ' << i;
            // Each value stores its index, which is below 25 and so fits in the first byte.
            EXPECT_EQ(value->data[0], i);
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, ConcurrentThreadsLoseNothingAndReadersSeeWholeTrees)
{
    std::atomic<bool> done {false};
    // While the writers run, the reader keeps querying a value nobody writes. Any answer other
    // than ERROR_FILE_NOT_FOUND means it saw a partial or damaged tree.
    std::thread reader([&] {
        while (!done) {
            DWORD bytes = 0;
            const LONG status = RegQueryValueExW(HKEY_CURRENT_USER, L"x", nullptr, nullptr, nullptr, &bytes);
            ASSERT_EQ(status, ERROR_FILE_NOT_FOUND);
        }
    });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.emplace_back(WriteValues, writer);
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();
    ExpectEveryValue(kWriters);
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNothing)
{
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        // Each child writes from a separate process, so the writers' updates meet only in the
        // registry file.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteValues(writer);
            // _exit skips atexit handlers and test teardown in the child; the exit status carries
            // whether any assertion failed.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child passes only if it exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectEveryValue(kWriters);
}

} // namespace
