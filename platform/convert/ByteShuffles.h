#pragma once
// Control bytes for pshufb, built at compile time from what each byte should pick, for the
// SSSE3 (first 16 bytes) and AVX2 (both 128-bit lanes) row kernels. A negative control byte
// writes zero. Internal to the vector row kernels.
#include <cstdint>

namespace platform::shuffle {

struct alignas(32) ByteShuffle {
    int8_t bytes[32];
};

inline constexpr int8_t kZero = -128;

// 16-bit lanes holding chroma samples zero-extended, each sample repeated for its two
// pixels: lane i of the low 128 bits takes byte first + step * (i / 2), of the high 128 bits
// byte firstHigh + step * (i / 2).
constexpr ByteShuffle SpreadChroma(int first, int firstHigh, int step)
{
    ByteShuffle s {};
    for (int i = 0; i < 32; ++i) {
        const int word = i % 16 / 2;
        const int start = i < 16 ? first : firstHigh;
        s.bytes[i] = i % 2 == 0 ? static_cast<int8_t>(start + step * (word / 2)) : kZero;
    }
    return s;
}

// Part `chunk` (0..2) of the 48 bytes of 16 B G R triplets: the bytes of `channel` (0 blue,
// 1 green, 2 red) taken from a register holding that channel of the 16 pixels; per 128 bits.
constexpr ByteShuffle PackTriplets(int chunk, int channel)
{
    ByteShuffle s {};
    for (int i = 0; i < 32; ++i) {
        const int k = 16 * chunk + i % 16;
        s.bytes[i] = k % 3 == channel ? static_cast<int8_t>(k / 3) : kZero;
    }
    return s;
}

// Four B G R X pixels to twelve B G R bytes at the bottom of each 128 bits.
constexpr ByteShuffle DropFourthBytes()
{
    ByteShuffle s {};
    for (int i = 0; i < 32; ++i) {
        const int k = i % 16;
        s.bytes[i] = k < 12 ? static_cast<int8_t>(k / 3 * 4 + k % 3) : kZero;
    }
    return s;
}

// The shuffles of the row kernels. Each 128 bits of a register is shuffled alike except
// in I420, whose 16 chroma samples fill both halves of an AVX2 register.
inline constexpr ByteShuffle kYuy2U = SpreadChroma(1, 1, 4);
inline constexpr ByteShuffle kYuy2V = SpreadChroma(3, 3, 4);
inline constexpr ByteShuffle kNv12U[2] = {SpreadChroma(0, 0, 2), SpreadChroma(8, 8, 2)};
inline constexpr ByteShuffle kNv12V[2] = {SpreadChroma(1, 1, 2), SpreadChroma(9, 9, 2)};
inline constexpr ByteShuffle kI420[2] = {SpreadChroma(0, 8, 1), SpreadChroma(4, 12, 1)};
inline constexpr ByteShuffle kTriplets[3][3] = {
    {PackTriplets(0, 0), PackTriplets(0, 1), PackTriplets(0, 2)},
    {PackTriplets(1, 0), PackTriplets(1, 1), PackTriplets(1, 2)},
    {PackTriplets(2, 0), PackTriplets(2, 1), PackTriplets(2, 2)},
};
inline constexpr ByteShuffle kDropFourth = DropFourthBytes();

} // namespace platform::shuffle
