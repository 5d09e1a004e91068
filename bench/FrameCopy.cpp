/*
 * Times a memcpy of width × height × 3 bytes per iteration; for example, 640 × 480 gives 921,600
 * bytes. DoNotOptimize and ClobberMemory keep the copy from being optimised away.
 */
#include "bench/FrameCopy.h"

#include <cstdint>
#include <cstring>
#include <vector>

void BM_FrameCopy(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(state.range(0) * state.range(1) * 3);
    std::vector<uint8_t> source(bytes, 0x5a);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
