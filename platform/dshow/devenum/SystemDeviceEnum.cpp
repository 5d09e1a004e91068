/*
 * Answers ICreateDevEnum by building a fresh moniker list on each call. For the video input
 * category it first adds one moniker per V4L2 capture device not recorded as hidden. Then, for any
 * category, it adds one moniker per device the filter registry lists, each with a bag that reads
 * its instance key. The list is handed to a moniker enumerator, and nothing is kept between calls.
 */
#include "platform/dshow/devenum/SystemDeviceEnum.h"

#include "platform/com/MonikerEnumerator.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/devenum/DeviceMoniker.h"
#include "platform/dshow/devenum/HiddenVideoNodes.h"
#include "platform/dshow/devenum/InstanceKeyPropertyBag.h"
#include "platform/dshow/graph/FilterRegistry.h"

namespace platform {

SystemDeviceEnum::SystemDeviceEnum(IUnknown* outer)
    : CUnknown(L"System device enumerator", outer)
{
}

HRESULT SystemDeviceEnum::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_ICreateDevEnum)
        return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SystemDeviceEnum::CreateClassEnumerator(REFCLSID category, IEnumMoniker** result, DWORD)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    MonikerEnumerator::List monikers;
    // Webcams are added before registered devices, so they come first in the enumeration.
    if (category == CLSID_VideoInputDeviceCategory) {
        for (const V4l2DeviceInfo& device : ListV4l2CaptureDevices()) {
            if (IsHiddenVideoNode(device.busInfo))
                continue; // another program's output, not a camera
            ComPtr<IMoniker> moniker = ComPtr<IMoniker>::Adopt(DeviceMoniker::ForV4l2Device(device));
            // A null moniker means its bag could not be made; the whole call fails rather than
            // return a partial list.
            if (!moniker)
                return E_OUTOFMEMORY;
            monikers.push_back(std::move(moniker));
        }
    }
    for (const RegisteredFilter& device : FilterRegistry::List(category)) {
        ComPtr<IPropertyBag> bag = ComPtr<IPropertyBag>::Adopt(
            InstanceKeyPropertyBag::Create(FilterRegistry::InstanceKeyPath(category, device.instance)));
        monikers.push_back(ComPtr<IMoniker>::Adopt(DeviceMoniker::Create(device.clsid, std::move(bag))));
    }
    // An empty category gives S_FALSE with *result left null, not an empty enumerator.
    if (monikers.empty())
        return S_FALSE;
    *result = MonikerEnumerator::Create(std::move(monikers));
    return S_OK;
}

} // namespace platform
