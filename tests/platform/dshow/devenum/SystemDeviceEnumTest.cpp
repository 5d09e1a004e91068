// The system device enumerator as clients use it: created through COM, its monikers bound
// to the device filters and to their property bags.
#include "platform/capture/CaptureClasses.h"
#include "platform/com/MapPropertyBag.h"
#include "platform/com/Moniker.h"
#include "platform/dshow/Capture.h"
#include "platform/dshow/devenum/DeviceMoniker.h"
#include "platform/dshow/devenum/HiddenVideoNodes.h"
#include "tests/platform/dshow/devenum/DeviceEnvironment.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A text value of a bag, or "<error>" when it cannot be read as text.
std::wstring ReadText(IPropertyBag* bag, const wchar_t* name)
{
    // VariantClear frees the BSTR only after the text has been copied into the string.
    VARIANT value;
    VariantInit(&value);
    std::wstring text = L"<error>";
    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
        text = value.bstrVal;
    VariantClear(&value);
    return text;
}

// "<no bag>" marks a failed bind, while "<error>" marks a value that could not be read.
std::wstring FriendlyName(IMoniker* moniker)
{
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())))
        return L"<no bag>";
    return ReadText(bag.Get(), L"FriendlyName");
}

// What the device filter the moniker binds to was handed, as it saves it.
ComPtr<IPropertyBag> HandedOver(IMoniker* moniker)
{
    // Binds the device with a fresh bind context. A filter without IPersistPropertyBag gives back
    // an empty bag.
    ComPtr<IBindCtx> context;
    EXPECT_EQ(CreateBindCtx(0, context.Receive()), S_OK);
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(moniker->BindToObject(context.Get(), nullptr, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    ComPtr<IPropertyBag> saved = ComPtr<IPropertyBag>::Adopt(new platform::MapPropertyBag);
    if (ComPtr<IPersistPropertyBag> persist = filter.As<IPersistPropertyBag>()) {
        EXPECT_EQ(persist->Save(saved.Get(), TRUE, TRUE), S_OK);
    }
    return saved;
}

class SystemDeviceEnumTest : public DeviceEnvironment {
protected:
    // The monikers of the category, after whatever webcams this machine has.
    std::vector<ComPtr<IMoniker>> Devices(REFCLSID category = CLSID_VideoInputDeviceCategory)
    {
        ComPtr<ICreateDevEnum> devices;
        EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, devices), S_OK);
        ComPtr<IEnumMoniker> monikers;
        EXPECT_EQ(devices->CreateClassEnumerator(category, monikers.Receive(), 0), S_OK);
        std::vector<ComPtr<IMoniker>> list;
        ComPtr<IMoniker> moniker;
        // The loop stops at the first Next that is not S_OK. The null check covers S_FALSE from
        // CreateClassEnumerator, which leaves no enumerator.
        while (monikers && monikers->Next(1, moniker.Receive(), nullptr) == S_OK)
            list.push_back(moniker);
        // Webcams of the machine come first in this category, so dropping as many entries as
        // ListV4l2CaptureDevices reports leaves only the registered devices. With one webcam and
        // two test devices, 3 monikers become 2.
        if (category == CLSID_VideoInputDeviceCategory)
            list.erase(
                list.begin(), list.begin() + static_cast<long>(platform::ListV4l2CaptureDevices().size()));
        return list;
    }
};

} // namespace

TEST_F(SystemDeviceEnumTest, ACategoryWithoutDevicesGivesSFalseAndNoEnumerator)
{
    constexpr CLSID kEmptyCategory {
        0x2d5e0f7a, 0x1c3b, 0x4a9e, {0x8f, 0x01, 0x6a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f}};
    ComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, devices), S_OK);
    // A non-null marker, so the test can see that the call writes nullptr when it returns S_FALSE.
    IEnumMoniker* monikers = reinterpret_cast<IEnumMoniker*>(1);
    EXPECT_EQ(devices->CreateClassEnumerator(kEmptyCategory, &monikers, 0), S_FALSE);
    EXPECT_EQ(monikers, nullptr);
    EXPECT_EQ(devices->CreateClassEnumerator(kEmptyCategory, nullptr, 0), E_POINTER);
}

TEST_F(SystemDeviceEnumTest, RegisteredDevicesBindToTheirFilterWithTheirInstanceValues)
{
    RegisterDevice(L"Camera A", L"Test Camera A", {{kDescriptionFileProperty, L"/tmp/a.camera"}});
    RegisterDevice(L"Camera B", L"Test Camera B", {{kDescriptionFileProperty, L"/tmp/b.camera"}});

    const auto devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(FriendlyName(devices[0].Get()), L"Test Camera A");
    EXPECT_EQ(FriendlyName(devices[1].Get()), L"Test Camera B");
    // The description path reaches the filter through Load, and Save writes it back; that proves
    // the instance values were handed over.
    const ComPtr<IPropertyBag> handed = HandedOver(devices[1].Get());
    EXPECT_EQ(ReadText(handed.Get(), kDescriptionFileProperty), L"/tmp/b.camera");
    EXPECT_EQ(ReadText(handed.Get(), L"FriendlyName"), L"Test Camera B");
}

