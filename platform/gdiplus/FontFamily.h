#pragma once
// A font family by name, resolved through fontconfig. The name resolves to the installed
// family of that name or to a metric-compatible substitute fontconfig names for it ("Arial":
// Liberation Sans); a name with neither resolves to nothing, and then no font is made.
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Status.h"

#include <string>

namespace Gdiplus {

class FontFamily {
public:
    explicit FontFamily(const WCHAR* name);

    // Ok, or FontFamilyNotFound when the name resolved to nothing.
    Status GetLastStatus() const { return m_lastStatus; }
    BOOL IsAvailable() const { return m_lastStatus == Ok; }
    // The name as asked for.
    const std::wstring& Name() const { return m_name; }

private:
    std::wstring m_name;
    Status m_lastStatus;
};

} // namespace Gdiplus
