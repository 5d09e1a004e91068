#pragma once
// The plain key-colour estimation that EstimateKeyColor is checked against.
#include "filter/KeyColor.h"

// Same contract as EstimateKeyColor.
KeyColor ReferenceKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride);
