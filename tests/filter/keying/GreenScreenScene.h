#pragma once
// Deterministic frames for the keying tests and benchmarks: a person before an unevenly lit,
// noisy green screen (soft edges, hair-like fringes, green spill on the person), a background
// picture wider than the frame, and the message band in the bottom rows.
#include "filter/KeyingPass.h"
#include "filter/KeyingSettings.h"

#include <cstdint>
#include <vector>

struct GreenScreenScene {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> frame; // bottom-up RGB24
    std::vector<uint8_t> background; // top row first, bgBufferWidth x height
    int32_t bgBufferWidth = 0;
    int32_t messageBandHeight = 0;

    BackgroundView View(int32_t scrollPos = 0) const
    {
        return {true, background.data(), bgBufferWidth, height, scrollPos};
    }
};

// subjectScale: the person's size; 1 fills the middle of the frame (about two fifths of the
// picture is the person), smaller values stand the person further back.
GreenScreenScene MakeGreenScreenScene(
    int32_t width, int32_t height, uint32_t seed, double subjectScale = 1.0);

// Every byte uniformly random.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);

// Keying values of an everyday session.
KeyingSettings EverydayKeyingSettings();
