#pragma once
// How a frame the preview renderer receives lies in memory.

namespace vmr {

struct FrameLayout {
    int width = 0;
    int height = 0; // rows; always positive
    int stride = 0; // bytes from one row to the next in memory
    int bytesPerPixel = 0; // 3: B G R; 4: B G R X
    bool bottomUp = true; // the first row in memory is the picture's bottom row
};

} // namespace vmr
