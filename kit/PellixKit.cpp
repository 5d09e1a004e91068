// The PellixKit in-process server: the renderer filter and the source behind the kit's
// devices, and its registration entry points (the other three are the base classes' standard
// ones). Registration adds the renderer to the filter mapper (never chosen automatically) and
// "Virtual Camera" to the video-input category.
#include "kit/KitClasses.h"
#include "kit/PellixRenderer.h"
#include "kit/VirtualCameraSource.h"
#include "platform/com/ComApi.h"
#include "platform/strmbase/AMovieDllRegisterServer2.h"
#include "platform/strmbase/DllEntry.h"

namespace {

const REGPINTYPES kCaptureTypes {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
const REGFILTERPINS kCapturePins[] = {{L"Capture", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kCaptureTypes}};
const REGFILTER2 kVirtualCameraData {1, MERIT_DO_NOT_USE, 1, kCapturePins};

// Adds or removes the kit's device in the video-input category.
HRESULT RegisterVirtualCamera(bool registering)
{
    const HRESULT initialised = CoInitialize(nullptr);
    HRESULT hr;
    {
        ComPtr<IFilterMapper2> mapper;
        hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
            mapper.ReceiveVoid());
        if (SUCCEEDED(hr)) {
            hr = registering ? mapper->RegisterFilter(CLSID_VirtualCameraSource, kVirtualCameraName, nullptr,
                                   &CLSID_VideoInputDeviceCategory, kVirtualCameraName, &kVirtualCameraData)
                             : mapper->UnregisterFilter(
                                   &CLSID_VideoInputDeviceCategory, kVirtualCameraName, CLSID_VirtualCameraSource);
            if (!registering && hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
                hr = S_OK;
        }
    }
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return hr;
}

} // namespace

CFactoryTemplate g_Templates[] = {
    {L"Pellix Renderer Filter", &CLSID_PellixRenderer, kit::PellixRenderer::CreateInstance, nullptr, nullptr},
    {L"Virtual Camera", &CLSID_VirtualCameraSource, kit::VirtualCameraSource::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

TW_EXPORT HRESULT DllRegisterServer()
{
    const HRESULT hr = AMovieDllRegisterServer2(TRUE);
    return FAILED(hr) ? hr : RegisterVirtualCamera(true);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT hr = RegisterVirtualCamera(false);
    return FAILED(hr) ? hr : AMovieDllRegisterServer2(FALSE);
}
