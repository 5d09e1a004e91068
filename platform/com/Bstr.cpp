// BSTRs: a 4-byte byte count, the characters, a terminator; the pointer is to the characters.
#include "platform/com/ComApi.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* Prefix(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The byte count, prefix and terminator must fit a 32-bit size. With a 4-byte OLECHAR that
    // allows 1073741821 characters.
    if (length > (std::numeric_limits<uint32_t>::max() - kPrefix) / sizeof(OLECHAR) - 1)
        return nullptr;
    const size_t bytes = size_t {length} * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The prefix stores bytes without the terminator, e.g. 5 characters store 20, which
    // SysStringLen divides back.
    const auto count = static_cast<uint32_t>(bytes);
    std::memcpy(block, &count, kPrefix);
    auto* characters = reinterpret_cast<BSTR>(block + kPrefix);
    // Null text gives a zero-filled string of the requested length.
    if (text)
        std::wmemcpy(characters, text, length);
    else
        std::wmemset(characters, L'\0', length);
    characters[length] = L'\0';
    return characters;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    // The block starts at the prefix, which is where malloc returned it.
    if (text)
        std::free(Prefix(text));
}

UINT SysStringLen(BSTR text)
{
    return text ? *Prefix(text) / sizeof(OLECHAR) : 0;
}
