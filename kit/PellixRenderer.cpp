/*
 * Implements the renderer filter. Frames reach RenderFrame and are published in one of three ways:
 * straight from a buffer set aside by ReserveFrame, scaled by Compose into a channel buffer, or
 * scaled into m_picture when no buffer is available. The current picture lives in m_picture or in
 * the channel's published buffer, and m_pictureInChannel says which one is newer. SyncPicture
 * copies the channel's pixels back before anything reads or rewrites m_picture. The kit thread
 * claims the channel, repeats the idle picture, feeds the loopback node and signals reader
 * changes. When a node is fed, Compose also converts each band to YUYV so FeedLoopback can send it
 * without a second pass.
 */
#include "kit/PellixRenderer.h"

#include "kit/BmpFile.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "kit/Rgb24ToYuyv.h"
#include "platform/com/Text.h"
#include "platform/kernel/HandleTable.h"

#include <pthread.h>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace kit {

namespace {

// The plain dark picture shown when no idle picture is set: a dark slate, B G R.
constexpr uint8_t kDarkPicture[3] = {0x30, 0x24, 0x20};

// The only input type offered is RGB24 video, which matches the bottom-up RGB24 that RenderFrame
// expects.
const AMOVIESETUP_MEDIATYPE kInputTypes {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
// A single rendered input pin that is neither an output, optional nor repeated, and carries the
// one media type above.
const AMOVIESETUP_PIN kPins[] = {{L"Input", TRUE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kInputTypes}};
// Added to graphs by name only: automatic graph building never picks it.
const AMOVIESETUP_FILTER kSetup {&CLSID_PellixRenderer, L"Pellix Renderer Filter", MERIT_DO_NOT_USE, 1, kPins};

// Only 0 or 1 passes, so the on/off setters reject any other integer instead of treating it as
// true.
bool IsFlag(int value)
{
    return value == 0 || value == 1;
}

} // namespace

// Factory entry point, using the default KitTiming and the system loopback opener; the constructor
// takes other timing and openers for tests.
CUnknown* PellixRenderer::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    return new PellixRenderer(outer, hr, KitTiming {}, OpenSystemLoopback);
}

PellixRenderer::PellixRenderer(IUnknown* outer, HRESULT* hr, KitTiming timing, LoopbackOpener opener)
    : CBaseFilter(L"Pellix Renderer Filter", outer, &m_filterLock, CLSID_PellixRenderer, hr)
    , m_timing(timing)
    , m_openLoopback(std::move(opener))
    , m_pin(std::make_unique<PellixInputPin>(this, &m_filterLock, hr))
    , m_device(kVirtualCameraName)
    , m_outputWidth(kDefaultOutputWidth)
    , m_outputHeight(kDefaultOutputHeight)
    , m_framesPerSecond(kDefaultFramesPerSecond)
{
    {
        // Claiming the channel and publishing the first picture happen under m_lock because
        // ClaimChannel and ShowIdle require it held.
        std::lock_guard lock(m_lock);
        ClaimChannel();
        ShowIdle();
    }
    // The node is looked for now, before the application lists its devices, so the node is
    // recorded as the kit's by then.
    ServeLoopback(Clock::now());
    // The thread is started last, after every field it reads has been initialised; the destructor
    // joins it.
    m_thread = std::thread(&PellixRenderer::KitThread, this);
}

