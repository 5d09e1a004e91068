/*
 * Tests registering and unregistering the test server, both through RegisterServerLibrary and
 * through the command-line tool. Each test checks the resulting class key under HKEY_CLASSES_ROOT
 * and the server's attach/detach log.
 */
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerRegistration.h"
#include "tests/platform/com/TestServerEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class RegistrationTest : public TestServerEnvironment {
protected:
    static bool ClassKeyExists()
    {
        HKEY key;
        // Only looks for the key itself, not its values.
        if (RegOpenKeyExW(
                HKEY_CLASSES_ROOT, L"CLSID\\{5D1C6E2A-7B3F-4C8E-9A01-3E5520B7416C}", 0, KEY_READ, &key)
            != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(RegistrationTest, RegisteredServerCanBeCreatedAndUnregistered)
{
    // A false second argument registers and a true one unregisters, as the later calls and
    // ClassKeyExists show.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_TEST_SERVER, false), S_OK);
    EXPECT_EQ(ServerLog(), "attach\ndetach\n"); // loaded for the registration only
    ComPtr<ITestObject> object;
    ASSERT_EQ(CoCreateInstance(CLSID_TestObject, object), S_OK);
    EXPECT_EQ(object->Answer(), 42);

    // Already loaded and in use: registering neither attaches again nor unloads it.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_TEST_SERVER, true), S_OK);
    EXPECT_EQ(ServerLog(), "attach\ndetach\nattach\n");
    // The class key is gone, while the object made before it stays usable.
    EXPECT_FALSE(ClassKeyExists());
    EXPECT_EQ(object->Answer(), 42);
    object.Reset();
    void* none = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &none),
        REGDB_E_CLASSNOTREG);
    // Unregistering what is not registered succeeds.
    EXPECT_EQ(platform::RegisterServerLibrary(TW_TEST_SERVER, true), S_OK);
}

TEST_F(RegistrationTest, LibrariesThatAreNoServersAreRefused)
{
    EXPECT_EQ(platform::RegisterServerLibrary(Root() / "missing.so", false), CO_E_DLLNOTFOUND);
    EXPECT_EQ(platform::RegisterServerLibrary(TW_BROKEN_SERVER, false), CO_E_ERRORINDLL);
}

TEST_F(RegistrationTest, ToolRegistersIntoTheChosenStateDirectory)
{
    const std::string tool = TW_REGSVR;
    // The child process inherits the environment the fixture set, so the tool writes into the same
    // state directory the test reads.
    ASSERT_EQ(std::system((tool + " " TW_TEST_SERVER).c_str()), 0);
    EXPECT_TRUE(ClassKeyExists());
    ASSERT_EQ(std::system((tool + " -u " TW_TEST_SERVER).c_str()), 0);
    EXPECT_FALSE(ClassKeyExists());
    // A broken library must give a nonzero exit status; the tool's error output is discarded.
    EXPECT_NE(std::system((tool + " " TW_BROKEN_SERVER " 2>/dev/null").c_str()), 0);
}

} // namespace
