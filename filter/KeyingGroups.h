#pragma once
// Groups of eight pixels (or four 2 x 2 blocks) decided at once with vector instructions: a
// group whose every sample is plainly green screen near the key, or plainly subject (neither
// green nor spill), is told so; any other group, with an edge, a spill colour or a close call in
// it, is left to the pass's own per-sample rules. A verdict is only given where those rules give
// the same answer for every sample of the group, so the frame comes out the same either way.
#include <cstdint>

// What the verdicts are computed from: KeyingTables' arrays and the key.
struct GroupTables {
    const int32_t* greenLimits; // per green value: reds and blues below it pass the green test
    const double* greenScales; // per green value: keyGreen / (G + 1)
    int32_t lastNormalisedGreen; // greens up to this are brought to the key's brightness
    double keyRed;
    double keyBlue;
    double nearLimit2; // (2 * restoreWhite)^2; a group is never screen unless 2 * restoreWhite > 0
    bool screenPossible;
    bool smoothed; // samples are smoothed with the previous frame and kept in thirds
};

// The samples of a group in channel steps (KeyingTables), as the pass takes them: eight pixels
// or four blocks.
struct GroupSamples {
    int32_t red[8];
    int32_t green[8];
    int32_t blue[8];
};

enum class GroupVerdict : uint8_t { Mixed, Screen, Subject };

// pixels: the eight pixels from row (reads 28 bytes). blocks: the four 2 x 2 blocks whose lower
// rows start at row and upper rows at rowAbove (reads 28 bytes of each). previous: with
// smoothing, the group's place in the previous frame (reads 28 bytes), which takes the smoothed
// samples; else nullptr. Both fill samples with the group's samples.
struct GroupKernels {
    GroupVerdict (*pixels)(
        const uint8_t* row, uint8_t* previous, const GroupTables& tables, GroupSamples& samples);
    GroupVerdict (*blocks)(const uint8_t* row, const uint8_t* rowAbove, uint8_t* previous,
        const GroupTables& tables, GroupSamples& samples);
};

// The kernels of the active CPU level (AVX2), or nullptr: every sample then takes the
// per-sample rules. Any thread.
const GroupKernels* ActiveGroupKernels();
