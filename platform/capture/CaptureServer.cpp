// The capture server's exported entry points: class objects for the V4L2 webcam source and
// the test camera. Both are devices, found through the video-input category rather than the
// filter mapper, so they register with COM only.
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/V4l2CaptureSource.h"
#include "platform/strmbase/AMovieDllRegisterServer2.h"
#include "platform/strmbase/DllEntry.h"

CFactoryTemplate g_Templates[] = {
    {L"V4L2 Capture Source", &CLSID_V4l2CaptureSource, platform::V4l2CaptureSource::CreateInstance, nullptr,
        nullptr},
    {L"Test Camera", &CLSID_TestCamera, platform::TestCamera::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

TW_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllEntryPoint(module, reason, reserved);
}

TW_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return AMovieDllGetClassObject(clsid, riid, ppv);
}

TW_EXPORT HRESULT DllCanUnloadNow()
{
    return AMovieDllCanUnloadNow();
}

TW_EXPORT HRESULT DllRegisterServer()
{
    return AMovieDllRegisterServer2(TRUE);
}

TW_EXPORT HRESULT DllUnregisterServer()
{
    return AMovieDllRegisterServer2(FALSE);
}
