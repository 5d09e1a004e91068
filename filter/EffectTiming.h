#pragma once
// The effect start and length of the profile: seconds as text, kept in 100 ns units.
#include <cstdint>

// The leading number of text as the C library reads it in the "C" locale (leading blanks, one
// sign, decimals, an exponent, hexadecimal, "inf", "nan"); text that starts with no number
// gives 0, a number beyond the range of a double gives an infinity of its sign.
double ParseSeconds(const wchar_t* text);

// trunc(seconds x 10,000,000), saturated at the ends of the 64-bit range (0 for not a number).
int64_t SecondsToReferenceTime(double seconds);
