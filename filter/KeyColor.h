#pragma once
// Key-colour estimation: the colour of the green screen, found on a sparse grid of the camera
// frame (most frequent hue of the clearly green samples, then their most frequent saturation,
// then their mean green), so the keying follows the lighting without any input from the user.
#include <cstdint>

// The green screen's colour, components 0..255; every component is at least 1 once estimated.
struct KeyColor {
    double keyRed = 0.0;
    double keyGreen = 0.0;
    double keyBlue = 0.0;
};

// Estimates the key colour of a bottom-up RGB24 frame (bytes blue, green, red) of width x height
// pixels whose rows are stride bytes apart. A frame without usable green samples (none in view,
// too dark, no rows) gives the fallback key (70.36..., 140, 51.09...).
// Streaming thread (CEZrgb24::EstimateKeyColor passes the frame, W, H and W * 3).
KeyColor EstimateKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride);
