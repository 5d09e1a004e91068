#pragma once
// Installs test cameras as video-input devices, as a driver installs a webcam: an instance
// key in the video-input category named after the camera, holding its "FriendlyName", the
// test camera's "CLSID" and its "DescriptionFile". The capture server must be registered for
// the devices to bind.
#include "platform/com/ComTypes.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Reads the description for the camera's name and registers it (replacing a camera of the
// same name). HRESULT_FROM_WIN32(ERROR_INVALID_DATA) for a file that is no description, with
// the reason in error. [any thread]
HRESULT InstallTestCamera(const std::filesystem::path& descriptionFile, std::string& error);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when no device of that name is registered.
HRESULT RemoveTestCamera(std::wstring_view friendlyName);

} // namespace platform
