/*
 * Builds the shared-memory names of a device's channel. The control name joins a hash of the
 * normalized state directory, up to 32 ASCII letters and digits of the device, and a hash of the
 * device's raw wide characters. A frames name adds a generation number to the control name.
 */
#include "kit/FrameChannel.h"

#include <cwctype>

namespace kit {

namespace {

// FNV-1a: the same in every process, unlike std::hash.
uint64_t Fnv1a(const void* data, size_t bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(uint64_t value, int digits)
{
    static const char kDigits[] = "0123456789abcdef";
    // Digits are filled from the last one, so higher bits are dropped: 0x1ff with 2 digits gives
    // "ff".
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[i] = kDigits[value & 15];
    return text;
}

} // namespace

std::string ChannelControlName(const std::filesystem::path& stateDirectory, const std::wstring& device)
{
    // Normalized first, so "a/./b" and "a/b" name the same channel.
    const std::string state = stateDirectory.lexically_normal().string();
    std::string readable;
    for (wchar_t c : device)
        if (c < 128 && std::iswalnum(c) && readable.size() < 32)
            readable += static_cast<char>(c);
    return "/tw-" + Hex(Fnv1a(state.data(), state.size()), 16) + "-" + readable + "-"
        + Hex(Fnv1a(device.data(), device.size() * sizeof(wchar_t)), 8);
}

std::string ChannelFramesName(const std::string& controlName, uint32_t generation)
{
    // For example, generation 3 gives the control name followed by "-3".
    return controlName + "-" + std::to_string(generation);
}

} // namespace kit