PellixRenderer::~PellixRenderer()
{
    m_pin->DetachAllocator();
    {
        std::lock_guard lock(m_lock);
        // m_stopping is set under m_lock so the kit thread's wait predicate cannot miss it between
        // its check and its sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread is joined before the members are destroyed, because it uses m_channel, m_loopback
    // and the other fields.
    m_thread.join();
}

HRESULT PellixRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IPellixControl is answered here; every other interface goes to the base filter.
    if (riid == IID_IPellixControl)
        return GetInterface(static_cast<IPellixControl*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* PellixRenderer::GetPin(int index)
{
    // Only index 0 exists, which matches GetPinCount returning 1.
    return index == 0 ? m_pin.get() : nullptr;
}

const AMOVIESETUP_FILTER* PellixRenderer::GetSetupData()
{
    return &kSetup;
}

HRESULT PellixRenderer::Stop()
{
    // The base state changes first, so a RenderFrame that takes m_lock afterwards sees a state
    // other than running and drops its frame instead of covering the idle picture.
    const HRESULT hr = CBaseFilter::Stop();
    std::lock_guard lock(m_lock);
    ShowIdle();
    return hr;
}

HRESULT PellixRenderer::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    std::lock_guard lock(m_lock);
    ShowIdle();
    return hr;
}

void PellixRenderer::ClaimChannel()
{
    // One writer is made per selected device; the kit thread calls this on each turn, so Claim is
    // retried until it succeeds.
    if (!m_channel)
        m_channel = std::make_unique<FrameChannelWriter>(DeviceChannelName(m_device));
    if (m_channel->Claimed())
        return;
    const int error = m_channel->Claim();
    if (error == 0) {
        // Only a successful claim offers the format, and it uses the current fields, so a format
        // set while unclaimed still reaches the channel.
        m_channel->Offer(m_outputWidth, m_outputHeight, m_framesPerSecond);
        // Cleared so that a later EBUSY is told again.
        m_channelTakenTold = false;
    } else if (error == EBUSY && !m_channelTakenTold) {
        std::fprintf(stderr, "Pellix kit: \"%s\" is fed by another program; waiting for it to end.\n",
            platform::ToUtf8(m_device).c_str());
        m_channelTakenTold = true;
    } else if (error != EBUSY) {
        TellCannotPublish("its channel cannot be made in " + m_channel->Folder().string() + " ("
            + std::strerror(error) + ")");
    }
}

void PellixRenderer::TellCannotPublish(const std::string& reason)
{
    if (m_cannotPublishTold)
        return;
    m_cannotPublishTold = true;
    std::fprintf(stderr, "Pellix kit: \"%s\" cannot publish: %s; programs reading it through the kit see no "
        "picture, the loopback device still gets it.\n", platform::ToUtf8(m_device).c_str(), reason.c_str());
}

uint8_t* PellixRenderer::BeginFrame(int width, int height)
{
    if (!m_channel)
        return nullptr;
    uint8_t* buffer = m_channel->Begin(width, height);
    // A null buffer is reported only when the channel is claimed and names a room error; other
    // null results pass silently and the caller falls back to m_picture.
    if (!buffer && m_channel->Claimed() && m_channel->RoomError() != 0)
        TellCannotPublish("no room for " + std::to_string(width) + " x " + std::to_string(height)
            + " frames in " + m_channel->Folder().string() + " (" + std::strerror(m_channel->RoomError()) + ")");
    return buffer;
}

void PellixRenderer::SyncPicture()
{
    // m_picture must already be sized to the output. If Published returns null, the old pixels
    // stay, but m_picture is still treated as current.
    if (!m_pictureInChannel)
        return;
    m_pictureInChannel = false;
    if (const uint8_t* published = m_channel->Published())
        std::memcpy(m_picture.pixels.data(), published, m_picture.pixels.size());
}

const uint8_t* PellixRenderer::CurrentPixels() const
{
    // Reads the channel directly when it holds the newer picture, which avoids SyncPicture's copy.
    const uint8_t* published = m_pictureInChannel ? m_channel->Published() : nullptr;
    return published ? published : m_picture.pixels.data();
}

void PellixRenderer::PublishPicture()
{
    m_pictureInChannel = false;
    // The picture is marked changed and stamped before the channel is tried, so the loopback node
    // and the idle timer see it even when no buffer is available.
    m_pictureChanged = true;
    // Any YUYV converted from an earlier frame no longer matches.
    m_yuyvFresh = false;
    m_lastPublished = Clock::now();
    uint8_t* buffer = BeginFrame(m_picture.width, m_picture.height);
    if (!buffer)
        return;
    std::memcpy(buffer, m_picture.pixels.data(), m_picture.pixels.size());
    m_channel->Publish();
}

void PellixRenderer::ShowIdle()
{
    // Syncing first means a frame held only in the channel survives into m_picture when the last
    // frame is kept.
    SyncPicture();
    // Resize keeps the existing bytes, so a kept frame stays as it was when the size has not
    // changed.
    m_picture.Resize(m_outputWidth, m_outputHeight);
    if (m_keepLastFrame && m_showingFrame) {
        PublishPicture();
        return;
    }
    m_showingFrame = false;
    if (m_idle.Empty()) {
        uint8_t* out = m_picture.pixels.data();
        // Writes the three B G R bytes into every pixel.
        for (size_t i = 0; i < m_picture.pixels.size(); i += 3)
            std::memcpy(out + i, kDarkPicture, 3);
    } else {
        // The idle picture is scaled as frames are, but never turned: it is not the camera.
        PictureLayout layout;
        // Only the mode is copied, so the idle picture is fitted, filled or stretched the same way
        // frames are.
        layout.mode = m_layout.mode;
        m_scaler.Scale(m_idle.pixels.data(), m_idle.width, m_idle.height, m_picture.pixels.data(), m_outputWidth,
            m_outputHeight, layout);
    }
    PublishPicture();
}

void PellixRenderer::RenderFrame(const BYTE* frame, LONG width, LONG height)
{
    std::lock_guard lock(m_lock);
    // A frame that was on its way while the graph stopped or paused does not replace the idle
    // picture Stop and Pause have shown.
    if (State() != State_Running)
        return;
    // Stamping both times keeps the kit thread from counting the filter as starving for idleAfter,
    // and restarts the idle repeat interval.
    m_showingFrame = true;
    m_lastFrame = Clock::now();
    m_lastPublished = m_lastFrame;
    m_pictureChanged = true;
    // Written straight into the channel upstream: published without a pass over it, unless the
    // output changed or the channel moved on since the buffer was set aside.
    if (m_reservation.bytes && frame == m_reservation.bytes && PublishableAsItIs(width, height) && m_channel
        && m_channel->PublishReserved(m_reservation)) {
        // Cleared so that GiveBack for this reservation's id finds no bytes and does not unreserve
        // a buffer that was published.
        m_reservation = {};
        // No YUYV is made on this path; m_pictureChanged makes FeedLoopback convert from
        // CurrentPixels instead.
        m_yuyvFresh = false;
        m_pictureInChannel = true;
        return;
    }
    // Straight into the channel: one pass over the frame. m_picture is brought up to date
    // only when it is needed (SyncPicture).
    if (uint8_t* buffer = BeginFrame(m_outputWidth, m_outputHeight)) {
        Compose(frame, width, height, buffer);
        m_channel->Publish();
        m_pictureInChannel = true;
        return;
    }
    // Not published (the channel is another program's, or has no room):
    // kept for the snapshot and the loopback device all the same.
    m_picture.Resize(m_outputWidth, m_outputHeight);
    Compose(frame, width, height, m_picture.pixels.data());
    m_pictureInChannel = false;
}

void PellixRenderer::Compose(const BYTE* frame, LONG width, LONG height, uint8_t* target)
{
    m_yuyvFresh = false;
    // Compose converts only when the loopback size equals the output size rounded down to even;
    // for example, an output of 641 x 481 matches a 640 x 480 node. A width of 0 means no node is
    // fed.
    if (m_yuyvWidth != (m_outputWidth & ~1) || m_yuyvHeight != (m_outputHeight & ~1) || m_yuyvWidth == 0) {
        m_scaler.Scale(frame, width, height, target, m_outputWidth, m_outputHeight, m_layout);
        return;
    }
    // Bands of rows small enough to stay in the cache between scaling and converting.
    constexpr int kBandRows = 16;
    const size_t stride = static_cast<size_t>(m_outputWidth) * 3;
    const size_t yuyvStride = static_cast<size_t>(m_yuyvWidth) * 2;
    m_yuyv.resize(yuyvStride * m_yuyvHeight);
    // Converted rows run top-down; an odd height leaves the bottom row out.
    const int firstConverted = m_outputHeight - m_yuyvHeight;
    const Rgb24RowConverter convert = ActiveRgb24RowToYuyv();
    for (int first = 0; first < m_outputHeight; first += kBandRows) {
        const int end = std::min(m_outputHeight, first + kBandRows);
        m_scaler.ScaleRows(frame, width, height, target, m_outputWidth, m_outputHeight, m_layout, first, end);
        // The conversion flips rows: picture row y goes to YUYV row height−1−y. With a height of
        // 481, y 1 lands on row 479 and y 480 on row 0, so bottom-up RGB becomes top-down YUYV.
        for (int y = std::max(first, firstConverted); y < end; ++y)
            convert(target + stride * y, m_yuyv.data() + yuyvStride * (m_outputHeight - 1 - y), m_yuyvWidth);
    }
    // Set only once every band is converted; a plain Scale leaves it false.
    m_yuyvFresh = true;
}

HRESULT PellixRenderer::SelectDevice(LPCWSTR friendlyName)
{
    if (!friendlyName)
        return E_POINTER;
    const std::wstring name = friendlyName;
    // Only kit device names are accepted.
    if (!IsKitDevice(name))
        return E_INVALIDARG;
    std::unique_ptr<FrameChannelWriter> old;
    {
        std::lock_guard lock(m_lock);
        // Selecting the current device does nothing and keeps the claimed channel.
        if (name == m_device)
            return S_OK;
        // Syncing must happen before the old channel is moved out, because the current picture may
        // exist only there.
        SyncPicture();
        // The old writer is kept in old and destroyed when the function returns, after m_lock has
        // been released.
        old = std::move(m_channel);
        m_device = name;
        m_channelTakenTold = false;
        ClaimChannel();
        // Publishes the current picture on the new channel at once when the claim succeeded.
        PublishPicture();
        m_readers = -1; // the new device's readers are told at the next check
    }
    return S_OK;
}

HRESULT PellixRenderer::SetOutputFormat(int width, int height, int framesPerSecond, int format, int bottomUp)
{
    // Accepts sides from 1 to kMaxPictureSide, 1 to 120 frames per second, format 0 and bottomUp 1
    // only.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide || framesPerSecond <= 0
        || framesPerSecond > 120 || format != 0 || bottomUp != 1)
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    const bool resized = width != m_outputWidth || height != m_outputHeight;
    m_outputWidth = width;
    m_outputHeight = height;
    m_framesPerSecond = framesPerSecond;
    // An unclaimed channel gets the new format later, when ClaimChannel succeeds.
    if (m_channel && m_channel->Claimed())
        m_channel->Offer(width, height, framesPerSecond);
    if (resized) {
        // A frame of the old size is not shown stretched: the idle picture stands in until
        // the next frame.
        m_showingFrame = false;
        ShowIdle();
    }
    return S_OK;
}

