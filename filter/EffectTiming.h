#pragma once
// The effect start and length of the profile: seconds as text, kept in 100 ns units.
#include "platform/com/ComTypes.h"

#include <cstdint>

// The profile's keys (section "Quartz") and the seconds taken when a key is missing.
inline constexpr LPCWSTR kEffectStartKey = L"EffectStart";
inline constexpr LPCWSTR kEffectStartDefault = L"2.0";
inline constexpr LPCWSTR kEffectLengthKey = L"EffectLength";
inline constexpr LPCWSTR kEffectLengthDefault = L"5.0";

// The leading number of text as the C library reads it in the "C" locale (leading blanks, one
// sign, decimals, an exponent, hexadecimal, "inf", "nan"); text that starts with no number
// gives 0, a number beyond the range of a double gives an infinity of its sign.
double ParseSeconds(const wchar_t* text);

// trunc(seconds x 10,000,000), saturated at the ends of the 64-bit range (0 for not a number).
int64_t SecondsToReferenceTime(double seconds);

// The profile's value of key in 100 ns units: SecondsToReferenceTime(ParseSeconds(text)).
int64_t ReadEffectTiming(LPCWSTR key, LPCWSTR defaultSeconds);
