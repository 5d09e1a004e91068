/*
 * Reads and writes uncompressed 24-bit BMP files as Pictures whose rows are kept bottom-up and
 * unpadded. Reading opens only a regular file, checks the 54 header bytes, and makes sure the file
 * holds every row it claims before allocating memory for them. It then copies each row without its
 * padding, reversing the order for a top-down file. Writing builds the whole file in memory and
 * writes it to an exclusively created temporary file in the target's folder. It then renames that
 * file over the target, and unlinks the temporary file on any failure.
 */
#include "kit/BmpFile.h"

#include "platform/com/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// The 14-byte file header followed by the 40-byte information header.
constexpr size_t kHeadersSize = 54;

// Little-endian. p[3] is widened before its shift because, as a promoted int, a top byte of 0x80
// or more shifted by 24 would overflow.
uint32_t Read32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Write32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Three bytes a pixel, rounded up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16;
// width 4 gives 12 + 3 = 15, masked to 12.
size_t RowSize(int width)
{
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t {3};
}

// Any errno not listed here, EEXIST included, becomes ERROR_WRITE_FAULT.
HRESULT FromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    case ENOSPC:
        return STG_E_MEDIUMFULL;
    default:
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
}

// A name of its own length beside the target, so a target name of any legal length leaves a
// legal temporary one; hidden, as it never stays.
std::string TemporaryName()
{
    // The atomic counter gives concurrent callers in one process different names, and the pid
    // keeps processes apart.
    static std::atomic<unsigned> counter {0};
    return ".bmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

} // namespace

HRESULT ReadBmp24(const std::filesystem::path& path, Picture& picture)
{
    const HRESULT damaged = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    struct stat status { };
    const platform::FileDescriptor file = platform::OpenRegularFile(path.c_str(), O_RDONLY, 0, &status);
    // An EINVAL failure counts as damaged data; any other failure to open counts as a missing
    // file.
    if (!file)
        return errno == EINVAL ? damaged : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    uint8_t headers[kHeadersSize];
    if (!platform::ReadAt(file.Get(), headers, sizeof headers, 0))
        return damaged;
    const uint32_t offBits = Read32(headers + 10);
    const uint32_t infoSize = Read32(headers + 14);
    const auto width = static_cast<int32_t>(Read32(headers + 18));
    const auto height = static_cast<int32_t>(Read32(headers + 22));
    // Signature, an information header of at least 40 bytes, 1 plane, 24 bits, no compression,
    // sides within kMaxPictureSide, and pixel data that starts after both headers.
    if (headers[0] != 'B' || headers[1] != 'M' || infoSize < 40 || Read16(headers + 26) != 1
        || Read16(headers + 28) != 24 || Read32(headers + 30) != 0 || width <= 0 || height == 0
        || width > kMaxPictureSide || height > kMaxPictureSide || height < -kMaxPictureSide
        || offBits < 14 + infoSize)
        return damaged;
    // Negation cannot overflow: height has already been checked to be at least -kMaxPictureSide.
    const int rows = height < 0 ? -height : height;
    const size_t rowSize = RowSize(width);
    // The rows the header claims must be in the file before their memory is taken.
    if (uint64_t {offBits} + uint64_t {rowSize} * rows > static_cast<uint64_t>(status.st_size))
        return damaged;
    std::vector<uint8_t> data(rowSize * rows);
    if (!platform::ReadAt(file.Get(), data.data(), data.size(), offBits))
        return damaged;
    Picture read;
    read.Resize(width, rows);
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < rows; ++y) {
        // Top-down files are flipped. With 3 rows, picture row 0 takes file row 2, which is the
        // bottom line of the image.
        const int fileRow = height < 0 ? rows - 1 - y : y;
        std::memcpy(&read.pixels[stride * y], &data[rowSize * fileRow], stride);
    }
    // Assigned only after every check and read has passed, so picture is untouched on failure.
    picture = std::move(read);
    return S_OK;
}

HRESULT WriteBmp24(const std::filesystem::path& path, const Picture& picture)
{
    // A path such as "dir/" has an empty filename and is rejected.
    if (path.empty() || picture.Empty() || path.filename().empty())
        return E_INVALIDARG;
    const size_t rowSize = RowSize(picture.width);
    const size_t imageSize = rowSize * picture.height;
    std::vector<uint8_t> bytes(kHeadersSize + imageSize, 0);
    // Fields go at the offsets ReadBmp24 checks. Unset bytes, such as the compression field at 30,
    // stay zero from the vector's fill. The positive height marks the rows as bottom-up.
    bytes[0] = 'B';
    bytes[1] = 'M';
    Write32(&bytes[2], static_cast<uint32_t>(bytes.size()));
    Write32(&bytes[10], kHeadersSize);
    Write32(&bytes[14], 40);
    Write32(&bytes[18], static_cast<uint32_t>(picture.width));
    Write32(&bytes[22], static_cast<uint32_t>(picture.height));
    bytes[26] = 1;
    bytes[28] = 24;
    Write32(&bytes[34], static_cast<uint32_t>(imageSize));
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&bytes[kHeadersSize + rowSize * y], &picture.pixels[stride * y], stride);

    const std::filesystem::path parent = path.parent_path();
    // Every later call names the file relative to this one opened folder.
    const platform::FileDescriptor folder(
        open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return FromErrno(errno);
    const std::string name = path.filename().string();
    // Only a regular file is replaced: a FIFO, device or folder of that name is left alone.
    struct stat existing { };
    if (fstatat(folder.Get(), name.c_str(), &existing, 0) == 0 && !S_ISREG(existing.st_mode))
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    std::string temporary;
    platform::FileDescriptor file;
    // Only a name clash (EEXIST) is retried with a fresh name, up to 100 times; any other error
    // returns at once.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = TemporaryName();
        // Mode 0666 less the umask, as any file the user saves.
        file = platform::FileDescriptor(
            openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST)
            return FromErrno(errno);
    }
    if (!file)
        return FromErrno(EEXIST);
    // The first error wins. The file is closed even after a failed write, and the rename happens
    // only when both the write and the close succeeded.
    int error = 0;
    if (!platform::WriteAll(file.Get(), bytes.data(), bytes.size()))
        error = errno;
    if (!file.Close() && error == 0)
        error = errno;
    if (error == 0 && renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        // The target is never touched by a failure; only the temporary file is removed.
        unlinkat(folder.Get(), temporary.c_str(), 0);
        return FromErrno(error);
    }
    return S_OK;
}

} // namespace kit