HRESULT PellixRenderer::SetMode(int mode)
{
    // Values 0, 1 and 2 are ScaleMode's Fit, Fill and Stretch.
    if (mode < 0 || mode > 2)
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    m_layout.mode = static_cast<ScaleMode>(mode);
    // Only the idle picture is redrawn now; a frame being shown takes the mode from the next frame
    // on.
    if (!m_showingFrame)
        ShowIdle();
    return S_OK;
}

HRESULT PellixRenderer::SetMirror(int mirror)
{
    if (!IsFlag(mirror))
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    // Applies from the next frame; while set, PublishableAsItIs is false, so no buffer is
    // reserved.
    m_layout.mirror = mirror == 1;
    return S_OK;
}

HRESULT PellixRenderer::SetOptionB(int enabled)
{
    if (!IsFlag(enabled))
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    // Sets upsideDown, which, like mirror, stops frames from being published as they stand.
    m_layout.upsideDown = enabled == 1;
    return S_OK;
}

HRESULT PellixRenderer::SetOptionC(int enabled)
{
    if (!IsFlag(enabled))
        return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    // ShowIdle consults this only while a frame is being shown.
    m_keepLastFrame = enabled == 1;
    return S_OK;
}

HRESULT PellixRenderer::SetNotifyEvent(LONGLONG event)
{
    std::shared_ptr<platform::KernelEvent> held;
    // Zero clears the event; any other value must name a kernel event, which is held through
    // ReferenceEvent's shared_ptr.
    if (event != 0) {
        held = platform::ReferenceEvent(platform::HandleFromInteger(event));
        if (!held)
            return E_HANDLE;
    }
    std::lock_guard lock(m_lock);
    m_notify = std::move(held);
    return S_OK;
}

