#pragma once
// The scenes and sizes the keying benchmarks run at: the busy scene (a person filling the middle
// of the picture, about two fifths subject) and one with little subject (the person further
// back), at the three frame sizes, deNoise off and on.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr double kSubjectScale[] = {1.0, 0.35}; // busy, little subject

// Every scene, size and deNoise, after the leading arguments and their names.
inline void ScenesBySize(
    benchmark::internal::Benchmark* b, const std::vector<int64_t>& leading, std::vector<std::string> names)
{
    for (int64_t scene : {0, 1})
        for (int64_t deNoise : {0, 1})
            for (auto [w, h] : {std::pair {640, 480}, {1280, 720}, {1920, 1080}}) {
                std::vector<int64_t> args = leading;
                args.insert(args.end(), {scene, w, h, deNoise});
                b->Args(args);
            }
    names.insert(names.end(), {"scene", "width", "height", "deNoise"});
    b->ArgNames(names)->Unit(benchmark::kMillisecond);
}
