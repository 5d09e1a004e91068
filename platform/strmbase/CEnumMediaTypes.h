#pragma once
// Enumerates a pin's preferred media types as the pin gives them now (GetMediaType). Holds a
// reference on the pin, so on its filter. [any thread, one at a time]
#include "platform/dshow/Pins.h"
#include "platform/strmbase/CUnknown.h"

class CBasePin;

class CEnumMediaTypes : public CUnknown, public IEnumMediaTypes {
public:
    explicit CEnumMediaTypes(CBasePin* pin, ULONG position = 0);
    ~CEnumMediaTypes() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // fetched may be NULL only when count is 1.
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** clone) override;

private:
    CBasePin* m_pin;
    ULONG m_position;
};
