/*
 * Lists the video input devices as owned entries, each holding its moniker and friendly name.
 * Devices whose property set takes the kit's camera property go to m_virtualCameras, the rest to
 * m_webcams. Each device is bound to a filter only to ask about that property set. Enumerate only
 * appends, so a second call adds every device again.
 */
#include "app/CDeviceEnumerator.h"

#include "app/DeviceFriendlyName.h"
#include "kit/PellixControl.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/Capture.h"
#include "platform/dshow/FilterMapper.h"

namespace {

// Only a device whose property set says it takes the kit's property is one of the kit's.
bool IsKitVirtualCamera(IMoniker* moniker)
{
    ComPtr<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.Receive())))
        return false;
    ComPtr<IBaseFilter> filter;
    if (FAILED(moniker->BindToObject(context.Get(), nullptr, IID_IBaseFilter, filter.ReceiveVoid()))
        || !filter)
        return false;
    ComPtr<IKsPropertySet> properties = filter.As<IKsPropertySet>();
    if (!properties)
        return false;
    DWORD support = 0;
    // Only set support counts; a device that merely reports the property set is treated as a
    // webcam.
    return properties->QuerySupported(PROPSETID_PellixCamera, 0, &support) == S_OK
        && (support & KSPROPERTY_SUPPORT_SET) != 0;
}

} // namespace

void CDeviceEnumerator::Enumerate()
{
    ComPtr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(
            CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.ReceiveVoid()))
        || !devices)
        return;
    ComPtr<IEnumMoniker> monikers;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(), 0) != S_OK
        || !monikers)
        return;
    ComPtr<IMoniker> fetched;
    while (monikers->Next(1, fetched.Receive(), nullptr) == S_OK) {
        auto device = std::make_unique<CDevice>();
        device->m_pMoniker = fetched.As<IMoniker>();
        fetched.Reset();
        // An entry whose moniker could not be obtained is dropped.
        if (!device->m_pMoniker)
            continue;
        device->m_name = ReadFriendlyName(device->m_pMoniker.Get());
        const bool kit = IsKitVirtualCamera(device->m_pMoniker.Get());
        (kit ? m_virtualCameras : m_webcams).push_back(std::move(device));
    }
}
