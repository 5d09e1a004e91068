#pragma once
// The CPU levels a test runs its kernels at: every level this processor has, plain first.
#include "platform/cpu/CpuLevel.h"

#include <vector>

inline std::vector<platform::CpuLevel> ProcessorCpuLevels()
{
    std::vector<platform::CpuLevel> levels;
    for (auto level = platform::CpuLevel::Plain; level <= platform::BestCpuLevel();
         level = static_cast<platform::CpuLevel>(static_cast<int>(level) + 1))
        levels.push_back(level);
    return levels;
}

// Sets a level the processor has for its scope, then the processor's best again.
class ForcedCpuLevel {
public:
    explicit ForcedCpuLevel(platform::CpuLevel level) { platform::ForceCpuLevel(level); }
    ~ForcedCpuLevel() { platform::ForceCpuLevel(platform::BestCpuLevel()); }
    ForcedCpuLevel(const ForcedCpuLevel&) = delete;
    ForcedCpuLevel& operator=(const ForcedCpuLevel&) = delete;
};
