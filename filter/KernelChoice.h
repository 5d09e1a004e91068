#pragma once
// Vector kernels chosen at run time: the kernels Best() gives for this processor (nullptr where
// it lacks what they need), and a test hook that takes them away, so the plain code can be
// checked against them on one machine, and gives them back.
#include <atomic>

// Whether the processor runs AVX2. Any thread.
inline bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

template <typename Kernels, const Kernels* (*Best)()> class KernelChoice {
public:
    // The kernels in use, or nullptr. Any thread.
    static const Kernels* Active() { return Slot().load(std::memory_order_relaxed); }

    // Test hook: false takes the kernels away, true gives Best() back. Not for use while the
    // kernels are running.
    static void Use(bool use) { Slot().store(use ? Best() : nullptr, std::memory_order_relaxed); }

private:
    static std::atomic<const Kernels*>& Slot()
    {
        static std::atomic<const Kernels*> active {Best()};
        return active;
    }
};
