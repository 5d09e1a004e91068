#include "filter/EffectTiming.h"

#include "platform/com/Profile.h"

#include <clocale>
#include <cwchar>
#include <limits>

double ParseSeconds(const wchar_t* text)
{
    if (!text)
        return 0;
    // The "C" locale whatever the process locale is: "2.5" means two and a half seconds even
    // where a comma separates decimals.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    return cLocale ? wcstod_l(text, nullptr, cLocale) : 0;
}

int64_t SecondsToReferenceTime(double seconds)
{
    const double units = seconds * 10000000.0;
    if (!(units == units))
        return 0;
    if (units >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (units <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(units);
}

int64_t ReadEffectTiming(LPCWSTR key, LPCWSTR defaultSeconds)
{
    WCHAR text[60];
    GetProfileStringW(L"Quartz", key, defaultSeconds, text, 60);
    return SecondsToReferenceTime(ParseSeconds(text));
}
