#pragma once
// The key alpha on AVX2: the same rules and the same operations as the plain arithmetic, with
// the divisions and square roots that dominate its cost done four at a time (the bounds and
// distances of a colour, the still-green test of four search candidates, the un-mixing).
#include "filter/KeyAlpha.h"

using KeyAlphaFunction = KeyAlpha (*)(double, double, double, const KeyColor&, const KeyingSettings&);

// ComputeKeyAlpha's AVX2 kernel, or nullptr where the processor lacks AVX2. Any thread.
KeyAlphaFunction KeyAlphaAvx2();
