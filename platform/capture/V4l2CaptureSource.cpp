/*
 * Drives a V4L2 webcam as a capture source filter. Attach, or LoadDevice through it, supplies the
 * device; its controls then back the camera properties, and its enumerated formats go onto the
 * pin. StartProducing sets the chosen format on the device, which fills m_active, and then runs a
 * CaptureStream. The stream's frame callback hands each driver buffer to the pin, which calls
 * CopyFrame to pack it into a sample. Stream failures go to ReportStreamError, marked when the
 * device is gone.
 */
#include "platform/capture/V4l2CaptureSource.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/capture/CaptureMediaTypes.h"
#include "platform/capture/V4l2DeviceFile.h"
#include "platform/com/Text.h"
#include "platform/convert/FormatConverters.h"

#include <cstring>
#include <new>

namespace platform {

namespace {

// Unsupported becomes E_PROP_ID_UNSUPPORTED, the same answer the getters give when no device is
// attached; every other error goes through CaptureErrorResult.
HRESULT PropertyResult(CaptureError error)
{
    return error == CaptureError::Unsupported ? E_PROP_ID_UNSUPPORTED : CaptureErrorResult(error);
}

// One plane of a frame: rows of tight bytes, stride bytes apart in the driver's buffer.
struct Plane {
    size_t rows;
    size_t tight;
    size_t stride;
};

} // namespace

// hr may be null; it is set to E_OUTOFMEMORY only when the allocation itself fails, otherwise the
// base constructor's result stands.
CUnknown* V4l2CaptureSource::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    auto* filter = new (std::nothrow) V4l2CaptureSource(outer, hr);
    if (!filter && hr)
        *hr = E_OUTOFMEMORY;
    return filter;
}

V4l2CaptureSource::V4l2CaptureSource(IUnknown* outer, HRESULT* hr)
    : CaptureSourceFilter(L"V4L2 capture source", outer, CLSID_V4l2CaptureSource, hr)
{
}

V4l2CaptureSource::~V4l2CaptureSource()
{
    StopProducing();
}

HRESULT V4l2CaptureSource::Attach(std::unique_ptr<V4l2Device> device)
{
    CAutoLock lock(&m_filterLock);
    // A filter takes one device for its lifetime. A second Attach, or a null device, returns
    // E_UNEXPECTED and keeps the current one.
    if (m_device || !device)
        return E_UNEXPECTED;
    m_device = std::move(device);
    // The controls and the pin's format list are both built from the device under the filter lock,
    // so the properties and formats appear together.
    m_controls = std::make_unique<CameraControls>(*m_device);
    Pin().SetFormats(EnumerateCaptureFormats(*m_device));
    return S_OK;
}

HRESULT V4l2CaptureSource::LoadDevice(IPropertyBag* bag)
{
    std::wstring path;
    const HRESULT hr = ReadText(bag, kDevicePathProperty, path);
    if (FAILED(hr))
        return hr;
    CaptureError error = CaptureError::None;
    // The device path is stored as wide text and opened as UTF-8; on failure error carries the
    // cause.
    auto device = V4l2DeviceFile::Open(ToUtf8(path), error);
    if (!device)
        return CaptureErrorResult(error);
    return Attach(std::move(device));
}

HRESULT V4l2CaptureSource::GetPropertyRange(CameraProperty property, PropertyRange& range)
{
    if (!m_controls)
        return E_PROP_ID_UNSUPPORTED;
    return PropertyResult(m_controls->GetRange(property, range));
}

HRESULT V4l2CaptureSource::GetProperty(CameraProperty property, LONG& value, LONG& flags)
{
    if (!m_controls)
        return E_PROP_ID_UNSUPPORTED;
    return PropertyResult(m_controls->Get(property, value, flags));
}

HRESULT V4l2CaptureSource::SetProperty(CameraProperty property, LONG value, LONG flags)
{
    return PropertyResult(m_controls->Set(property, value, flags));
}