TEST_F(SystemDeviceEnumTest, AMonikerOutlivesTheEnumeratorAndTheServerUnloadSweep)
{
    RegisterDevice(L"Camera", L"Kept Camera");
    ComPtr<IMoniker> kept = Devices()[0];
    // The unload sweep must not unload the server while the moniker still holds a reference into
    // it.
    CoFreeUnusedLibraries();
    EXPECT_EQ(FriendlyName(kept.Get()), L"Kept Camera");
}

TEST_F(SystemDeviceEnumTest, BindingFailsForADeviceThatCannotBeMadeOrLoaded)
{
    constexpr CLSID kUnregistered {
        0x2d5e0f7a, 0x1c3b, 0x4a9e, {0x8f, 0x01, 0x6a, 0x2b, 0x3c, 0x4d, 0x5e, 0x70}};
    // The class is registered in the category but no server makes it, so its moniker exists yet
    // binding cannot create the filter.
    RegisterDevice(L"1 Gone", L"Uninstalled", {}, kUnregistered);
    // Load returns E_FAIL for "refuse", and binding passes that result on.
    RegisterDevice(L"2 Refusing", L"Refusing", {{kKsAnswerProperty, L"refuse"}});
    const auto devices = Devices();
    ASSERT_EQ(devices.size(), 2u);
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(devices[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid()),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(devices[1]->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid()), E_FAIL);
    // After both failed binds the out pointer is still empty.
    EXPECT_FALSE(filter);
    // The storage needs no object: the name is still there.
    EXPECT_EQ(FriendlyName(devices[0].Get()), L"Uninstalled");
}

TEST_F(SystemDeviceEnumTest, TheBagReadsTheInstanceKeyAsItIsAndIsReadOnly)
{
    RegisterDevice(L"Camera", L"Named");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, InstanceKey(L"Camera").c_str(), &key), ERROR_SUCCESS);
    const DWORD number = 42;
    // A DWORD value the mapper never wrote, to show the bag hands back registry values in their
    // own type.
    RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(Devices()[0]->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);

    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(bag->Read(L"Number", &value, nullptr), S_OK);
    // A REG_DWORD comes back as VT_I4.
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 42);
    // Asking for a BSTR by presetting the variant's type gives a type mismatch rather than a
    // conversion.
    value.vt = VT_BSTR;
    EXPECT_EQ(bag->Read(L"Number", &value, nullptr), DISP_E_TYPEMISMATCH);
    // Resets the variant to empty after the failed read, so the calls below get a clean variant.
    VariantInit(&value);
    EXPECT_EQ(bag->Read(L"Missing", &value, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(bag->Write(L"FriendlyName", &value), E_ACCESSDENIED);

    RemoveFriendlyName(L"Camera");
    // The bag reads the registry each time, so a value removed after the bag was made is already
    // missing on the next Read.
    EXPECT_EQ(bag->Read(L"FriendlyName", &value, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ComPtr<IMoniker> moniker;
    // The storage offers only IPropertyBag; asking it for IMoniker gives E_NOINTERFACE.
    EXPECT_EQ(
        Devices()[0]->BindToStorage(nullptr, nullptr, IID_IMoniker, moniker.ReceiveVoid()), E_NOINTERFACE);
}

TEST_F(SystemDeviceEnumTest, AWebcamMonikerNamesTheCardAndHandsTheSourceItsDevicePath)
{
    const platform::V4l2DeviceInfo webcam {"/dev/video7", "USB Camera \xc3\xa9", "usb-1"};
    ComPtr<IMoniker> moniker = ComPtr<IMoniker>::Adopt(platform::DeviceMoniker::ForV4l2Device(webcam));
    EXPECT_EQ(FriendlyName(moniker.Get()), L"USB Camera \u00e9");
    // The fake server stands in for the webcam source class here.
    const ComPtr<IPropertyBag> handed = HandedOver(moniker.Get());
    EXPECT_EQ(ReadText(handed.Get(), kDevicePathProperty), L"/dev/video7");
}

TEST_F(SystemDeviceEnumTest, RecordedNodesAreHiddenByTheirBusInformationOnly)
{
    ASSERT_EQ(platform::RecordHiddenVideoNode("platform:v4l2loopback-000", L"Virtual Camera"), S_OK);
    ASSERT_EQ(platform::RecordHiddenVideoNode("odd\\bus", L"Other"), S_OK);
    // Empty bus information cannot be recorded.
    EXPECT_EQ(platform::RecordHiddenVideoNode("", L"Nobody"), E_INVALIDARG);
    struct Case {
        const char* busInfo;
        bool hidden;
    };
    // Matching uses the whole string: loopback-001 stays visible though loopback-000 is hidden,
    // the backslash counts as an ordinary character, and an empty string is never hidden.
    const Case cases[] = {
        {"platform:v4l2loopback-000", true},
        {"odd\\bus", true},
        {"platform:v4l2loopback-001", false}, // another loopback device stays a webcam
        {"usb-0000:00:14.0-1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsHiddenVideoNode(c.busInfo), c.hidden) << c.busInfo;
}
