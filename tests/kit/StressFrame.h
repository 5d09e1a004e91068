#pragma once
// Frames for the channel's stress test: every byte follows from the frame's number, which
// the first eight bytes hold, so a frame mixed from two writes shows at once.
#include <cstdint>
#include <cstring>

namespace kittest {

inline uint8_t StressByte(uint64_t number, size_t index)
{
    return static_cast<uint8_t>((number * 131 + index * 7 + (index >> 8)) & 0xFF);
}

inline void FillStressFrame(uint8_t* frame, uint32_t width, uint32_t height, uint64_t number)
{
    const size_t size = static_cast<size_t>(width) * height * 3;
    std::memcpy(frame, &number, sizeof number);
    for (size_t i = sizeof number; i < size; ++i)
        frame[i] = StressByte(number, i);
}

inline bool StressFrameIntact(const uint8_t* frame, uint32_t width, uint32_t height)
{
    const size_t size = static_cast<size_t>(width) * height * 3;
    uint64_t number;
    std::memcpy(&number, frame, sizeof number);
    for (size_t i = sizeof number; i < size; ++i)
        if (frame[i] != StressByte(number, i))
            return false;
    return true;
}

} // namespace kittest
