#pragma once
// The hand-over of frames from the streaming thread to the user-interface thread, latest only:
// one frame waits at most, a newer one replaces it, and the reader is told once per waiting
// frame, so nothing queues up while the user-interface thread is busy. Frames are handed over
// as the window paints them fastest: scaled to the window's size (nearest pixel) and laid out
// as top-down rows of 32-bit pixels (0xFFRRGGBB) in the one pass that copies them in, so the
// window only copies them to the screen. Buffers are swapped, not reallocated, once both
// sides have one of the frame's size.
#include <cstdint>
#include <mutex>
#include <vector>

namespace vmr {

struct FrameLayout {
    int width = 0;
    int height = 0; // rows; always positive
    int stride = 0; // bytes from one row to the next in memory
    int bytesPerPixel = 0; // 3: B G R; 4: B G R X
    bool bottomUp = true; // the first row in memory is the picture's bottom row
};

// A frame as the window takes it: top-down, width x height pixels 0xFFRRGGBB.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class LatestFrame {
public:
    // The size frames are scaled to; none (0 x 0, the start) keeps their own. [any thread]
    void SetTargetSize(int width, int height);
    // Converts the frame in (bytes hold layout.stride x layout.height bytes), replacing any
    // still waiting. true when no frame was waiting, so the reader must be told.
    // [streaming thread]
    bool Publish(const FrameLayout& layout, const uint8_t* bytes);
    // Swaps the waiting frame into frame. false, frame untouched, when none waits.
    // [user-interface thread]
    bool Take(VideoFrame& frame);

private:
    std::mutex m_mutex;
    VideoFrame m_waiting; // guarded by m_mutex
    bool m_full = false; // guarded by m_mutex
    int m_targetWidth = 0; // guarded by m_mutex
    int m_targetHeight = 0; // guarded by m_mutex
    // Source byte offset of each target column, for the last source and target widths.
    std::vector<size_t> m_columns; // guarded by m_mutex
    int m_columnsFrom = 0;
    int m_columnsTo = 0;
    int m_columnsPixelBytes = 0;
    // Target columns whose pixel can be loaded as 4 bytes without passing the source row's end.
    int m_wordColumns = 0;
};

} // namespace vmr
