#include "kit/VirtualCameraSource.h"

#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "kit/KitTiming.h"
#include "kit/PellixControl.h"
#include "kit/PictureScaler.h"
#include "kit/PictureType.h"
#include "platform/com/ComApi.h"
#include "platform/com/Variant.h"
#include "platform/strmbase/CMediaSample.h"
#include "platform/strmbase/CSourceStream.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

namespace kit {

// The "Capture" pin and its streaming thread.
class VirtualCameraStream final : public CSourceStream {
public:
    VirtualCameraStream(VirtualCameraSource* source, HRESULT* hr)
        : CSourceStream(L"Virtual Camera stream", hr, source, L"Capture")
        , m_source(source)
    {
    }

    // The thread uses this object's members: it ends before they go.
    ~VirtualCameraStream() override
    {
        if (m_reader)
            m_reader->StopWaiting();
        StopThread();
    }

    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return type && IsPictureType(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    // The picture the renderer offers now. [control thread]
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        OfferedPicture offered;
        if (!ReadOfferedPicture(DeviceChannelName(m_source->Device()), offered) || offered.framesPerSecond == 0)
            offered = {kDefaultOutputWidth, kDefaultOutputHeight, kDefaultFramesPerSecond};
        *type = PictureType(static_cast<int>(offered.width), static_cast<int>(offered.height),
            static_cast<int>(offered.framesPerSecond));
        return type->Format() ? S_OK : E_OUTOFMEMORY;
    }

    // Always an allocator of our own, handed downstream as read-only: its samples may carry the
    // channel's frame itself (FillBuffer), which no one may write. [control thread]
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override
    {
        return DecideOwnAllocator(pin, allocator, TRUE);
    }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        const VIDEOINFOHEADER* info = VideoInfoOf(m_mt);
        if (!info)
            return E_UNEXPECTED;
        props->cBuffers = std::max<LONG>(props->cBuffers, 2);
        props->cbBuffer = static_cast<LONG>(FrameBytes(info->bmiHeader.biWidth, info->bmiHeader.biHeight));
        ALLOCATOR_PROPERTIES actual {};
        const HRESULT hr = allocator->SetProperties(props, &actual);
        if (FAILED(hr))
            return hr;
        return actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
    }

    // The reader lives from start to stop on the control thread, so a stop can end its wait.
    // [control thread]
    HRESULT Active() override
    {
        if (!m_reader) // else the thread runs already, with this one
            m_reader = std::make_shared<FrameChannelReader>(DeviceChannelName(m_source->Device()));
        const HRESULT hr = CSourceStream::Active();
        if (FAILED(hr))
            m_reader.reset();
        return hr;
    }

    HRESULT Inactive() override
    {
        if (m_reader)
            m_reader->StopWaiting();
        const HRESULT hr = CSourceStream::Inactive();
        m_reader.reset();
        return hr;
    }

    // [streaming thread]
    HRESULT OnThreadCreate() override
    {
        const VIDEOINFOHEADER* info = VideoInfoOf(m_mt);
        m_width = info->bmiHeader.biWidth;
        m_height = info->bmiHeader.biHeight;
        pthread_setname_np(pthread_self(), kVirtualCameraThreadName);
        m_period = std::chrono::nanoseconds(
            100 * (info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : 10000000 / kDefaultFramesPerSecond));
        m_reader->Join(); // a failure is tried again at every frame
        m_sequence = 0;
        m_started = Clock::now();
        m_next = m_started;
        m_lastNew = m_started;
        return S_OK;
    }

