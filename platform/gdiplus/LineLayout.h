#pragma once
// Lays out one line of text over a set of fonts: clusters matched to fonts, directions
// resolved by the Unicode bidirectional algorithm (FriBidi), runs shaped by HarfBuzz and
// placed in visual order in whole pixels.
#include "platform/gdiplus/TextRun.h"

#include <string_view>

namespace Gdiplus::detail {

class FontSet;

// Under the set's lock. The paragraph's direction is that of its first strong character.
// detail, when not null, receives the clusters, their fonts and each glyph's source.
TextRun LayOutLine(FontSet& fonts, std::u32string_view text, RunDetail* detail);

} // namespace Gdiplus::detail
