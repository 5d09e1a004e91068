#pragma once
// What SetKeying sets, as one group: the setter stores it for the next frame, which takes it
// over whole, so the whole frame is keyed with one consistent set even while the user
// interface changes them.
#include <cstdint>

struct KeyingSettings {
    // The removal level is fixed: SetKeying ignores the value it is passed.
    static constexpr int32_t kRemoveGreen = 30;

    int32_t restoreBlack = 0;
    int32_t restoreWhite = 0;
    int32_t removeGreen = kRemoveGreen;
    int32_t removeGreenSpill = 0;
    bool useKey = true;
    bool showSelectedAreas = false;
    double clipLeft = 0.0; // clip slider / 100
    double clipRight = 1.0; // clip slider / 100
    bool deNoise = false;

    // What SetKeying stores from its arguments (slider positions 0..100, flags 0 or not 0).
    static KeyingSettings FromSetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen,
        int32_t removeGreenSpill, uint8_t useKey, uint8_t showSelectedAreas, int32_t clipLeft,
        int32_t clipRight, uint8_t deNoise)
    {
        (void)removeGreen;
        return KeyingSettings {restoreBlack, restoreWhite, kRemoveGreen, removeGreenSpill, useKey != 0,
            showSelectedAreas != 0, clipLeft / 100.0, clipRight / 100.0, deNoise != 0};
    }
};
