/*
 * Drives in-process class objects against a test server library whose ServerLog records each
 * attach and detach. Before each test, SetUp registers that library's class into the isolated
 * registry. The tests check four things: repeated and concurrent creations share one load,
 * CoFreeUnusedLibraries unloads only once no object or server lock remains, every failure path
 * returns its own HRESULT and clears the out pointer, and COM initialization is counted per
 * thread.
 */
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "tests/platform/com/TestServerEnvironment.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr CLSID CLSID_Elsewhere {
    0x5d1c6e2c, 0x7b3f, 0x4c8e, {0x9a, 0x01, 0x3e, 0x55, 0x20, 0xb7, 0x41, 0x6c}};

// Writes the default value of the class's InprocServer32 key, which is where creation looks up the
// library path. The byte count includes the terminating null. The 39-character buffer holds the
// braced 38-character GUID text plus its terminator.
void RegisterClass(REFCLSID clsid, const std::wstring& library)
{
    wchar_t guid[39];
    ASSERT_EQ(StringFromGUID2(clsid, guid, 39), 39);
    HKEY key;
    ASSERT_EQ(RegCreateKeyW(
                  HKEY_CLASSES_ROOT, (L"CLSID\\" + std::wstring(guid) + L"\\InprocServer32").c_str(), &key),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                  static_cast<DWORD>((library.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

// Widens byte by byte, so it only suits ASCII text such as the server path macros.
std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

class ClassObjectsTest : public TestServerEnvironment {
protected:
    void SetUp() override
    {
        TestServerEnvironment::SetUp();
        RegisterClass(CLSID_TestObject, Wide(TW_TEST_SERVER));
    }
};

TEST_F(ClassObjectsTest, ServerIsLoadedOnceAndUnloadedOnlyWhenItAgrees)
{
    ComPtr<ITestObject> first;
    ComPtr<ITestObject> second;
    ASSERT_EQ(CoCreateInstance(CLSID_TestObject, first), S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, IID_ITestObject, second.ReceiveVoid()), S_OK);
    EXPECT_EQ(first->Answer(), 42);
    // Each CoCreateInstance makes a distinct object, yet the log shows a single attach, so the
    // library was loaded only once.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(ServerLog(), "attach\n");

    CoFreeUnusedLibraries(); // objects alive: DllCanUnloadNow says S_FALSE
    first.Reset();
    // With second still alive, the library must stay loaded even after first is released.
    CoFreeUnusedLibraries();
    EXPECT_EQ(second->Answer(), 42);
    EXPECT_EQ(ServerLog(), "attach\n");

    second.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\ndetach\n");
    // A second call after the unload must not detach again.
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\ndetach\n");

    ASSERT_EQ(CoCreateInstance(CLSID_TestObject, first), S_OK); // loaded afresh
    first.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\ndetach\nattach\ndetach\n");
}

TEST_F(ClassObjectsTest, ServerLockKeepsTheLibrary)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(
                  CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // Keeping a raw pointer plus one extra AddRef lets the test drop the ComPtr and release the
    // last reference by hand, so afterwards only the server lock holds the library.
    IClassFactory* borrowed = factory.Get();
    factory->AddRef();
    factory.Reset();
    borrowed->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\n");
    ASSERT_EQ(CoGetClassObject(
                  CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    factory->LockServer(FALSE);
    factory.Reset();
    // Once the lock is released and the factory dropped, nothing holds the library, so this call
    // unloads it.
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\ndetach\n");
}

TEST_F(ClassObjectsTest, FailuresAreReported)
{
    // Two class ids of the test's own: one registered to a library file that does not exist, one
    // to a library without DllGetClassObject.
    const CLSID missingLibrary {0x11111111, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const CLSID broken {0x22222222, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    RegisterClass(missingLibrary, (Root() / "no-such-server.so").wstring());
    RegisterClass(broken, Wide(TW_BROKEN_SERVER));
    struct Case {
        const CLSID& clsid;
        const IID& iid;
        DWORD context;
        HRESULT expected;
    };
    // The test object does not offer IClassFactory, hence E_NOINTERFACE. Only InprocServer32 is
    // written, so a local-server context finds no registration.
    const Case cases[] = {
        {CLSID_Elsewhere, IID_IUnknown, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {missingLibrary, IID_IUnknown, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
        {broken, IID_IUnknown, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {CLSID_TestObject, IID_IClassFactory, CLSCTX_INPROC_SERVER, E_NOINTERFACE},
        {CLSID_TestObject, IID_IUnknown, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        // object starts out pointing at itself, so finding it null afterwards proves the failing
        // call cleared it.
        void* object = &object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);

    // Junk in the registry file must make the lookup fail with REGDB_E_READREGDB rather than look
    // like an unregistered class.
    std::ofstream(StateDirectory() / "registry", std::ios::trunc) << "damaged";
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
        REGDB_E_READREGDB);
}

TEST_F(ClassObjectsTest, ThreadsCreatingAtOnceShareOneLoad)
{
    std::vector<std::thread> threads;
    // Four threads each create and drop 20 objects at once. Afterwards a single
    // CoFreeUnusedLibraries must leave exactly one attach and one detach, so simultaneous first
    // loads were merged into one.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 20; ++i) {
                ComPtr<ITestObject> object;
                ASSERT_EQ(CoCreateInstance(CLSID_TestObject, object), S_OK);
                EXPECT_EQ(object->Answer(), 42);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    CoFreeUnusedLibraries();
    EXPECT_EQ(ServerLog(), "attach\ndetach\n");
}

TEST(ComInitialization, IsCountedPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second initialization on the same thread returns S_FALSE, even with another model, and
    // still needs its own CoUninitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    std::thread([] {
        // A new thread keeps its own count, so it gets S_OK although the main thread is
        // initialized.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
    CoUninitialize();
    CoUninitialize();
    // Both main-thread calls have been undone, so the count is back at zero and initializing again
    // returns S_OK.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
