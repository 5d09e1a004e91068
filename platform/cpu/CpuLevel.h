#pragma once
// The one switch every vector kernel reads: the widest instruction set in use, the processor's
// best unless a test or benchmark lowers it. One copy per process (a shared library), so a
// level set here reaches the kernels of every library and server loaded.
namespace platform {

// Each level includes the ones below it. Avx512: AVX-512 BW and VBMI.
enum class CpuLevel { Plain, Ssse3, Avx2, Avx512 };

// The widest level this processor runs, found once. Any thread.
CpuLevel BestCpuLevel();

// The level kernels choose by: BestCpuLevel(), or what ForceCpuLevel last set. Any thread.
CpuLevel ActiveCpuLevel();

// Makes every later kernel choice use level, so each path can be checked against the plain
// one on one machine. Returns false, changing nothing, when the processor lacks the level.
// Not for use while kernels run.
bool ForceCpuLevel(CpuLevel level);

// "plain", "SSSE3", "AVX2", "AVX-512", for test and benchmark names.
const char* CpuLevelName(CpuLevel level);

} // namespace platform
