#include "platform/capture/TestCameraRegistration.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCameraDescription.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/dshow/graph/FilterRegistry.h"

namespace platform {

HRESULT InstallTestCamera(const std::filesystem::path& descriptionFile, std::string& error)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(descriptionFile, failure);
    if (failure)
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    const auto description = TestCameraDescription::Read(absolute, error);
    if (!description)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    RegisteredFilter entry;
    entry.instance = description->name;
    entry.clsid = CLSID_TestCamera;
    entry.friendlyName = description->name;
    entry.data.merit = MERIT_DO_NOT_USE;
    HRESULT hr = FilterRegistry::Write(CLSID_VideoInputDeviceCategory, entry);
    if (FAILED(hr))
        return hr;
    HKEY key = nullptr;
    const std::wstring keyPath
        = FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, entry.instance);
    LONG result = RegCreateKeyW(HKEY_CLASSES_ROOT, keyPath.c_str(), &key);
    if (result == ERROR_SUCCESS) {
        const std::wstring path = FromUtf8(absolute.lexically_normal().string());
        result = RegSetValueExW(key, kDescriptionFileProperty, 0, REG_SZ,
            reinterpret_cast<const BYTE*>(path.c_str()),
            static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    return HRESULT_FROM_WIN32(result);
}

HRESULT RemoveTestCamera(std::wstring_view friendlyName)
{
    return FilterRegistry::Remove(CLSID_VideoInputDeviceCategory, friendlyName);
}

} // namespace platform
