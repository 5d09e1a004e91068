// The capture server's class table: the V4L2 webcam source and the test camera; the entry
// points are the standard ones. Both are devices, found through the video-input category
// rather than the filter mapper, so they register with COM only.
#include "platform/capture/CaptureClasses.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/V4l2CaptureSource.h"
#include "platform/strmbase/DllEntry.h"

CFactoryTemplate g_Templates[] = {
    {L"V4L2 Capture Source", &CLSID_V4l2CaptureSource, platform::V4l2CaptureSource::CreateInstance, nullptr,
        nullptr},
    {L"Test Camera", &CLSID_TestCamera, platform::TestCamera::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
