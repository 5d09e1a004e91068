#include "kit/BmpFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr size_t kHeadersSize = 54;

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

size_t RowSize(int width)
{
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t {3};
}

HRESULT FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENOSPC:
        return STG_E_MEDIUMFULL;
    default:
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
}

} // namespace

HRESULT ReadBmp24(const std::filesystem::path& path, Picture& picture)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const HRESULT damaged = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    uint8_t headers[kHeadersSize];
    if (!file.read(reinterpret_cast<char*>(headers), sizeof headers))
        return damaged;
    const uint32_t offBits = Read32(headers + 10);
    const uint32_t infoSize = Read32(headers + 14);
    const auto width = static_cast<int32_t>(Read32(headers + 18));
    const auto height = static_cast<int32_t>(Read32(headers + 22));
    if (headers[0] != 'B' || headers[1] != 'M' || infoSize < 40 || Read16(headers + 26) != 1
        || Read16(headers + 28) != 24 || Read32(headers + 30) != 0 || width <= 0 || height == 0
        || width > kMaxPictureSide || height > kMaxPictureSide || height < -kMaxPictureSide
        || offBits < 14 + infoSize)
        return damaged;
    const int rows = height < 0 ? -height : height;
    const size_t rowSize = RowSize(width);
    std::vector<uint8_t> data(rowSize * rows);
    if (!file.seekg(offBits) || !file.read(reinterpret_cast<char*>(data.data()), data.size()))
        return damaged;
    Picture read;
    read.Resize(width, rows);
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < rows; ++y) {
        const int fileRow = height < 0 ? rows - 1 - y : y;
        std::memcpy(&read.pixels[stride * y], &data[rowSize * fileRow], stride);
    }
    picture = std::move(read);
    return S_OK;
}

HRESULT WriteBmp24(const std::filesystem::path& path, const Picture& picture)
{
    if (path.empty() || picture.Empty() || path.filename().empty())
        return E_INVALIDARG;
    const size_t rowSize = RowSize(picture.width);
    const size_t imageSize = rowSize * picture.height;
    std::vector<uint8_t> bytes(kHeadersSize + imageSize, 0);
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

    std::string temporary = path.string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FromErrno(errno);
    size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // A snapshot is readable by the user's other programs, as any file they save.
    if (error == 0 && fchmod(fd, 0644) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return FromErrno(error);
    }
    return S_OK;
}

} // namespace kit