HRESULT V4l2CaptureSource::StartProducing(const CaptureFormat& format)
{
    if (!m_device)
        return E_UNEXPECTED;
    // The format is applied before any stream exists. On failure m_format keeps its previous
    // value.
    if (const CaptureError error = SetCaptureFormat(*m_device, format, m_active); error != CaptureError::None)
        return CaptureErrorResult(error);
    m_format = format;
    // Each start builds a fresh stream on the attached device.
    m_stream = std::make_unique<CaptureStream>(*m_device);
    const CaptureError error = m_stream->Start(
        [this](const CapturedFrame& frame) {
            // The frame is borrowed only for this callback, so the copy lambda runs inside
            // DeliverFrame while frame is still valid.
            Pin().DeliverFrame(
                [&](BYTE* buffer, size_t capacity) { return CopyFrame(frame, buffer, capacity); },
                frame.timestamp);
        },
        [this](CaptureError failure) {
            // The second argument is true only for CaptureError::Gone, a device that has
            // disappeared.
            ReportStreamError(CaptureErrorResult(failure), failure == CaptureError::Gone);
        });
    if (error != CaptureError::None) {
        // A stream that failed to start is dropped, so StopProducing later finds nothing to stop.
        m_stream.reset();
        return CaptureErrorResult(error);
    }
    return S_OK;
}

void V4l2CaptureSource::StopProducing()
{
    // Does nothing when no stream exists, which lets the destructor call it unconditionally.
    if (m_stream)
        m_stream->Stop();
    m_stream.reset();
}

size_t V4l2CaptureSource::CopyFrame(const CapturedFrame& frame, BYTE* buffer, size_t capacity) const
{
    // MJPG frames are compressed and have no rows, so they are copied whole. One larger than the
    // sample is dropped.
    if (m_format.compression == MakeFourcc('M', 'J', 'P', 'G')) {
        if (frame.size > capacity)
            return 0;
        std::memcpy(buffer, frame.data, frame.size);
        return frame.size;
    }
    const size_t width = static_cast<size_t>(m_format.width);
    const size_t height = static_cast<size_t>(m_format.height);
    // Bytes of one packed row. For 12-bit planar formats the luma plane has one byte per pixel,
    // e.g. 640 wide gives 960 for tight but 640 for luma.
    const size_t tight = width * m_format.bitCount / 8;
    const bool planar = m_format.bitCount == 12;
    const size_t lumaTight = planar ? width : tight;
    // The driver's bytesPerLine is trusted only when it is at least a packed row, so a zero pitch
    // falls back to tight rows.
    const size_t stride = std::max<size_t>(m_active.bytesPerLine, lumaTight);
    Plane planes[3] = {{height, lumaTight, stride}, {}, {}};
    // NV12 at 640x480 with stride 640: luma {480,640,640}, interleaved chroma {240,640,640}; the
    // third plane stays empty.
    if (m_format.compression == MakeFourcc('N', 'V', '1', '2')) {
        planes[1] = {height / 2, width, stride};
    } else if (m_format.compression == MakeFourcc('I', '4', '2', '0')) {
        // I420 splits chroma into two planes at half width and half stride, e.g. {240,320,320}
        // twice.
        planes[1] = {height / 2, width / 2, stride / 2};
        planes[2] = planes[1];
    }
    // needed counts the padded bytes the driver must supply; written counts the packed bytes the
    // sample receives. E.g. YUY2 640x480 with bytesPerLine 1344 needs 645120 and writes 614400.
    size_t needed = 0;
    size_t written = 0;
    for (const Plane& plane : planes) {
        needed += plane.rows * plane.stride;
        written += plane.rows * plane.tight;
    }
    if (frame.size < needed || written > capacity)
        return 0;
    const BYTE* from = frame.data;
    BYTE* to = buffer;
    for (const Plane& plane : planes) {
        // Without padding a plane is copied in one call; otherwise row by row, skipping each row's
        // tail.
        if (plane.stride == plane.tight) {
            std::memcpy(to, from, plane.rows * plane.tight);
        } else {
            for (size_t row = 0; row < plane.rows; ++row)
                std::memcpy(to + row * plane.tight, from + row * plane.stride, plane.tight);
        }
        from += plane.rows * plane.stride;
        to += plane.rows * plane.tight;
    }
    return written;
}

} // namespace platform
