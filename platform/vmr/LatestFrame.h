#pragma once
// The hand-over of frames from the streaming thread to the user-interface thread, latest only:
// one frame waits at most, a newer one replaces it, and the reader is told once per waiting
// frame, so nothing queues up while the user-interface thread is busy. Frames are handed over
// as the window paints them fastest: top-down rows of 32-bit pixels (0xFFRRGGBB), converted
// while they are copied in. Buffers are swapped, not reallocated, once both sides have one of
// the frame's size.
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
};

} // namespace vmr
