#pragma once
// The key alpha from per-key records on AVX2: the same rules and the same operations as
// ComputeKeyAlpha, with what a colour's bounds and distances read of each channel value worked
// out once per key, and the divisions that remain done several at a time (the three channels of
// each still-green candidate, the un-mixing).
#include "filter/KeyAlpha.h"

// The AVX2 record kernel, or nullptr where the processor lacks AVX2. Any thread.
const KeyAlphaRecordKernel* KeyAlphaRecordsAvx2();