    HRESULT FillBuffer(IMediaSample* sample) override
    {
        // Never sooner than the rate allows; a stop ends either wait at once.
        if (!WaitUntil(m_next))
            return S_FALSE;
        // A frame as soon as it is published; the last picture again once none has come for
        // two frame times, and from then on at the rate.
        if (!m_reader->WaitNewer(m_sequence, std::max(m_next, m_lastNew + 2 * m_period)))
            return S_FALSE;
        const Clock::time_point now = Clock::now();
        // A frame time apart on average, three quarters at least: a late frame then holds back
        // the ones after it a little less each time, not for good.
        m_next = std::max(m_next + m_period, now + m_period - m_period / 4);

        BYTE* buffer = nullptr;
        const size_t bytes = FrameBytes(m_width, m_height);
        if (FAILED(sample->GetPointer(&buffer)) || sample->GetSize() < static_cast<LONG>(bytes))
            return E_UNEXPECTED;
        // Without a newer frame the channel's newest one is the picture delivered last (the
        // channel keeps it even once its writer has gone), so it is taken again; black while
        // none can be read.
        const auto scale = [this, buffer](const uint8_t* frame, uint32_t w, uint32_t h) {
            m_scaler.Scale(frame, static_cast<int>(w), static_cast<int>(h), buffer, m_width, m_height, PictureLayout {});
        };
        uint64_t sequence = 0;
        // Any newest frame, not only a newer one: the test below tells a repeat from a new frame.
        std::shared_ptr<const LentFrame> lent = m_reader->LendNewest(0);
        if (lent && lent->width == static_cast<uint32_t>(m_width) && lent->height == static_cast<uint32_t>(m_height)) {
            // The frame is the picture already: the sample carries the channel's buffer itself
            // (our allocator's sample, read-only downstream) and frees it when released.
            sequence = lent->sequence;
            const auto frame = const_cast<BYTE*>(lent->bytes);
            static_cast<CMediaSample*>(sample)->Lend(frame, static_cast<LONG>(bytes), std::move(lent));
        } else if (lent) {
            scale(lent->bytes, lent->width, lent->height);
            sequence = lent->sequence;
        } else {
            // None to lend (none at all, or the one lent last is still kept downstream): the
            // newest is copied.
            sequence = m_reader->ReadNewest(0, scale);
        }
        if (sequence == 0) {
            std::memset(buffer, 0, bytes);
        } else if (sequence != m_sequence) {
            // Not "above": a new writer's block numbers its frames afresh.
            m_sequence = sequence;
            m_lastNew = now;
        }
        sample->SetActualDataLength(static_cast<LONG>(bytes));
        // Stamped when delivered, lasting until the next picture may come.
        REFERENCE_TIME start = (now - m_started).count() / 100;
        REFERENCE_TIME stop = (m_next - m_started).count() / 100;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        return S_OK;
    }

private:
    VirtualCameraSource* m_source;
    // Made and dropped while the streaming thread is not running.
    std::shared_ptr<FrameChannelReader> m_reader;
    // The streaming thread's own.
    int m_width = 0; // the connection's picture size
    int m_height = 0;
    PictureScaler m_scaler;
    uint64_t m_sequence = 0; // the frame delivered last
    std::chrono::nanoseconds m_period {0};
    Clock::time_point m_started;
    Clock::time_point m_next; // the earliest the next picture may go
    Clock::time_point m_lastNew; // when a new frame went last
};

CUnknown* VirtualCameraSource::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    return new VirtualCameraSource(outer, hr);
}

VirtualCameraSource::VirtualCameraSource(IUnknown* outer, HRESULT* hr)
    : CSource(L"Virtual Camera", outer, CLSID_VirtualCameraSource, hr)
    , m_device(kVirtualCameraName)
{
    new VirtualCameraStream(this, hr); // the filter owns its pin
}

HRESULT VirtualCameraSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    if (riid == IID_IPersistPropertyBag)
        return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT VirtualCameraSource::Set(REFGUID set, DWORD id, void*, DWORD, void*, DWORD)
{
    if (set != PROPSETID_PellixCamera)
        return E_PROP_SET_UNSUPPORTED;
    return id == 0 ? S_OK : E_PROP_ID_UNSUPPORTED;
}

HRESULT VirtualCameraSource::Get(REFGUID set, DWORD, void*, DWORD, void*, DWORD, DWORD*)
{
    return set == PROPSETID_PellixCamera ? E_PROP_ID_UNSUPPORTED : E_PROP_SET_UNSUPPORTED;
}

HRESULT VirtualCameraSource::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    if (set != PROPSETID_PellixCamera)
        return E_PROP_SET_UNSUPPORTED;
    if (id != 0)
        return E_PROP_ID_UNSUPPORTED;
    if (!support)
        return E_POINTER;
    *support = KSPROPERTY_SUPPORT_SET;
    return S_OK;
}

HRESULT VirtualCameraSource::Load(IPropertyBag* bag, IErrorLog*)
{
    if (!bag)
        return E_POINTER;
    if (!IsStopped())
        return VFW_E_WRONG_STATE;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    const HRESULT hr = bag->Read(L"FriendlyName", &value, nullptr);
    if (FAILED(hr))
        return hr;
    if (value.vt == VT_BSTR && value.bstrVal && SysStringLen(value.bstrVal) > 0)
        m_device.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return S_OK;
}

} // namespace kit
