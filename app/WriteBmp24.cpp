/*
 * Builds the two bitmap headers in memory, numbers low byte first, then writes them and the rows
 * to a descriptor opened only on a regular file; once the file is open, any failed write or close
 * closes it and removes it.
 */
#include "app/WriteBmp24.h"

#include "platform/com/RegularFile.h"
#include "platform/com/Text.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Low byte first, the order in which the bitmap format stores its numbers.
void Put16(std::vector<BYTE>& out, uint16_t value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(std::vector<BYTE>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

} // namespace

int WriteBmp24(const wchar_t* path, const BYTE* firstRow, int width, int height, int stride)
{
    if (!path || !firstRow || width <= 0 || height <= 0)
        return 0;
    // Three bytes a pixel, rounded up to a multiple of 4 by adding 3 and clearing the low two
    // bits: width 5 gives 15, then 18, then 16.
    const uint64_t rowSize = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t {3};
    const uint64_t imageSize = rowSize * static_cast<uint64_t>(height);
    // Headers and pixels together must fit the 32-bit size field; stride is also tested as a
    // signed int, since a negative stride would cast to a huge unsigned value and pass the first
    // test.
    if (static_cast<uint64_t>(stride) < rowSize || stride <= 0 || 54 + imageSize > UINT32_MAX)
        return 0;

    const std::string file = platform::ToUtf8(path);
    // Only a regular file is written (and removed again on failure): a FIFO or device of that
    // name is neither waited for nor written.
    platform::FileDescriptor output
        = platform::OpenRegularFile(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!output)
        return 0;
    const int fd = output.Get();

    std::vector<BYTE> headers;
    headers.reserve(54);
    Put16(headers, 0x4D42); // "BM"
    Put32(headers, static_cast<uint32_t>(54 + imageSize));
    Put16(headers, 0);
    Put16(headers, 0);
    Put32(headers, 54);
    Put32(headers, 40);
    Put32(headers, static_cast<uint32_t>(width));
    Put32(headers, static_cast<uint32_t>(height)); // positive: rows bottom-up
    Put16(headers, 1);
    Put16(headers, 24);
    Put32(headers, 0); // BI_RGB
    Put32(headers, static_cast<uint32_t>(imageSize));
    // The four remaining information-header fields (resolutions and palette counts), all zero,
    // bring it to 40 bytes.
    for (int unused = 0; unused < 4; ++unused)
        Put32(headers, 0);

    bool written = platform::WriteAll(fd, headers.data(), headers.size());
    // The bottom row goes first; the loop stops at the first failed write.
    for (int row = height - 1; written && row >= 0; --row)
        written = platform::WriteAll(
            fd, firstRow + static_cast<size_t>(row) * static_cast<size_t>(stride), rowSize);
    // Close runs after a failed write too, and a failed close fails the whole file.
    if (!output.Close())
        written = false;
    if (!written) {
        unlink(file.c_str());
        return 0;
    }
    return 1;
}
