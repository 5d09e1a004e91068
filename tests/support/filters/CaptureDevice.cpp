/*
 * Binds a device moniker to its filter and returns the width held in the first media type that the
 * filter's "Capture" pin enumerates.
 */
#include "tests/support/filters/CaptureDevice.h"

#include "platform/dshow/Filters.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/Pins.h"

namespace testfilters {

LONG FirstCaptureWidth(IMoniker* device)
{
    ComPtr<IBaseFilter> camera;
    ComPtr<IPin> output;
    ComPtr<IEnumMediaTypes> types;
    AM_MEDIA_TYPE* type = nullptr;
    // Any failed step, or an enumerator with no first type (Next returns S_FALSE), gives 0.
    if (FAILED(device->BindToObject(nullptr, nullptr, IID_IBaseFilter, camera.ReceiveVoid()))
        || FAILED(camera->FindPin(L"Capture", output.Receive()))
        || FAILED(output->EnumMediaTypes(types.Receive())) || types->Next(1, &type, nullptr) != S_OK)
        return 0;
    // VideoInfoOf gives null when the format is not a VIDEOINFOHEADER, and the width is then 0.
    const VIDEOINFOHEADER* info = VideoInfoOf(*type);
    const LONG width = info ? info->bmiHeader.biWidth : 0;
    // The type came from the enumerator and is freed on both paths.
    DeleteMediaType(type);
    return width;
}

} // namespace testfilters
