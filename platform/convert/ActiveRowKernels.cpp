/*
 * Picks the row kernels for the detected CPU level: AVX-512 machines get the AVX2 kernels, and
 * Plain gets the scalar ones.
 */
#include "platform/convert/RowKernels.h"
#include "platform/cpu/CpuLevel.h"

namespace platform {

const RowKernels& ActiveRowKernels()
{
    switch (ActiveCpuLevel()) {
    case CpuLevel::Avx512:
    case CpuLevel::Avx2:
        return Avx2RowKernels();
    case CpuLevel::Ssse3:
        return Ssse3RowKernels();
    case CpuLevel::Plain:
        break;
    }
    return ScalarRowKernels();
}

} // namespace platform
