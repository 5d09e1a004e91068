#pragma once
// Key alpha and foreground un-mixing: an observed colour C is taken as the mixture
// a * F + (1 - a) * K of the key colour K and a foreground colour F; the alpha is found by
// lowering a from 1 while the foreground that the mixture yields still looks green.
#include "filter/KeyColor.h"
#include "filter/KeyingSettings.h"

#include <initializer_list>
#include <limits>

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

// What the bounds and distances of a colour read of one channel value under one key: the key's
// three channels scaled by value / keyChannel (that channel's distance to the key) and the
// channel's bound, worked out once per key and value instead of once per colour.
struct alignas(32) KeyMeasureRecord {
    double scaledKey[3];
    double bound;
};

// ComputeKeyAlpha with the bounds and distances taken from records, on vector instructions.
// fill: records[c * stride + i] for channel c (red, green, blue) and value values[i], i below
// count. alpha: as ComputeKeyAlpha, with records[c] the record of the value channel c is taken as
// (green 0 as 1; blue never above 255).
struct KeyAlphaRecordKernel {
    void (*fill)(
        const double* values, int32_t count, int32_t stride, const KeyColor& key, KeyMeasureRecord* records);
    KeyAlpha (*alpha)(double red, double green, double blue, const KeyMeasureRecord* const (&records)[3],
        const KeyColor& key, const KeyingSettings& settings);
};

// The record kernel of the active CPU level (AVX2), or nullptr: the keying tables then take
// ComputeKeyAlpha. Any thread.
const KeyAlphaRecordKernel* ActiveKeyAlphaRecordKernel();

// The search: lowers a from 1 in steps of 0.2 while stillGreen(a) holds, backs up one coarse
// step (0.2 reddish, 0.1 bluish), then lowers it in steps of 0.02. The result is the first
// candidate that no longer looks green, or the first value not above 0, raised to floor where
// floor is above it. The steps are repeated subtractions, so the candidates are exactly 1, 0.8,
// 0.6000000000000001, ...
// Only the candidates that can still decide the result are tested: none once every result left
// lies below floor, and none whose answer is known (a reddish back-up lands exactly on the last
// coarse candidate that held; the fine search may meet the coarse candidate that failed).
template <typename StillGreen> double SearchAlpha(const StillGreen& stillGreen, bool reddish, double floor)
{
    const double backUp = reddish ? 0.2 : 0.1;
    double held = 2; // the last coarse candidate that held, 2 while none did
    double a = 1;
    for (;;) {
        if (!stillGreen(a))
            break;
        held = a;
        a -= 0.2;
        if (a <= 0)
            break;
        // Whatever follows ends at or below the back-up from here.
        if (a + backUp < floor)
            return floor;
    }
    const double failed = a; // tested and failed, unless the steps went below 0
    if (a != 1)
        a += backUp;
    while (a > 0) {
        if (a < floor)
            return floor;
        if (a == failed || (a != held && !stillGreen(a)))
            break;
        a -= 0.02;
    }
    return floor > a ? floor : a;
}

// The floor SearchAlpha is given: the bounds that raise the alpha it finds, the leading
// channel's, the green's, and the other channel's where otherAboveKey, so it need not look below
// them. A bound that is not a number (0 / 0 at key green 255) raises nothing.
inline double SearchFloor(double leading, double green, bool otherAboveKey, double other)
{
    double floor = -std::numeric_limits<double>::infinity();
    for (const double bound : {leading, green, otherAboveKey ? other : floor}) {
        if (bound > floor)
            floor = bound;
    }
    return floor;
}

// The final contrast curve: alphas strictly between 0.01 and 1 are stretched about 0.5 by 1.4,
// then clamped to 0..1.
double ApplyContrast(double alpha);
