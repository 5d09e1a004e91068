/*
 * Detects the widest instruction set once per process. It keeps the level that kernels choose by
 * in an atomic that ForceCpuLevel can lower, and that atomic starts at the detected best on first
 * use.
 */
#include "platform/cpu/CpuLevel.h"

#include <atomic>

namespace platform {

namespace {

CpuLevel DetectCpuLevel()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    // AVX-512 counts only when both BW and VBMI are present. Builds for anything other than x86-64
    // skip detection and report Plain.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        return CpuLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return CpuLevel::Avx2;
    if (__builtin_cpu_supports("ssse3"))
        return CpuLevel::Ssse3;
#endif
    return CpuLevel::Plain;
}

std::atomic<CpuLevel>& Active()
{
    static std::atomic<CpuLevel> active {BestCpuLevel()};
    return active;
}

} // namespace

CpuLevel BestCpuLevel()
{
    // A function-local static, so detection runs once, on the first call from any thread.
    static const CpuLevel best = DetectCpuLevel();
    return best;
}

CpuLevel ActiveCpuLevel()
{
    return Active().load(std::memory_order_relaxed);
}

bool ForceCpuLevel(CpuLevel level)
{
    // The enum runs from narrowest to widest, so a greater level is one this processor lacks.
    if (level > BestCpuLevel())
        return false;
    Active().store(level, std::memory_order_relaxed);
    return true;
}

const char* CpuLevelName(CpuLevel level)
{
    switch (level) {
    case CpuLevel::Plain:
        return "plain";
    case CpuLevel::Ssse3:
        return "SSSE3";
    case CpuLevel::Avx2:
        return "AVX2";
    case CpuLevel::Avx512:
        return "AVX-512";
    }
    // Values outside the enum are named "?".
    return "?";
}

} // namespace platform
