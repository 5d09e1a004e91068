#pragma once
// Which row kernels the frame kernels run: the best instruction set the processor has,
// found once per process.
#include "platform/convert/RowKernels.h"

namespace platform {

enum class SimdLevel { Scalar, Ssse3, Avx2 };

// The best level this processor runs.
SimdLevel BestSimdLevel();

// The row kernels of the level in use. Any thread.
const RowKernels& ActiveRowKernels();

// Test hook: makes every later frame run the given level, so each path can be checked
// against the scalar one on the same machine. Returns false, changing nothing, when the
// processor lacks the level. Not for use while frames are being converted.
bool ForceSimdLevel(SimdLevel level);

} // namespace platform
