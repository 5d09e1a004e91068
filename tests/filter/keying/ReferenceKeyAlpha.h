#pragma once
// The key alpha with the plain search, that ComputeKeyAlpha is checked against.
#include "filter/KeyAlpha.h"

// Same contract as ComputeKeyAlpha.
KeyAlpha ReferenceKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings);

// The search as the rule reads: lowers a from 1 in steps of 0.2 while stillGreen(a) holds, backs
// up one coarse step (0.2 reddish, 0.1 bluish), then lowers it in steps of 0.02; the result is
// the first candidate that no longer looks green, or the first value not above 0.
template <typename StillGreen> double PlainSearch(const StillGreen& stillGreen, bool reddish)
{
    double a = 1;
    while (stillGreen(a)) {
        a -= 0.2;
        if (a <= 0)
            break;
    }
    if (a != 1)
        a += reddish ? 0.2 : 0.1;
    if (a > 0) {
        while (stillGreen(a)) {
            a -= 0.02;
            if (a <= 0)
                break;
        }
    }
    return a;
}
