#include "platform/gdiplus/LineLayout.h"

#include "platform/gdiplus/FontSet.h"
#include "platform/gdiplus/TextClusters.h"

#include <algorithm>
#include <climits>
#include <fribidi.h>
#include <hb.h>
#include <map>
#include <memory>
#include <numeric>

namespace Gdiplus::detail {

namespace {

// Characters of one font, direction and script: shaped together.
struct Item {
    size_t start = 0;
    size_t length = 0;
    size_t font = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

// 26.6 fixed point to whole pixels, rounded.
int Pixels(hb_position_t value)
{
    return int((int64_t(value) + 32) >> 6);
}

// Embedding levels per character, even for left to right, odd for right to left, with
// trailing white space at the paragraph's level.
std::vector<FriBidiLevel> BidiLevels(std::u32string_view text)
{
    const auto length = FriBidiStrIndex(text.size());
    const auto* characters = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    fribidi_get_bidi_types(characters, length, types.data());
    fribidi_get_bracket_types(characters, length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data())
            == 0
        || fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, nullptr) == 0)
        std::fill(levels.begin(), levels.end(), 0);
    return levels;
}

// The script of every character; common characters (spaces, digits, punctuation) and marks
// take the script of the text around them.
std::vector<hb_script_t> Scripts(std::u32string_view text)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size());
    const auto isReal = [](hb_script_t s) {
        return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
    };
    hb_script_t current = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, text[i]);
        if (isReal(s))
            current = s;
        scripts[i] = current;
    }
    // Common characters before the first real script take that script.
    const auto first = std::find_if(scripts.begin(), scripts.end(), isReal);
    if (first != scripts.end())
        std::fill(scripts.begin(), first, *first);
    return scripts;
}

std::vector<Item> Itemise(FontSet& fonts, std::u32string_view text)
{
    const std::vector<FriBidiLevel> levels = BidiLevels(text);
    const std::vector<hb_script_t> scripts = Scripts(text);
    std::vector<Item> items;
    for (const TextCluster& cluster : SplitClusters(text)) {
        Item next;
        next.start = cluster.start;
        next.length = cluster.length;
        next.font = fonts.ChooseFont(text.substr(cluster.start, cluster.length), cluster.emoji);
        next.level = levels[cluster.start];
        next.script = scripts[cluster.start];
        if (!items.empty() && items.back().font == next.font && items.back().level == next.level
            && items.back().script == next.script)
            items.back().length += next.length;
        else
            items.push_back(next);
    }
    return items;
}

// The items from left to right: every sequence at a level or above is reversed, from the
// highest level down to the lowest odd one.
std::vector<size_t> VisualOrder(const std::vector<Item>& items)
{
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    int highest = 0;
    int lowestOdd = INT_MAX;
    for (const Item& item : items) {
        highest = std::max<int>(highest, item.level);
        if (item.level % 2 != 0)
            lowestOdd = std::min<int>(lowestOdd, item.level);
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t i = 0; i < order.size();) {
            size_t end = i;
            while (end < order.size() && items[order[end]].level >= level)
                ++end;
            std::reverse(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(end));
            i = std::max(end, i + 1);
        }
    }
    return order;
}

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

} // namespace

TextRun LayOutLine(FontSet& fonts, std::u32string_view text, RunDetail* detail)
{
    TextRun run;
    FontFace& named = fonts.Face(0);
    const int ascender = named.Ascender();
    run.height = named.LineHeight();

    const std::vector<Item> items = Itemise(fonts, text);
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    std::map<size_t, size_t> runFonts; // the set's font number to its place in detail->fonts
    // Pen and ink positions relative to the origin; a glyph may start left of it.
    int64_t pen = 0;
    int inkLeft = 0;
    int inkRight = 0;
    for (const size_t index : VisualOrder(items)) {
        const Item& item = items[index];
        hb_buffer_clear_contents(buffer.get());
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
            unsigned(item.start), int(item.length));
        hb_buffer_set_direction(buffer.get(), item.level % 2 != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), item.script);
        hb_buffer_set_language(buffer.get(), hb_language_get_default());
        FontFace& face = fonts.Face(item.font);
        // The family's own font keeps its whole-pixel advances without pair kerning, as its
        // text has always been laid out; the fonts that stand in for it shape fully.
        static const hb_feature_t noKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u};
        face.Shape(buffer.get(), &noKerning, item.font == 0 ? 1 : 0);

        size_t runFont = 0;
        if (detail != nullptr) {
            const auto [placed, added] = runFonts.emplace(item.font, detail->fonts.size());
            if (added)
                detail->fonts.push_back({fonts.File(item.font).path, fonts.File(item.font).index});
            runFont = placed->second;
        }
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        for (unsigned g = 0; g < count; ++g) {
            // A new cluster starts with every change of the shaping's cluster value.
            if (detail != nullptr && (g == 0 || infos[g].cluster != infos[g - 1].cluster)) {
                PlacedCluster cluster;
                cluster.start = infos[g].cluster;
                cluster.font = runFont;
                cluster.left = cluster.right = int(pen);
                detail->clusters.push_back(cluster);
            }
            const GlyphImage& image = face.Glyph(infos[g].codepoint);
            if (image.width > 0) {
                PlacedGlyph glyph;
                glyph.x = int(pen) + Pixels(positions[g].x_offset) + image.left;
                glyph.y = ascender - image.top - Pixels(positions[g].y_offset);
                glyph.width = image.width;
                glyph.rows = image.rows;
                glyph.image = &image;
                inkLeft = std::min(inkLeft, glyph.x);
                inkRight = std::max(inkRight, glyph.x + glyph.width);
                run.height = std::max(run.height, glyph.y + glyph.rows);
                run.glyphs.push_back(glyph);
                if (detail != nullptr)
                    detail->glyphs.push_back({infos[g].codepoint, detail->clusters.size() - 1});
            }
            // A line longer than any bitmap stops growing rather than overflowing.
            pen = std::min<int64_t>(pen + Pixels(positions[g].x_advance), INT_MAX / 2);
            if (detail != nullptr)
                detail->clusters.back().right = int(pen);
        }
    }
    const int shift = -inkLeft;
    if (detail != nullptr) {
        // A cluster's characters reach to the next cluster in the text's order.
        std::vector<size_t> starts;
        for (const PlacedCluster& cluster : detail->clusters)
            starts.push_back(cluster.start);
        std::sort(starts.begin(), starts.end());
        for (PlacedCluster& cluster : detail->clusters) {
            const auto next = std::upper_bound(starts.begin(), starts.end(), cluster.start);
            cluster.length = (next == starts.end() ? text.size() : *next) - cluster.start;
            cluster.left += shift;
            cluster.right += shift;
        }
    }
    for (PlacedGlyph& glyph : run.glyphs)
        glyph.x += shift;
    run.width = shift + std::max(int(pen), inkRight);
    return run;
}

} // namespace Gdiplus::detail
