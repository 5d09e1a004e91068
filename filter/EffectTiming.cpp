#include "filter/EffectTiming.h"

#include <charconv>
#include <cwctype>
#include <limits>
#include <string>

double ParseSeconds(const wchar_t* text)
{
    if (!text)
        return 0;
    while (std::iswspace(static_cast<wint_t>(*text)))
        ++text;
    // Only ASCII can be part of a number; from_chars reads it whatever the process locale.
    std::string ascii;
    for (; *text > 0 && *text < 0x80; ++text)
        ascii.push_back(static_cast<char>(*text));
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0;
    return negative ? -value : value;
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
