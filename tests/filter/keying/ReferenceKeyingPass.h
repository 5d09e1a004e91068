#pragma once
// The plain keying pass that the optimised KeyFrame is checked against.
#include "filter/KeyingPass.h"

// Same contract as KeyFrame.
bool ReferenceKeyFrame(uint8_t* frame, int32_t width, int32_t height, const KeyingSettings& settings,
    bool showOnlyBackground, const KeyingPassState& state, const BackgroundView& background,
    std::span<uint8_t> previousFrame);
