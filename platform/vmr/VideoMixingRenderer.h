#pragma once
// The preview renderer (CLSID_VideoMixingRenderer9): one input pin "VMR Input0" taking
// uncompressed RGB24 or RGB32 video, and a window of its own controlled through IVideoWindow.
// Frames reach the window on the user-interface thread, latest only, as they were received: the
// window scales each straight into what it shows. No widget is touched from a streaming thread,
// which posts the window at most one notice at a time and never waits for it. Without a Qt
// widget application on the creating thread (tests, tools) the renderer has no window: it
// connects, runs and counts its frames all the same.
#include "platform/dshow/VideoWindow.h"
#include "platform/strmbase/CBaseFilter.h"
#include "platform/vmr/LatestFrame.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

namespace vmr {

class PreviewWindow;
class VmrInputPin;

class VideoMixingRenderer final : public CBaseFilter, public IVideoWindow, public IQualProp {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    ~VideoMixingRenderer() override;

    // [any thread]
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;

    // The window shows from the first run on. [control thread]
    HRESULT Run(REFERENCE_TIME start) override;

    // IVideoWindow. [user-interface thread]
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT put_Caption(BSTR caption) override;
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT put_Owner(OAHWND owner) override;

    // IQualProp. [any thread]
    HRESULT get_FramesDrawn(int* frames) override;

    // One frame from the input pin: layout.stride x layout.height bytes, or NULL for a sample
    // too short to show, which is only counted. A frame repeating the picture handed over last
    // is only counted too: the window shows it already. The window reads the bytes later: when
    // sample is given they are its own and it is kept meanwhile, else they are copied.
    // [streaming thread]
    void Render(const FrameLayout& layout, const uint8_t* bytes, IMediaSample* sample);

private:
    VideoMixingRenderer(IUnknown* outer, HRESULT* hr);
    // Runs action with the window on the window's thread: at once when called there, else
    // queued, and dropped if the window is gone by then.
    template <class Action>
    void WithWindow(Action action);

    CCritSec m_lock;
    std::unique_ptr<VmrInputPin> m_pin;
    // Made on the user-interface thread with the renderer and deleted there; only that thread
    // touches it. m_frameReader, set with it, is the same window for the streaming thread,
    // which only posts it the notice of a waiting frame (the window outlives streaming).
    QPointer<PreviewWindow> m_window;
    PreviewWindow* m_frameReader = nullptr;
    const std::shared_ptr<LatestFrame> m_frames = std::make_shared<LatestFrame>();
    std::atomic<int> m_framesDrawn {0};
    // The fingerprint of the picture handed over last; the streaming thread's own.
    std::optional<uint64_t> m_handedOver;
};

} // namespace vmr
