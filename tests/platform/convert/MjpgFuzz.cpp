// Fuzzes the MJPG kernel. The first four bytes give the negotiated width and height (16 bits
// each, little-endian, kept small); the rest is the frame.
#include "platform/convert/ConvertKernels.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = (data[0] | data[1] << 8) % 1024;
    const int height = (data[2] | data[3] << 8) % 1024;
    std::vector<uint8_t> frame(data + 4, data + size);
    std::vector<uint8_t> out(platform::Rgb24FrameBytes(width, height));
    platform::MjpgToRgb24({frame.data(), frame.size(), width, height, 0}, out.data(), out.size());
    return 0;
}
