#pragma once
// The yardstick every benchmark is reported beside: one plain copy of a bottom-up RGB24
// frame of the same size, measured in the same run.
#include <benchmark/benchmark.h>

#include <utility>

// Arguments: width, height. Reports microseconds per frame.
void BM_FrameCopy(benchmark::State& state);

// The three frame sizes the benchmarks are run at.
inline void FrameSizes(benchmark::internal::Benchmark* b)
{
    b->Args({640, 480})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// The same sizes with the keying's deNoise off (0) and on (1) as a third argument.
inline void FrameSizesByDeNoise(benchmark::internal::Benchmark* b)
{
    for (int deNoise : {0, 1})
        for (auto [w, h] : {std::pair {640, 480}, {1280, 720}, {1920, 1080}})
            b->Args({w, h, deNoise});
    b->ArgNames({"width", "height", "deNoise"})->Unit(benchmark::kMillisecond);
}
