// Fuzzes the registry file parser: any input is parsed without crashing, and whatever parses
// is written back in a form that parses to the same text again.
#include "platform/com/RegistryTree.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto tree
        = platform::RegistryTree::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!tree)
        return 0;
    const std::string text = tree->Serialize();
    const auto again = platform::RegistryTree::Parse(text);
    if (!again || again->Serialize() != text)
        std::abort();
    return 0;
}
