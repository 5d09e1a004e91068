// A line of any script laid out over the family's font and the fonts fontconfig lists after
// it: every drawn cluster has ink from a font that has its characters, right-to-left scripts
// run right to left, marks sit on their letters, emoji come from the emoji font, and a
// character no font has shows the family's missing-glyph box.
#include "platform/gdiplus/FontMatch.h"
#include "platform/gdiplus/FontSet.h"
#include "platform/gdiplus/TextClusters.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Gdiplus::detail::FontSet;
using Gdiplus::detail::PlacedCluster;
using Gdiplus::detail::PlacedGlyph;
using Gdiplus::detail::RunDetail;
using Gdiplus::detail::TextRun;

constexpr double kEm = 30.4; // the band's font at 480 rows

std::shared_ptr<FontSet> ArialBold()
{
    std::shared_ptr<FontSet> set = FontSet::Open("Arial", true, false, kEm);
    EXPECT_TRUE(set);
    return set;
}

bool HasInk(const PlacedGlyph& glyph)
{
    const std::vector<uint8_t>& coverage = glyph.image->coverage;
    const std::vector<uint8_t>& color = glyph.image->color;
    const bool grey = std::any_of(coverage.begin(), coverage.end(), [](uint8_t v) { return v > 0; });
    bool colour = false;
    for (size_t i = 3; i < color.size(); i += 4)
        colour = colour || color[i] > 0;
    return grey || colour;
}

// Whether the font file maps every character that shows, read with FreeType itself.
bool FileHasCharacters(const Gdiplus::detail::RunFont& font, std::u32string_view characters)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    bool all = FT_New_Face(library, font.path.c_str(), font.index, &face) == 0;
    for (char32_t c : characters)
        all = all && (Gdiplus::detail::IsDefaultIgnorable(c) || FT_Get_Char_Index(face, c) != 0);
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return all;
}

// The glyphs of the cluster, as their places in the run.
std::vector<size_t> GlyphsOf(const RunDetail& detail, size_t cluster)
{
    std::vector<size_t> glyphs;
    for (size_t g = 0; g < detail.glyphs.size(); ++g) {
        if (detail.glyphs[g].cluster == cluster)
            glyphs.push_back(g);
    }
    return glyphs;
}

bool ShowsNothing(std::u32string_view characters)
{
    return std::all_of(characters.begin(), characters.end(),
        [](char32_t c) { return c == U' ' || Gdiplus::detail::IsDefaultIgnorable(c); });
}

TEST(TextShapingTest, EveryDrawnClusterHasInkFromAFontThatHasIt)
{
    const struct {
        const char* name;
        std::u32string text;
    } rows[] = {
        {"Latin-1", U"Gr\u00fc\u00dfe, \u00e9t\u00e9 \u00bd \u00a9 ~;"},
        {"Cyrillic", U"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"},
        {"Greek", U"\u0393\u03b5\u03b9\u03ac \u03c3\u03bf\u03c5"},
        {"Chinese", U"\u4eca\u5929\u7684\u4f1a\u8bae"},
        {"Japanese", U"\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c \u30ab\u30bf\u30ab\u30ca"},
        {"Arabic",
            U"\u0627\u0644\u0627\u062c\u062a\u0645\u0627\u0639 \u0641\u064a "
            U"\u0627\u0644\u063a\u0631\u0641\u0629 \u0664"},
        {"Hebrew", U"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05dc\u05dd"},
        {"Devanagari", U"\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u093f \u0915\u094d\u0937"},
        {"combining", U"x\u0301 e\u0301 a\u0308\u0301 n\u0303"},
        {"emoji",
            U"\U0001F600 \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA "
            U"\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F"},
        {"mixed",
            U"Gr\u00fc\u00dfe \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \u20ac "
            U"\u0645\u0631\u062d\u0628\u0627 "
            U"\u05e9\u05dc\u05d5\u05dd \u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600 (1) Caf\u00e9"},
    };
    const std::shared_ptr<FontSet> set = ArialBold();
    ASSERT_TRUE(set);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        RunDetail detail;
        const TextRun run = set->LayOut(r.text, &detail);
        std::vector<int> drawn(r.text.size(), 0);
        for (size_t i = 0; i < detail.clusters.size(); ++i) {
            const PlacedCluster& cluster = detail.clusters[i];
            ASSERT_LE(cluster.start + cluster.length, r.text.size());
            for (size_t c = cluster.start; c < cluster.start + cluster.length; ++c)
                ++drawn[c];
            const std::u32string_view characters
                = std::u32string_view(r.text).substr(cluster.start, cluster.length);
            if (ShowsNothing(characters))
                continue;
            SCOPED_TRACE(testing::Message()
                << "cluster at " << cluster.start << " from " << detail.fonts[cluster.font].path);
            const std::vector<size_t> glyphs = GlyphsOf(detail, i);
            EXPECT_TRUE(
                std::any_of(glyphs.begin(), glyphs.end(), [&](size_t g) { return HasInk(run.glyphs[g]); }));
            EXPECT_TRUE(std::none_of(glyphs.begin(), glyphs.end(), [&](size_t g) {
                return detail.glyphs[g].glyphId == 0;
            })) << "no missing-glyph box";
            EXPECT_TRUE(FileHasCharacters(detail.fonts[cluster.font], characters));
        }
        EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int n) { return n == 1; }))
            << "every character is drawn by exactly one cluster";
        for (const PlacedGlyph& glyph : run.glyphs) {
            EXPECT_GE(glyph.x, 0);
            EXPECT_LE(glyph.x + glyph.width, run.width);
        }
    }
}

