#pragma once
// Uncompressed 24-bit .bmp files: a 14-byte file header, a 40-byte information header, rows
// padded to a multiple of 4 bytes, bottom-up when the height is positive.
#include "kit/Picture.h"
#include "platform/com/ComTypes.h"

#include <filesystem>

namespace kit {

// Reads a 24-bit uncompressed picture of at most kMaxPictureSide a side (bottom-up or
// top-down) into bottom-up rows. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing file,
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA) for a damaged, other-depth, compressed or oversized
// one, one shorter than its header claims, or anything but a regular file (never waited for);
// picture is left alone on failure.
HRESULT ReadBmp24(const std::filesystem::path& path, Picture& picture);

// Writes the picture bottom-up, first to a temporary file beside path and then renamed over
// it, so a failed write leaves nothing half-written; the file gets mode 0666 less the umask.
// E_INVALIDARG for an empty path or picture; HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) when
// something other than a regular file has the name; the file system's failure as
// HRESULT_FROM_WIN32 otherwise.
HRESULT WriteBmp24(const std::filesystem::path& path, const Picture& picture);

} // namespace kit
