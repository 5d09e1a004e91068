/*
 * Translates the errno of a failed device call into a CaptureError, and a CaptureError into the
 * sentence shown to the user; the two switches are independent and keep no state.
 */
#include "platform/capture/CaptureError.h"

#include <cerrno>

namespace platform {

CaptureError CaptureErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return CaptureError::None;
    case ENOENT:
    case ENXIO:
        return CaptureError::NotFound;
    case EACCES:
    case EPERM:
        return CaptureError::AccessDenied;
    case EBUSY:
        return CaptureError::Busy;
    case ENODEV:
        return CaptureError::Gone;
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP:
        return CaptureError::Unsupported;
    case EINVAL:
    case ERANGE:
        return CaptureError::InvalidArgument;
    case ENOMEM:
        return CaptureError::OutOfMemory;
    // Any errno not listed above, including values this switch has never seen, is reported as a
    // generic I/O failure.
    default:
        return CaptureError::Io;
    }
}

const char* CaptureErrorText(CaptureError error)
{
    switch (error) {
    case CaptureError::None:
        return "No error.";
    case CaptureError::NotFound:
        return "The camera was not found.";
    case CaptureError::AccessDenied:
        return "Access to the camera was denied.";
    case CaptureError::Busy:
        return "The camera is in use by another program.";
    case CaptureError::Gone:
        return "The camera was disconnected.";
    case CaptureError::NotACaptureDevice:
        return "The device is not a video capture device.";
    case CaptureError::Unsupported:
        return "The camera does not support this.";
    case CaptureError::InvalidArgument:
        return "The camera refused the value.";
    case CaptureError::OutOfMemory:
        return "Not enough memory for the camera's buffers.";
    case CaptureError::Io:
        // Io breaks out rather than returning, so it shares the final sentence with any value
        // outside the enumerators.
        break;
    }
    return "The camera reported an input/output error.";
}

} // namespace platform
