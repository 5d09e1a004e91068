/*
 * A fixed table of the source formats with an RGB24 converter, each giving name, compression code,
 * bit count and kernel; lookup scans it in order.
 */
#include "platform/convert/FormatConverters.h"

namespace platform {

namespace {

constexpr FormatConverter kConverters[] = {
    {"YUY2", MakeFourcc('Y', 'U', 'Y', '2'), 16, Yuy2ToRgb24},
    {"MJPG", MakeFourcc('M', 'J', 'P', 'G'), 24, MjpgToRgb24},
    {"RGB32", kCompressionRgb, 32, Rgb32ToRgb24},
    {"NV12", MakeFourcc('N', 'V', '1', '2'), 12, Nv12ToRgb24},
    {"I420", MakeFourcc('I', '4', '2', '0'), 12, I420ToRgb24},
};

} // namespace

std::span<const FormatConverter> FormatConverters()
{
    return kConverters;
}

const FormatConverter* FindFormatConverter(uint32_t compression, uint16_t bitCount)
{
    for (const auto& converter : kConverters) {
        // Bit count matters only for uncompressed RGB, whose sole entry is 32-bit, so RGB at other
        // depths gives nullptr; fourcc formats match on compression alone.
        if (converter.compression == compression
            && (compression != kCompressionRgb || converter.bitCount == bitCount))
            return &converter;
    }
    return nullptr;
}

} // namespace platform
