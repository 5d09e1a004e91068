#pragma once
// The webcam source filter (CLSID_V4l2CaptureSource): a V4L2 video-capture device with
// memory-mapped streaming on a thread of its own, its formats on the "Capture" pin and its
// controls as the camera properties.
#include "platform/capture/CaptureSourceFilter.h"
#include "platform/capture/CaptureStream.h"

namespace platform {

class V4l2CaptureSource final : public CaptureSourceFilter {
public:
    // The class factory's entry: an empty filter, given its device by Load ("DevicePath").
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    ~V4l2CaptureSource() override;

    // Takes device as this filter's webcam and reads its formats. [control thread, once]
    HRESULT Attach(std::unique_ptr<V4l2Device> device);

protected:
    HRESULT LoadDevice(IPropertyBag* bag) override;
    HRESULT GetPropertyRange(CameraProperty property, PropertyRange& range) override;
    HRESULT GetProperty(CameraProperty property, LONG& value, LONG& flags) override;
    HRESULT SetProperty(CameraProperty property, LONG value, LONG flags) override;

    // Sets the device's format and starts the stream; a device another program holds fails
    // with HRESULT_FROM_WIN32(ERROR_BUSY). [control thread]
    HRESULT StartProducing(const CaptureFormat& format) override;
    void StopProducing() override;

private:
    V4l2CaptureSource(IUnknown* outer, HRESULT* hr);
    // Copies one driver buffer into a sample, packing padded rows tight; a frame shorter than
    // its format needs, or larger than the sample, is dropped (0). [streaming thread]
    size_t CopyFrame(const CapturedFrame& frame, BYTE* buffer, size_t capacity) const;

    std::unique_ptr<V4l2Device> m_device;
    std::unique_ptr<CameraControls> m_controls;
    std::unique_ptr<CaptureStream> m_stream;
    // Fixed while the stream runs.
    CaptureFormat m_format;
    ActiveFormat m_active;
};

} // namespace platform
