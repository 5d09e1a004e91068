/*
 * Runs the preview renderer filter and connects it to its window. The window is made only on a
 * widget application's thread. IVideoWindow calls reach the window through WithWindow, either at
 * once on the window's thread or queued to it. Render counts every frame and skips a picture equal
 * to the last one handed over. It then keeps the frame's bytes alive, by holding the sample or by
 * copying it, and publishes the frame to the shared LatestFrame slot. The window is told only when
 * that slot was empty. On destruction the window is deleted directly on its own thread, else
 * through deleteLater.
 */
#include "platform/vmr/VideoMixingRenderer.h"

#include "platform/vmr/FrameFingerprint.h"
#include "platform/vmr/PreviewWindow.h"
#include "platform/vmr/VmrInputPin.h"

#include <QApplication>
#include <QThread>

#include <new>
#include <vector>

namespace vmr {

namespace {

// A window only where widgets may live: on the thread of a running widget application.
bool OnWidgetThread()
{
    // qobject_cast gives null for a plain QCoreApplication or QGuiApplication, so console tests
    // and tools end up with no window.
    return qobject_cast<QApplication*>(QCoreApplication::instance())
        && QCoreApplication::instance()->thread() == QThread::currentThread();
}

} // namespace

CUnknown* VideoMixingRenderer::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    // With nothrow new a failed allocation yields null instead of throwing, and hr is then set
    // here; otherwise hr is whatever the CBaseFilter constructor left in it.
    auto* renderer = new (std::nothrow) VideoMixingRenderer(outer, hr);
    if (!renderer)
        *hr = E_OUTOFMEMORY;
    return renderer;
}

VideoMixingRenderer::VideoMixingRenderer(IUnknown* outer, HRESULT* hr)
    : CBaseFilter(L"Video Mixing Renderer 9", outer, &m_lock, CLSID_VideoMixingRenderer9, hr)
    , m_pin(std::make_unique<VmrInputPin>(this, &m_lock))
{
    // Both members get the same pointer. The streaming thread reads only the raw m_frameReader and
    // never the QPointer, whose tracking belongs to the window's thread.
    if (OnWidgetThread())
        m_window = m_frameReader = new PreviewWindow(m_frames);
}

VideoMixingRenderer::~VideoMixingRenderer()
{
    if (!m_window)
        return;
    // A QObject may be deleted directly only on its own thread; elsewhere deleteLater hands the
    // deletion to that thread's event loop.
    if (m_window->thread() == QThread::currentThread())
        delete m_window.data();
    else
        m_window->deleteLater();
}

HRESULT VideoMixingRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IID_IVideoWindow)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (ppv && riid == IID_IQualProp)
        return GetInterface(static_cast<IQualProp*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* VideoMixingRenderer::GetPin(int index)
{
    return index == 0 ? m_pin.get() : nullptr;
}

template <class Action>
void VideoMixingRenderer::WithWindow(Action action)
{
    PreviewWindow* window = m_window.data();
    if (!window)
        return;
    // The action is copied into the queued lambda, so every caller captures values rather than
    // references to its own locals or arguments.
    if (window->thread() == QThread::currentThread())
        action(*window);
    else
        QMetaObject::invokeMethod(window, [window, action] { action(*window); }, Qt::QueuedConnection);
}

HRESULT VideoMixingRenderer::Run(REFERENCE_TIME start)
{
    const HRESULT hr = CBaseFilter::Run(start);
    // The window becomes showable only after the base filter has really entered the running state.
    if (SUCCEEDED(hr))
        WithWindow([](PreviewWindow& window) { window.SetRunning(); });
    return hr;
}

HRESULT VideoMixingRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height)
{
    // Non-positive sizes are rejected before anything is queued, so the window is never resized to
    // an empty size.
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    // The desktop may refuse the position (as Wayland does); it is requested all the same.
    WithWindow([=](PreviewWindow& window) {
        window.move(left, top);
        window.resize(width, height);
    });
    return S_OK;
}

HRESULT VideoMixingRenderer::put_Caption(BSTR caption)
{
    if (!caption)
        return E_POINTER;
    // The BSTR is turned into a QString now, because the caller may free it before a queued call
    // runs.
    WithWindow([title = QString::fromWCharArray(caption)](PreviewWindow& window) { window.setWindowTitle(title); });
    return S_OK;
}

HRESULT VideoMixingRenderer::put_WindowStyle(LONG style)
{
    WithWindow([style](PreviewWindow& window) { window.SetStyle(style); });
    return S_OK;
}

HRESULT VideoMixingRenderer::put_Visible(LONG visible)
{
    // Any value other than OAFALSE counts as visible, not only OATRUE.
    WithWindow([shown = visible != OAFALSE](PreviewWindow& window) { window.SetWanted(shown); });
    return S_OK;
}

HRESULT VideoMixingRenderer::put_Owner(OAHWND owner)
{
    // Only "no owner" is accepted: the window always stays top-level.
    return owner == 0 ? S_OK : E_INVALIDARG;
}

HRESULT VideoMixingRenderer::get_FramesDrawn(int* frames)
{
    if (!frames)
        return E_POINTER;
    *frames = m_framesDrawn.load();
    return S_OK;
}

void VideoMixingRenderer::Render(const FrameLayout& layout, const uint8_t* bytes, IMediaSample* sample)
{
    // The count rises before any early return, so short samples and repeated pictures show up in
    // get_FramesDrawn too.
    ++m_framesDrawn;
    if (!m_frameReader || !bytes)
        return;
    const uint64_t fingerprint = FrameFingerprint(layout, bytes);
    // m_handedOver starts empty, so the first frame always goes through; a second frame with the
    // same fingerprint stops here.
    if (m_handedOver == fingerprint)
        return;
    m_handedOver = fingerprint;
    HeldFrame frame {layout, bytes, nullptr};
    if (sample) {
        sample->AddRef();
        // The deleter undoes the AddRef, so the sample goes back to its allocator only when the
        // slot or the window drops the last reference.
        frame.keeper = std::shared_ptr<IMediaSample>(sample, [](IMediaSample* kept) { kept->Release(); });
    } else {
        // The copy covers stride × height bytes, the same amount Receive checked the sample holds.
        const size_t size = static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height);
        auto copy = std::make_shared<std::vector<uint8_t>>(bytes, bytes + size);
        frame.bytes = copy->data();
        frame.keeper = std::move(copy);
    }
    // The window is told only when the slot was empty: it has not yet taken the frame that
    // this one replaces, so a notice is on its way already.
    if (m_frames->Publish(std::move(frame)))
        m_frameReader->PostFrameWaiting();
}

} // namespace vmr
