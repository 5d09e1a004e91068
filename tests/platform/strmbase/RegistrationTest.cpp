// A server built on the base classes, registered and used through the COM runtime in a
// private state directory, with a recording filter mapper of either generation.
#include "platform/com/ComApi.h"
#include "platform/com/Moniker.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerExports.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/Text.h"
#include "platform/com/Variant.h"
#include "platform/dshow/FilterMapper.h"
#include "tests/platform/strmbase/TestServerClasses.h"
#include "tests/support/IsolatedEnvironment.h"

#include <dlfcn.h>
#include <optional>
#include <string>

namespace {

// The braced GUID form is 38 characters plus a terminator, which fits in 40.
std::wstring GuidText(const GUID& guid)
{
    WCHAR text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Returns nullopt when the key or the value is missing, or when the value does not fit the
// 1024-character buffer. A null name reads the key's default value.
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR buffer[1024] = {};
    DWORD bytes = sizeof(buffer);
    const LONG error = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

// Reads a 4-byte value. The result is nullopt when the key or the value is absent, which the tests
// use to prove removal.
std::optional<DWORD> ReadNumber(HKEY root, const std::wstring& path, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    const LONG error = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::wstring ClassKey(const CLSID& clsid)
{
    return L"CLSID\\" + GuidText(clsid);
}
// Each filter's record lives under HKEY_CURRENT_USER at kFakeMapperRoot followed by the braced
// CLSID.
std::wstring MapperRecord(const CLSID& clsid)
{
    return std::wstring(kFakeMapperRoot) + L"\\" + GuidText(clsid);
}

class Registration : public testsupport::IsolatedEnvironment {
protected:
    // COM starts only after the isolated environment exists and stops before it is torn down, so
    // every registry write lands in the private state.
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        IsolatedEnvironment::TearDown();
    }

    // Makes the fake mapper the class behind clsid, as an installed platform server would be.
    static void InstallMapper(const CLSID& clsid)
    {
        HKEY key = nullptr;
        // The default value of InprocServer32 names the fake mapper's library. Its byte size
        // counts the terminating null.
        ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, (ClassKey(clsid) + L"\\InprocServer32").c_str(), &key),
            ERROR_SUCCESS);
        const std::wstring path = platform::FromUtf8(FAKE_MAPPER_PATH);
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                      static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // When unregister is true, the same library call removes what registration wrote.
    static HRESULT RegisterServer(bool unregister = false)
    {
        return platform::RegisterServerLibrary(TEST_SERVER_PATH, unregister);
    }
};

TEST_F(Registration, WritesTheClassKeysAndRegistersTheFilterOnceHoweverOftenItRuns)
{
    InstallMapper(CLSID_FilterMapper2);
    ASSERT_EQ(RegisterServer(), S_OK);
    ASSERT_EQ(RegisterServer(), S_OK); // the earlier registration is removed first

    // The server path is compared in absolute form, since that is what InprocServer32 is expected
    // to hold.
    const std::wstring server = platform::FromUtf8(std::filesystem::absolute(TEST_SERVER_PATH).string());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedFilter), nullptr), kServedFilterName);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedObject), nullptr), kServedObjectName);
    for (const CLSID* clsid : {&CLSID_ServedFilter, &CLSID_ServedObject}) {
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ClassKey(*clsid) + L"\\InprocServer32", nullptr), server);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ClassKey(*clsid) + L"\\InprocServer32", L"ThreadingModel"),
            L"Both");
    }

    const std::wstring record = MapperRecord(CLSID_ServedFilter);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, record, L"Name"), kServedFilterMapperName);
    // The merit and the counts come from the server's setup data: two pins with one media type
    // each give Pins 2 and PinTypes 2. Mapper 2 shows the second generation took the call.
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Merit"), MERIT_DO_NOT_USE);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Pins"), 2u);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"PinTypes"), 2u);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Mapper"), 2u);
    // The plain object has no registration data: COM knows it, the mapper does not.
    EXPECT_FALSE(ReadNumber(HKEY_CURRENT_USER, MapperRecord(CLSID_ServedObject), L"Merit"));
}

TEST_F(Registration, FallsBackToTheFirstGenerationMapperPinByPin)
{
    // Only the first-generation class is installed. Registration still succeeds, records Mapper 1
    // and keeps the same merit and counts.
    InstallMapper(CLSID_FilterMapper);
    ASSERT_EQ(RegisterServer(), S_OK);
    const std::wstring record = MapperRecord(CLSID_ServedFilter);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Mapper"), 1u);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Merit"), MERIT_DO_NOT_USE);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"Pins"), 2u);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, record, L"PinTypes"), 2u);
}

TEST_F(Registration, WithoutAnyMapperFailsButKeepsTheClassKeys)
{
    // With no mapper class installed, registration fails, but the COM class keys are written
    // before the failure.
    EXPECT_EQ(RegisterServer(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedFilter), nullptr), kServedFilterName);
    // Unregistering cannot reach a mapper either, so the keys stay.
    EXPECT_EQ(RegisterServer(true), REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedFilter), nullptr));
}