HRESULT PellixRenderer::GetApplicationCount(int* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *count = m_channel ? m_channel->CountOtherReaders() : 0;
    return S_OK;
}

HRESULT PellixRenderer::SaveSnapshot(LPCWSTR path)
{
    if (!path)
        return E_POINTER;
    if (!*path)
        return E_INVALIDARG;
    Picture snapshot;
    {
        std::lock_guard lock(m_lock);
        // The copy is made under the lock and the file is written after the lock is released, so
        // disk I/O does not hold up frames.
        SyncPicture();
        snapshot = m_picture;
    }
    return WriteBmp24(std::filesystem::path(platform::ToUtf8(path)), snapshot);
}

HRESULT PellixRenderer::SetIdleImage(LPCWSTR path)
{
    if (!path)
        return E_POINTER;
    Picture idle;
    // An empty path leaves idle empty, which restores the plain dark picture.
    if (*path) {
        const HRESULT hr = ReadBmp24(std::filesystem::path(platform::ToUtf8(path)), idle);
        // A failed read keeps the previous idle picture.
        if (FAILED(hr))
            return hr;
    }
    std::lock_guard lock(m_lock);
    m_idle = std::move(idle);
    if (!m_showingFrame)
        ShowIdle();
    return S_OK;
}

void PellixRenderer::KitThread()
{
    pthread_setname_np(pthread_self(), kKitThreadName);
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        // Retried on each turn, so a channel held by another program is taken once it is freed.
        ClaimChannel();
        // The filter is starving when no frame is shown, the graph is stopped or paused, or the
        // last frame is older than idleAfter.
        const bool starving = !m_showingFrame || IsStopped() || State() == State_Paused
            || now - m_lastFrame >= m_timing.idleAfter;
        // The idle picture is then republished once every idleRepeat, counted from the last
        // publish.
        if (starving && now - m_lastPublished >= m_timing.idleRepeat)
            ShowIdle();
        // Released for the loopback and reader work, which take m_lock themselves only briefly.
        lock.unlock();
        ServeLoopback(now);
        if (now >= m_nextReaderCheck) {
            m_nextReaderCheck = now + m_timing.readerCheck;
            WatchReaders();
        }
        lock.lock();
        // At 30 fps this is 33333 µs; the wait is also capped at readerCheck so reader changes are
        // noticed in time.
        const auto period = std::chrono::microseconds(1000000 / m_framesPerSecond);
        // The destructor's notify wakes this wait, and the predicate ends it once m_stopping is
        // set.
        m_wake.wait_for(lock, std::min<Clock::duration>(period, m_timing.readerCheck), [this] { return m_stopping; });
    }
}

