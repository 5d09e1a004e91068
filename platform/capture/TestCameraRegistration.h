#pragma once
// Installs test cameras as video-input devices, as a driver installs a webcam: an instance
// key in the video-input category named after the camera's description file (as a webcam's
// is after its device path), holding its "FriendlyName", the test camera's "CLSID" and its
// "DescriptionFile". Two files that describe cameras of one name are two devices, as two
// webcams of one model are. The capture server must be registered for the devices to bind.
#include "platform/com/ComTypes.h"

#include <filesystem>
#include <string>

namespace platform {

// Reads the description and registers the camera, replacing every device installed from the
// same file before. HRESULT_FROM_WIN32(ERROR_INVALID_DATA) for a file that is no description,
// with the reason in error. [any thread]
HRESULT InstallTestCamera(const std::filesystem::path& descriptionFile, std::string& error);
// Installs a device of any capture class as a test camera is: the instance named after the
// description file's path (as recorded, absolute), its name and class, the path as
// "DescriptionFile". [any thread]
HRESULT InstallCaptureDevice(
    const CLSID& clsid, const std::wstring& name, const std::wstring& descriptionPath);
// Removes the devices installed from the file, which need not exist any more;
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is none. [any thread]
HRESULT RemoveTestCamera(const std::filesystem::path& descriptionFile);

} // namespace platform