// The visual order of the clusters, as the positions in the text of each.
std::vector<size_t> VisualStarts(const std::shared_ptr<FontSet>& set, std::u32string_view text)
{
    RunDetail detail;
    set->LayOut(text, &detail);
    std::vector<const PlacedCluster*> clusters;
    for (const PlacedCluster& cluster : detail.clusters)
        clusters.push_back(&cluster);
    std::stable_sort(clusters.begin(), clusters.end(),
        [](const PlacedCluster* a, const PlacedCluster* b) { return a->left < b->left; });
    std::vector<size_t> starts;
    for (const PlacedCluster* cluster : clusters)
        starts.push_back(cluster->start);
    return starts;
}

TEST(TextShapingTest, RightToLeftScriptsRunRightToLeft)
{
    const std::shared_ptr<FontSet> set = ArialBold();
    ASSERT_TRUE(set);
    // Arabic alone: the first letter stands rightmost, each next one to its left.
    const std::u32string arabic = U"\u0645\u0631\u062d\u0628\u0627";
    std::vector<size_t> starts = VisualStarts(set, arabic);
    EXPECT_TRUE(std::is_sorted(starts.rbegin(), starts.rend()));
    EXPECT_EQ(starts.back(), 0u);

    // In a left-to-right line the Arabic word keeps its place between the Latin ones and
    // reads right to left within it.
    const std::u32string mixed = U"abc " + arabic + U" def";
    starts = VisualStarts(set, mixed);
    ASSERT_EQ(starts.size(), mixed.size());
    EXPECT_EQ(std::vector<size_t>(starts.begin(), starts.begin() + 4), (std::vector<size_t> {0, 1, 2, 3}));
    EXPECT_EQ(
        std::vector<size_t>(starts.begin() + 4, starts.begin() + 9), (std::vector<size_t> {8, 7, 6, 5, 4}));
    EXPECT_EQ(starts.back(), mixed.size() - 1);

    // A line that starts with Hebrew is a right-to-left line: its Latin word stands left.
    const std::u32string hebrew = U"\u05e9\u05dc\u05d5\u05dd abc";
    starts = VisualStarts(set, hebrew);
    EXPECT_EQ(starts.back(), 0u) << "the first letter stands rightmost";
    EXPECT_EQ(std::vector<size_t>(starts.begin(), starts.begin() + 3), (std::vector<size_t> {5, 6, 7}));
}

TEST(TextShapingTest, CombiningMarksSitOnTheirLetters)
{
    const std::shared_ptr<FontSet> set = ArialBold();
    ASSERT_TRUE(set);
    // No font has x with an acute as one character: the accent is placed on the x.
    RunDetail detail;
    const TextRun run = set->LayOut(U"x\u0301", &detail);
    ASSERT_EQ(detail.clusters.size(), 1u);
    EXPECT_EQ(detail.clusters[0].length, 2u);
    ASSERT_EQ(run.glyphs.size(), 2u);
    const PlacedGlyph& letter = run.glyphs[0];
    const PlacedGlyph& accent = run.glyphs[1];
    EXPECT_LT(accent.y + accent.rows, letter.y + 2) << "above the letter";
    EXPECT_LT(accent.x, letter.x + letter.width);
    EXPECT_GT(accent.x + accent.width, letter.x) << "over the letter, not beside it";
    const TextRun alone = set->LayOut(U"x");
    EXPECT_EQ(run.width, alone.width) << "the accent takes no room of its own";
}

TEST(TextShapingTest, EmojiComeFromTheEmojiFont)
{
    if (!Gdiplus::detail::FontList::For("emoji", false, false)->HasNamedFamily())
        GTEST_SKIP() << "no emoji font installed";
    const std::shared_ptr<FontSet> set = ArialBold();
    ASSERT_TRUE(set);
    // A face, a thumb with a skin tone and a flag: one glyph each.
    RunDetail detail;
    const TextRun run = set->LayOut(U"\U0001F600\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA", &detail);
    ASSERT_EQ(detail.clusters.size(), 3u);
    ASSERT_EQ(run.glyphs.size(), 3u);
    for (const PlacedGlyph& glyph : run.glyphs) {
        EXPECT_NEAR(glyph.width, kEm, kEm / 3) << "scaled to the em";
        EXPECT_TRUE(HasInk(glyph));
    }
}

TEST(TextShapingTest, CharacterNoFontHasShowsTheMissingGlyphBox)
{
    const std::shared_ptr<FontSet> set = ArialBold();
    ASSERT_TRUE(set);
    // U+0378 is not assigned.
    RunDetail detail;
    const TextRun run = set->LayOut(U"a\u0378b", &detail);
    ASSERT_EQ(detail.clusters.size(), 3u);
    const std::vector<size_t> glyphs = GlyphsOf(detail, 1);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(detail.glyphs[glyphs[0]].glyphId, 0u);
    EXPECT_TRUE(HasInk(run.glyphs[glyphs[0]]));
    EXPECT_EQ(detail.clusters[1].font, detail.clusters[0].font) << "the family's own box";
}

} // namespace
