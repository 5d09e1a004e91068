/*
 * Splits UTF-32 text into clusters by one forward scan: each cluster starts at one character,
 * takes a second regional indicator to make a flag, then takes any following marks,
 * default-ignorable characters and emoji modifiers, and each joiner together with the character
 * after it. A cluster counts as emoji when its first character lies in the supplementary
 * pictograph range or it holds the emoji presentation selector.
 */
#include "platform/gdiplus/TextClusters.h"

#include <hb.h>

namespace Gdiplus::detail {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;

bool IsMark(char32_t c)
{
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool IsEmojiModifier(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// Pictographs from the supplementary planes show as emoji by default.
bool IsPictograph(char32_t c)
{
    return c >= 0x1F000 && c <= 0x1FAFF;
}

} // namespace

bool IsDefaultIgnorable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160)
        || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0x1BCA0 && c <= 0x1BCA3)
        || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

std::vector<TextCluster> SplitClusters(std::u32string_view text)
{
    std::vector<TextCluster> clusters;
    size_t i = 0;
    while (i < text.size()) {
        TextCluster cluster;
        cluster.start = i;
        const char32_t base = text[i++];
        // Regional indicators lie inside the pictograph range, so a flag pair such as two
        // indicators in a row is marked emoji here and then becomes one cluster of length 2.
        cluster.emoji = IsPictograph(base);
        // Two regional indicators make one flag.
        if (IsRegionalIndicator(base) && i < text.size() && IsRegionalIndicator(text[i]))
            ++i;
        while (i < text.size()) {
            const char32_t c = text[i];
            // The joiner pulls in the next character whatever it is, keeping joined emoji
            // sequences on one font; a joiner at the very end is itself default-ignorable and
            // joins through the next branch.
            if (c == kZeroWidthJoiner && i + 1 < text.size()) {
                i += 2;
            } else if (IsMark(c) || IsDefaultIgnorable(c) || IsEmojiModifier(c)) {
                // The presentation selector is default-ignorable, so it is taken here and turns
                // the cluster to emoji.
                cluster.emoji = cluster.emoji || c == kEmojiPresentation;
                ++i;
            } else {
                break;
            }
        }
        cluster.length = i - cluster.start;
        clusters.push_back(cluster);
    }
    return clusters;
}

} // namespace Gdiplus::detail