void PellixRenderer::WatchReaders()
{
    // Signals the event outside m_lock only when the count of other readers differs from the last
    // one; SelectDevice's −1 makes the next count differ.
    std::shared_ptr<platform::KernelEvent> notify;
    {
        std::lock_guard lock(m_lock);
        const int readers = m_channel ? m_channel->CountOtherReaders() : 0;
        if (readers == m_readers)
            return;
        m_readers = readers;
        notify = m_notify;
    }
    if (notify)
        notify->Set();
}

void PellixRenderer::ServeLoopback(Clock::time_point now)
{
    if (!m_loopback) {
        // The search for a node is throttled to once per loopbackSearch.
        if (now < m_nextLoopbackSearch)
            return;
        m_nextLoopbackSearch = now + m_timing.loopbackSearch;
        std::string busInfo;
        std::string error;
        std::unique_ptr<LoopbackDevice> device = m_openLoopback(platform::ToUtf8(kVirtualCameraName), busInfo, error);
        if (!device) {
            if (!error.empty() && !m_loopbackTold)
                std::fprintf(stderr, "Pellix kit: the loopback device \"Virtual Camera\" cannot be opened (%s); other "
                    "programs still see \"Virtual Camera\" through the kit.\n", error.c_str());
            // A failure without an error string is not told and does not silence later reports.
            m_loopbackTold = m_loopbackTold || !error.empty();
            return;
        }
        m_loopback = std::make_unique<LoopbackOutput>(std::move(device));
    }
    // Sending is paced at the output frame rate, which is read under the lock because the setters
    // change it.
    if (now < m_nextLoopbackFrame)
        return;
    int framesPerSecond;
    {
        std::lock_guard lock(m_lock);
        framesPerSecond = m_framesPerSecond;
    }
    m_nextLoopbackFrame = now + std::chrono::microseconds(1000000 / framesPerSecond);
    if (FeedLoopback(*m_loopback) != 0) {
        m_loopback.reset(); // refused, or gone (module unloaded): looked for again later
        std::lock_guard lock(m_lock);
        // Zeroed so Compose stops converting until a node is configured again.
        m_yuyvWidth = m_yuyvHeight = 0;
    }
}

