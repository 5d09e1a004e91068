#pragma once
// Why a webcam could not be opened, configured or streamed, in terms the caller can name to
// the user.
#include <cstdint>

namespace platform {

enum class CaptureError : uint8_t {
    None,
    NotFound,
    AccessDenied,
    Busy, // another program holds the device
    Gone, // the device vanished (unplugged)
    NotACaptureDevice,
    Unsupported,
    InvalidArgument,
    OutOfMemory,
    Io,
};

// errno of a failed device call to its error; 0 is None.
CaptureError CaptureErrorFromErrno(int error);

// A short English sentence for the user.
const char* CaptureErrorText(CaptureError error);

} // namespace platform
