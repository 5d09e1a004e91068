/*
 * Sets the family's status once, at construction: GdiplusNotInitialized before start-up,
 * InvalidParameter for a null or empty name, else Ok or FontFamilyNotFound from fontconfig.
 */
#include "platform/gdiplus/FontFamily.h"

#include "platform/com/Text.h"
#include "platform/gdiplus/FontSet.h"
#include "platform/gdiplus/LibraryState.h"

namespace Gdiplus {

FontFamily::FontFamily(const WCHAR* name)
    : m_name(name != nullptr ? name : L"")
{
    if (!detail::IsStarted())
        m_lastStatus = GdiplusNotInitialized;
    else if (m_name.empty())
        m_lastStatus = InvalidParameter;
    else
        m_lastStatus = detail::FontSet::FamilyExists(platform::ToUtf8(m_name)) ? Ok : FontFamilyNotFound;
}

} // namespace Gdiplus
