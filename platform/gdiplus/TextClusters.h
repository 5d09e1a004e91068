#pragma once
// Splits a text into the clusters that stay together on one font: a character with the marks,
// joiners, variation selectors and emoji modifiers that follow it.
#include <cstddef>
#include <string_view>
#include <vector>

namespace Gdiplus::detail {

struct TextCluster {
    size_t start = 0;
    size_t length = 0;
    // Drawn as an emoji: a pictograph, a flag, or a character asking for emoji presentation.
    bool emoji = false;
};

std::vector<TextCluster> SplitClusters(std::u32string_view text);

// Characters that show nothing of their own (joiners, selectors, direction marks): a font
// need not have them.
bool IsDefaultIgnorable(char32_t c);

} // namespace Gdiplus::detail
