#pragma once
// A temporary state directory with the filter mapper, the system device enumerator and the
// fake devices registered, and software devices registered in the video-input category as an
// installer would: through the filter mapper, with values of their own under the instance key.
#include "platform/com/Registry.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "tests/platform/dshow/devenum/FakeDeviceClasses.h"
#include "tests/support/ServerEnvironment.h"

#include <string>

class DeviceEnvironment : public testsupport::ServerEnvironment {
protected:
    DeviceEnvironment()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_FAKE_DEVICE_SERVER})
    {
    }

    // Registers a device of class clsid under instance; values (name, text) go beside the
    // mapper's own under its instance key.
    static void RegisterDevice(const std::wstring& instance, const std::wstring& friendlyName,
        std::initializer_list<std::pair<const wchar_t*, std::wstring>> values = {},
        REFCLSID clsid = CLSID_FakeDevice)
    {
        ComPtr<IFilterMapper2> mapper;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, mapper), S_OK);
        const REGFILTER2 data {1, MERIT_DO_NOT_USE, 0, nullptr};
        ASSERT_EQ(mapper->RegisterFilter(clsid, friendlyName.c_str(), nullptr,
                      &CLSID_VideoInputDeviceCategory, instance.c_str(), &data),
            S_OK);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, InstanceKey(instance).c_str(), &key), ERROR_SUCCESS);
        for (const auto& [name, text] : values)
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    static std::wstring InstanceKey(const std::wstring& instance)
    {
        return platform::FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, instance);
    }
    // Takes the friendly name out of a registration, as a damaged installation might.
    static void RemoveFriendlyName(const std::wstring& instance)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, InstanceKey(instance).c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(key, L"FriendlyName"), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};