TEST_F(Registration, UnregisteringRemovesEverythingAndSucceedsWhenNothingIsThere)
{
    InstallMapper(CLSID_FilterMapper2);
    // Unregistering before anything is registered still answers S_OK.
    EXPECT_EQ(RegisterServer(true), S_OK);
    ASSERT_EQ(RegisterServer(), S_OK);
    EXPECT_EQ(RegisterServer(true), S_OK);
    EXPECT_FALSE(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedFilter), nullptr));
    EXPECT_FALSE(ReadString(HKEY_CLASSES_ROOT, ClassKey(CLSID_ServedObject), nullptr));
    EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, MapperRecord(CLSID_ServedFilter), L"Name"));
}

TEST_F(Registration, TheRegisteredServerMakesItsObjectsAndStaysLoadedWhileOneLives)
{
    InstallMapper(CLSID_FilterMapper2);
    ASSERT_EQ(RegisterServer(), S_OK);

    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(CLSID_ServedFilter, filter), S_OK);
    CLSID clsid {};
    EXPECT_EQ(filter.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ServedFilter);

    // RTLD_NOLOAD only finds a library that is already loaded. A non-null handle proves that
    // CoCreateInstance loaded the server.
    void* library = dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(library, "DllCanUnloadNow"));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    // The live filter keeps DllCanUnloadNow at S_FALSE, so CoFreeUnusedLibraries leaves the
    // library mapped and Pause still runs its code.
    EXPECT_EQ(canUnload(), S_FALSE);
    CoFreeUnusedLibraries();
    EXPECT_EQ(filter->Pause(), S_OK); // still loaded

    ComPtr<IClassFactory> factory;
    ComPtr<IUnknown> unknown;
    // A class object asked for an interface other than IClassFactory fails and leaves the out
    // pointer null.
    EXPECT_EQ(getClassObject(CLSID_ServedFilter, IID_IBaseFilter, unknown.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(unknown);
    // A CLSID that is not in the server's templates gets CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(getClassObject(CLSID_FilterMapper2, IID_IClassFactory, factory.ReceiveVoid()),
        CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_ServedObject, IID_IClassFactory, factory.ReceiveVoid()), S_OK);

    filter.Reset();
    EXPECT_EQ(canUnload(), S_FALSE); // the factory itself is alive
    // The lock keeps the server loaded after the factory is released.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnload(), S_FALSE); // locked
    // A fresh factory undoes the lock. Once it is released too, nothing is held and
    // DllCanUnloadNow answers S_OK.
    ASSERT_EQ(getClassObject(CLSID_ServedObject, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    factory->LockServer(FALSE);
    factory.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(library);
}

// Registrations of the served filter the platform's own filter mapper lists at a minimum merit.
int ListedByTheMapper(DWORD minimumMerit)
{
    // Asks the platform's own mapper, not the fake one, for every filter at or above the merit.
    // Only monikers whose FriendlyName matches the served filter are counted. A moniker that
    // cannot bind its property bag makes the count -1.
    ComPtr<IFilterMapper2> mapper;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, mapper), S_OK);
    ComPtr<IEnumMoniker> filters;
    EXPECT_EQ(mapper->EnumMatchingFilters(filters.Receive(), 0, FALSE, minimumMerit, FALSE, 0, nullptr,
                  nullptr, nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr),
        S_OK);
    int listed = 0;
    ComPtr<IMoniker> moniker;
    // The filters check guards the case where EnumMatchingFilters failed and left no enumerator.
    while (filters && filters->Next(1, moniker.Receive(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        if (moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()) != S_OK)
            return -1;
        VARIANT name;
        VariantInit(&name);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR
            && std::wstring(name.bstrVal) == kServedFilterMapperName)
            ++listed;
        VariantClear(&name);
    }
    return listed;
}

TEST_F(Registration, ThePlatformMapperListsTheFilterOnceAndOnlyAtItsMerit)
{
    // Registering the graph server makes CLSID_FilterMapper2 the platform's mapper here. Two
    // registrations must still list the filter once, and raising the minimum one step above its
    // merit hides it.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_GRAPH_SERVER, false), S_OK);
    ASSERT_EQ(RegisterServer(), S_OK);
    ASSERT_EQ(RegisterServer(), S_OK);
    EXPECT_EQ(ListedByTheMapper(0), 1);
    EXPECT_EQ(ListedByTheMapper(MERIT_DO_NOT_USE), 1);
    EXPECT_EQ(ListedByTheMapper(MERIT_DO_NOT_USE + 1), 0);
    ASSERT_EQ(RegisterServer(true), S_OK);
    EXPECT_EQ(ListedByTheMapper(0), 0);
}

} // namespace
