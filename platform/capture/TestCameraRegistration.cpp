/*
 * Installs and removes test cameras as devices of the video-input category in the filter registry,
 * each keyed by the absolute path of its description file. Installing reads and checks the
 * description, removes any test camera already installed from that path, and then writes the
 * device entry and the path under its instance key. Removing finds devices by reading that path
 * back.
 */
#include "platform/capture/TestCameraRegistration.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCameraDescription.h"
#include "platform/com/Registry.h"
#include "platform/com/Text.h"
#include "platform/dshow/graph/FilterRegistry.h"

#include <optional>
#include <vector>

namespace platform {

namespace {

// The file's absolute path as the devices record it.
std::optional<std::wstring> RecordedPath(const std::filesystem::path& descriptionFile)
{
    std::error_code failure;
    // absolute and lexically_normal turn "cams/../a.txt" and "a.txt" into the same text, so that
    // install and remove compare equal strings.
    const std::filesystem::path absolute = std::filesystem::absolute(descriptionFile, failure);
    if (failure)
        return std::nullopt;
    return FromUtf8(absolute.lexically_normal().string());
}

// The description file a device of the video-input category was installed from, or empty.
std::wstring DescriptionFileOf(const std::wstring& instance)
{
    HKEY key = nullptr;
    const std::wstring keyPath = FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, instance);
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, bytes = 0;
    std::wstring path;
    // The first query learns only the type and size; an empty or non-REG_SZ value leaves the path
    // empty. The buffer gets one extra zeroed wchar_t because a stored REG_SZ need not end in a
    // terminator.
    if (RegQueryValueExW(key, kDescriptionFileProperty, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS
        && type == REG_SZ && bytes >= sizeof(wchar_t)) {
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(
                key, kDescriptionFileProperty, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes)
            == ERROR_SUCCESS)
            path = text.data();
    }
    RegCloseKey(key);
    return path;
}

// Removes the test cameras installed from path; whether there was one.
bool RemoveInstalledFrom(const std::wstring& path)
{
    bool removed = false;
    for (const RegisteredFilter& device : FilterRegistry::List(CLSID_VideoInputDeviceCategory)) {
        // Compares the recorded text exactly and removes every match; the result is true if any
        // one removal succeeded.
        if (device.clsid == CLSID_TestCamera && DescriptionFileOf(device.instance) == path)
            removed |= SUCCEEDED(FilterRegistry::Remove(CLSID_VideoInputDeviceCategory, device.instance));
    }
    return removed;
}

} // namespace

HRESULT InstallTestCamera(const std::filesystem::path& descriptionFile, std::string& error)
{
    const std::optional<std::wstring> path = RecordedPath(descriptionFile);
    if (!path)
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    // The description is read before the registry is touched, so a bad file leaves any earlier
    // install in place and puts the reason in error.
    const auto description = TestCameraDescription::Read(descriptionFile, error);
    if (!description)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    RemoveInstalledFrom(*path);
    return InstallCaptureDevice(CLSID_TestCamera, description->name, *path);
}

HRESULT InstallCaptureDevice(
    const CLSID& clsid, const std::wstring& name, const std::wstring& descriptionPath)
{
    RegisteredFilter entry;
    entry.instance = descriptionPath;
    entry.clsid = clsid;
    entry.friendlyName = name;
    // MERIT_DO_NOT_USE keeps the device out of automatic graph building.
    entry.data.merit = MERIT_DO_NOT_USE;
    HRESULT hr = FilterRegistry::Write(CLSID_VideoInputDeviceCategory, entry);
    if (FAILED(hr))
        return hr;
    HKEY key = nullptr;
    const std::wstring keyPath
        = FilterRegistry::InstanceKeyPath(CLSID_VideoInputDeviceCategory, entry.instance);
    LONG result = RegCreateKeyW(HKEY_CLASSES_ROOT, keyPath.c_str(), &key);
    if (result == ERROR_SUCCESS) {
        // The size counts the terminating null; this is the value DescriptionFileOf reads back.
        result = RegSetValueExW(key, kDescriptionFileProperty, 0, REG_SZ,
            reinterpret_cast<const BYTE*>(descriptionPath.c_str()),
            static_cast<DWORD>((descriptionPath.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // ERROR_SUCCESS becomes S_OK.
    return HRESULT_FROM_WIN32(result);
}

HRESULT RemoveTestCamera(const std::filesystem::path& descriptionFile)
{
    const std::optional<std::wstring> path = RecordedPath(descriptionFile);
    if (!path)
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    return RemoveInstalledFrom(*path) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

} // namespace platform
