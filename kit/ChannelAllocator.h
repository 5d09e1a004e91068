#pragma once
// The allocator the renderer's input pin offers upstream: samples of its own memory, each of
// which points instead straight into a buffer set aside in the device's channel whenever the
// renderer can publish the frame there as it is. The frame is then written once, by the filter
// that makes it, and published without a copy. Taking a sample never waits for the channel:
// without a buffer to set aside the sample carries its own memory. [any thread]
#include "platform/strmbase/CMemAllocator.h"

#include <memory>
#include <mutex>

namespace kit {

// Who sets channel memory aside for the next frame.
class FrameReserver {
public:
    // Memory for the next frame and its size, held until the returned keeper goes (which gives
    // it back unless the frame was published from it); no keeper when none can be set aside.
    // [the thread taking the sample]
    virtual std::shared_ptr<const void> ReserveFrame(BYTE** bytes, LONG* size) = 0;

protected:
    ~FrameReserver() = default;
};

class ChannelAllocator final : public CMemAllocator {
public:
    explicit ChannelAllocator(FrameReserver* reserver);

    // A sample as CMemAllocator gives it, pointing into channel memory when the reserver sets
    // some aside that holds at least the sample's own size.
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    // The reserver goes: samples taken later carry their own memory only.
    void Detach();

private:
    std::mutex m_reserverLock; // taken before anything the reserver locks
    FrameReserver* m_reserver;
};

} // namespace kit
