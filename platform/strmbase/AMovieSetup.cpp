/*
 * Passes a filter's setup table to either mapper interface, always removing the earlier
 * registration first so that registering again replaces it. IFilterMapper2 takes all pins in one
 * version-1 REGFILTER2, while the older IFilterMapper is called once per pin and once per media
 * type.
 */
#include "platform/strmbase/AMovieSetup.h"

namespace {

HRESULT NotFoundIsSuccess(HRESULT hr)
{
    // Only ERROR_FILE_NOT_FOUND is turned into S_OK; every other code passes through unchanged.
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : hr;
}

const GUID& TypeOrNull(const GUID* type)
{
    return type ? *type : GUID_NULL;
}

} // namespace

HRESULT RegisterFilterSetup(IFilterMapper2* mapper, const AMOVIESETUP_FILTER& setup, bool registering)
{
    HRESULT hr = NotFoundIsSuccess(mapper->UnregisterFilter(nullptr, nullptr, *setup.clsID));
    if (FAILED(hr) || !registering)
        return hr;
    const REGFILTER2 data {1, setup.dwMerit, setup.nPins, setup.lpPin};
    return NotFoundIsSuccess(
        mapper->RegisterFilter(*setup.clsID, setup.strName, nullptr, nullptr, nullptr, &data));
}

HRESULT RegisterFilterSetup(IFilterMapper* mapper, const AMOVIESETUP_FILTER& setup, bool registering)
{
    HRESULT hr = NotFoundIsSuccess(mapper->UnregisterFilter(*setup.clsID));
    if (FAILED(hr) || !registering)
        return hr;
    hr = mapper->RegisterFilter(*setup.clsID, setup.strName, setup.dwMerit);
    // Both loops stop at the first failed call, and that result is returned.
    for (UINT p = 0; SUCCEEDED(hr) && p < setup.nPins; ++p) {
        const AMOVIESETUP_PIN& pin = setup.lpPin[p];
        hr = mapper->RegisterPin(*setup.clsID, pin.strName, pin.bRendered, pin.bOutput, pin.bZero, pin.bMany,
            pin.clsConnectsToFilter ? *pin.clsConnectsToFilter : CLSID_NULL, pin.strConnectsToPin);
        for (UINT t = 0; SUCCEEDED(hr) && t < pin.nMediaTypes; ++t)
            hr = mapper->RegisterPinType(*setup.clsID, pin.strName,
                TypeOrNull(pin.lpMediaType[t].clsMajorType), TypeOrNull(pin.lpMediaType[t].clsMinorType));
    }
    return NotFoundIsSuccess(hr);
}