int PellixRenderer::FeedLoopback(LoopbackOutput& output)
{
    int width, height, framesPerSecond;
    {
        std::lock_guard lock(m_lock);
        width = m_outputWidth;
        height = m_outputHeight;
        framesPerSecond = m_framesPerSecond;
    }
    // The node is reconfigured when it is unconfigured or its size differs from the output rounded
    // down to even.
    if (!output.Configured() || output.Width() != (width & ~1) || output.Height() != (height & ~1)) {
        std::string error;
        if (!output.Configure(width, height, framesPerSecond, error)) {
            if (!m_loopbackTold)
                std::fprintf(stderr, "Pellix kit: the loopback device \"Virtual Camera\" %s; other programs still "
                    "see \"Virtual Camera\" through the kit.\n", error.c_str());
            m_loopbackTold = true;
            // EBUSY makes ServeLoopback drop the node and search again later.
            return EBUSY;
        }
        std::lock_guard lock(m_lock);
        // The node's size becomes Compose's conversion target, and m_pictureChanged forces a full
        // conversion for the first send.
        m_yuyvWidth = output.Width();
        m_yuyvHeight = output.Height();
        m_yuyvFresh = false;
        m_pictureChanged = true;
    }
    {
        std::lock_guard lock(m_lock);
        // A frame converted while it was rendered is taken as it is; an unchanged picture is
        // sent again as it was converted.
        if (m_yuyvFresh && m_yuyvWidth == output.Width() && m_yuyvHeight == output.Height()) {
            output.Take(m_yuyv);
            m_yuyvFresh = false;
        } else if (m_pictureChanged && !output.Convert(CurrentPixels(), m_outputWidth, m_outputHeight)) {
            return 0; // the size changed meanwhile: the next turn configures anew
        }
        m_pictureChanged = false;
    }
    // Send runs without m_lock, and its errno result goes back to ServeLoopback.
    return output.Send();
}

} // namespace kit
