/*
 * Picks a row-kernel table from the processor's detected instruction set. It keeps the table in
 * one process-wide atomic pointer that ActiveRowKernels reads and ForceSimdLevel replaces.
 */
#include "platform/convert/SimdLevel.h"

#include <atomic>

namespace platform {

namespace {

const RowKernels& KernelsOf(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Avx2:
        return Avx2RowKernels();
    case SimdLevel::Ssse3:
        return Ssse3RowKernels();
    case SimdLevel::Scalar:
        break;
    }
    // Scalar, and any value outside the enum, falls through to the scalar table.
    return ScalarRowKernels();
}

std::atomic<const RowKernels*>& Active()
{
    // Set only on the first call. The tables are constant objects, so relaxed loads and stores
    // have nothing else to publish.
    static std::atomic<const RowKernels*> active {&KernelsOf(BestSimdLevel())};
    return active;
}

} // namespace

SimdLevel BestSimdLevel()
{
    // Detection runs again on every call, and cpu_init has to come before the supports queries.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::Avx2;
    if (__builtin_cpu_supports("ssse3"))
        return SimdLevel::Ssse3;
    return SimdLevel::Scalar;
}

const RowKernels& ActiveRowKernels()
{
    return *Active().load(std::memory_order_relaxed);
}

bool ForceSimdLevel(SimdLevel level)
{
    if (level > BestSimdLevel())
        return false;
    Active().store(&KernelsOf(level), std::memory_order_relaxed);
    return true;
}

} // namespace platform
