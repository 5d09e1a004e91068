#pragma once
// The effect start and length of the profile: seconds as text, kept in 100 ns units.
#include <cstdint>

// The leading number of text as the C library reads it in the "C" locale (leading blanks, a
// sign, decimals, an exponent); text that starts with no number gives 0.
double ParseSeconds(const wchar_t* text);

// trunc(seconds x 10,000,000), saturated at the ends of the 64-bit range (0 for not a number).
int64_t SecondsToReferenceTime(double seconds);
