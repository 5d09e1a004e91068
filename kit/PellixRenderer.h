#pragma once
// The kit's renderer filter: takes the keyed frames and publishes them as the picture of the
// selected kit device, through that device's shared-memory channel and, when a v4l2loopback
// node labelled "Virtual Camera" exists, through that node too. Without frames it publishes
// the idle picture (or keeps the last frame), so readers never starve.
//
// Threads: IPellixControl calls come on the user-interface thread or the application's
// notification thread; frames on the upstream streaming thread; the kit's own thread repeats
// the idle picture, feeds the loopback node at the output frame rate and watches the readers.
// m_lock guards every field below it, and is never held while calling out of the kit.
#include "kit/FrameChannelWriter.h"
#include "kit/KitTiming.h"
#include "kit/LoopbackOutput.h"
#include "kit/PellixControl.h"
#include "kit/PellixInputPin.h"
#include "kit/Picture.h"
#include "kit/PictureScaler.h"
#include "platform/kernel/KernelEvent.h"
#include "platform/strmbase/CBaseFilter.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kit {

// The kit's own thread, named so profiles and benchmarks can tell it apart.
inline constexpr const char* kKitThreadName = "tw-kit";

class PellixRenderer final : public CBaseFilter, public IPellixControl {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    // The kit thread's clock and pace, and how it finds the loopback node, for tests.
    PellixRenderer(IUnknown* outer, HRESULT* hr, KitTiming timing, LoopbackOpener opener);
    ~PellixRenderer() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    const AMOVIESETUP_FILTER* GetSetupData() override;

    // Stopping or pausing shows the idle picture at once. [control thread]
    HRESULT Stop() override;
    HRESULT Pause() override;

    // IPellixControl; the meanings are written in PellixControl.h.
    HRESULT SelectDevice(LPCWSTR friendlyName) override;
    HRESULT SetOutputFormat(int width, int height, int framesPerSecond, int format, int bottomUp) override;
    HRESULT SetMode(int mode) override;
    HRESULT SetMirror(int mirror) override;
    HRESULT SetOptionB(int enabled) override;
    HRESULT SetOptionC(int enabled) override;
    HRESULT SetNotifyEvent(LONGLONG event) override;
    HRESULT GetApplicationCount(int* count) override;
    HRESULT SaveSnapshot(LPCWSTR path) override;
    HRESULT SetIdleImage(LPCWSTR path) override;

    // One frame, bottom-up RGB24; passed over unless the filter runs. A frame in the memory
    // ReserveFrame set aside is published as it stands when it still can be. [streaming thread]
    void RenderFrame(const BYTE* frame, LONG width, LONG height);
    // Sets a buffer of the channel aside for the next frame, of width x height, when it can be
    // published as it is: the output size, neither mirrored nor turned, the channel this
    // renderer's and a buffer free. One at a time; the keeper gives it back unless the frame was
    // published from it, and keeps the renderer and the buffer's mapping alive. A loopback node
    // then converts the published frame (one pass, cheaper than composing and converting).
    // [streaming thread]
    std::shared_ptr<const void> ReserveFrame(LONG width, LONG height, BYTE** bytes, LONG* size);
    // Sends the current picture to a loopback node, configuring it for the output size first
    // when needed; the errno of a refusal or a failed write, else 0. [the kit thread]
    int FeedLoopback(LoopbackOutput& output);

private:
    void KitThread();
    // Draws the idle picture (or keeps the last frame) and publishes it. [m_lock held]
    void ShowIdle();
    // Publishes m_picture to the channel. [m_lock held]
    void PublishPicture();
    // Brings m_picture up to date when the current picture was written into the channel only.
    // [m_lock held]
    void SyncPicture();
    // The current picture's pixels (output size). [m_lock held]
    const uint8_t* CurrentPixels() const;
    // Claims the selected device's channel, telling standard error once when it is taken.
    // [m_lock held]
    void ClaimChannel();
    // Tells standard error, once, why the channel cannot publish. [m_lock held]
    void TellCannotPublish(const std::string& reason);
    // A channel buffer for a frame of width x height, or null (told once when for want of
    // room). [m_lock held]
    uint8_t* BeginFrame(int width, int height);
    // Finds, configures and feeds the loopback node. [kit thread]
    void ServeLoopback(Clock::time_point now);
    // Scales a frame into target, converting each band for the loopback node while it is in
    // the cache when a node is fed. [m_lock held]
    void Compose(const BYTE* frame, LONG width, LONG height, uint8_t* target);
    void WatchReaders();
    // A frame of width x height is the output picture byte for byte. [m_lock held]
    bool PublishableAsItIs(LONG width, LONG height) const;
    // Gives back the reservation numbered id unless it was published or ended.
    void GiveBack(uint64_t id);

    const KitTiming m_timing;
    const LoopbackOpener m_openLoopback;
    CCritSec m_filterLock;
    std::unique_ptr<PellixInputPin> m_pin;

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::wstring m_device;
    std::unique_ptr<FrameChannelWriter> m_channel;
    ChannelReservation m_reservation; // the buffer set aside for the frame on its way, if any
    uint64_t m_reservationId = 0;
    bool m_channelTakenTold = false;
    bool m_cannotPublishTold = false;
    int m_outputWidth;
    int m_outputHeight;
    int m_framesPerSecond;
    PictureLayout m_layout;
    bool m_keepLastFrame = false;
    Picture m_idle; // empty: the plain dark picture
    Picture m_picture; // the output picture, unless m_pictureInChannel says it is newer there
    bool m_pictureInChannel = false; // the current picture is the channel's published one
    PictureScaler m_scaler;
    bool m_showingFrame = false; // m_picture holds a frame rather than the idle picture
    bool m_pictureChanged = true; // since the loopback node last took it
    // The loopback node's size (0 when none is fed), and the current frame converted for it
    // band by band while it was rendered, when m_yuyvFresh.
    int m_yuyvWidth = 0;
    int m_yuyvHeight = 0;
    std::vector<uint8_t> m_yuyv;
    bool m_yuyvFresh = false;
    Clock::time_point m_lastFrame;
    Clock::time_point m_lastPublished;
    std::shared_ptr<platform::KernelEvent> m_notify;
    int m_readers = 0;

    // The kit thread's own.
    std::unique_ptr<LoopbackOutput> m_loopback;
    Clock::time_point m_nextLoopbackSearch;
    Clock::time_point m_nextLoopbackFrame;
    Clock::time_point m_nextReaderCheck;
    bool m_loopbackTold = false;

    std::thread m_thread;
};

} // namespace kit
