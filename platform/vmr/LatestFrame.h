#pragma once
// The hand-over of frames from the streaming thread to the user-interface thread, latest only:
// one frame waits at most, a newer one replaces it (dropping it), and the reader is told once
// per waiting frame, so nothing queues up while the user-interface thread is busy. Frames are
// handed over as they were received, not copied: each is kept readable by its keeper (the
// sample, normally) until the window has scaled it into what it shows and drops it.
#include "platform/vmr/FrameLayout.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vmr {

// A frame as received: layout.stride x layout.height bytes, readable while keeper is held.
struct HeldFrame {
    FrameLayout layout;
    const uint8_t* bytes = nullptr;
    std::shared_ptr<const void> keeper;
};

class LatestFrame {
public:
    // Puts frame in the slot, replacing any still waiting. true when no frame was waiting, so the
    // reader must be told. [streaming thread]
    bool Publish(HeldFrame frame);
    // Moves the waiting frame into frame, dropping what frame held. false, frame untouched, when
    // none waits. [user-interface thread]
    bool Take(HeldFrame& frame);

private:
    std::mutex m_mutex;
    HeldFrame m_waiting; // guarded by m_mutex; empty (no bytes) when none waits
};

} // namespace vmr
