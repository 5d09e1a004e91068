#pragma once
// Key alpha and foreground un-mixing: an observed colour C is taken as the mixture
// a * F + (1 - a) * K of the key colour K and a foreground colour F; the alpha is found by
// lowering a from 1 while the foreground that the mixture yields still looks green.
#include "filter/KeyColor.h"
#include "filter/KeyingSettings.h"

// The un-mixed foreground (each channel 0..255) and its alpha (0..1, 1 = foreground).
struct KeyAlpha {
    double red;
    double green;
    double blue;
    double alpha;
};

// red, green, blue: the keying pass's sampled (possibly smoothed) colour. key: the estimated
// green-screen colour. settings: reads restoreBlack, removeGreen and removeGreenSpill.
// Streaming thread (CEZrgb24::ComputeKeyAlpha).
KeyAlpha ComputeKeyAlpha(
    double red, double green, double blue, const KeyColor& key, const KeyingSettings& settings);

// The search: lowers a from 1 in steps of 0.2 while stillGreen(a) holds, backs up one coarse
// step (0.2 reddish, 0.1 bluish), then lowers it in steps of 0.02. The result is the first
// candidate that no longer looks green, or the first value not above 0. The steps are repeated
// subtractions, so the candidates are exactly 1, 0.8, 0.6000000000000001, ...
template <typename StillGreen> double SearchAlpha(const StillGreen& stillGreen, bool reddish)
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

// The final contrast curve: alphas strictly between 0.01 and 1 are stretched about 0.5 by 1.4,
// then clamped to 0..1.
double ApplyContrast(double alpha);
