#pragma once
// The format pairs the converters offer, declared once: each webcam format that reaches
// RGB24 and the kernel that takes it there. The converter filters walk this table.
#include "platform/convert/ConvertKernels.h"

#include <span>

namespace platform {

constexpr uint32_t MakeFourcc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a))
        | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8
        | static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// biCompression of uncompressed RGB frames.
inline constexpr uint32_t kCompressionRgb = 0;

struct FormatConverter {
    const char* name;
    // The input's biCompression: its FOURCC, or kCompressionRgb for RGB32.
    uint32_t compression;
    // The input's biBitCount as webcams state it; only RGB is told apart by it.
    uint16_t bitCount;
    ConvertKernel convert;
};

std::span<const FormatConverter> FormatConverters();

// The converter for frames of that biCompression and biBitCount, or null.
const FormatConverter* FindFormatConverter(uint32_t compression, uint16_t bitCount);

} // namespace platform
