/*
 * Builds a font by checking that the library is started, checking the arguments and the family's
 * availability, then opening a face set for the family's UTF-8 name with the bold and italic flags
 * taken from style. Each failure leaves m_face empty, with a status that says why.
 */
#include "platform/gdiplus/Font.h"

#include "platform/com/Text.h"
#include "platform/gdiplus/FontSet.h"
#include "platform/gdiplus/LibraryState.h"

namespace Gdiplus {

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_emSize(emSize)
    , m_style(style)
    , m_unit(unit)
    , m_lastStatus(Ok)
{
    if (!detail::IsStarted()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    // !(emSize > 0) rejects NaN as well as zero and negative sizes.
    if (family == nullptr || !(emSize > 0) || (unit != UnitPixel && unit != UnitWorld)) {
        m_lastStatus = InvalidParameter;
        return;
    }
    if (!family->IsAvailable()) {
        m_lastStatus = FontFamilyNotFound;
        return;
    }
    // Only the bold and italic bits are passed on. Other style bits are kept in m_style but do not
    // change the face.
    m_face = detail::FontSet::Open(platform::ToUtf8(family->Name()), (style & FontStyleBold) != 0,
        (style & FontStyleItalic) != 0, emSize);
    // An empty result means no face matched the name and style.
    if (!m_face)
        m_lastStatus = FontStyleNotFound;
}

Font::~Font() = default;

} // namespace Gdiplus
