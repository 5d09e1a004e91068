#include "platform/strmbase/CEnumPins.h"

#include "platform/strmbase/CBasePin.h"

#include <new>

CEnumPins::CEnumPins(CBaseFilter* filter)
    : CUnknown(L"CEnumPins", nullptr)
{
    const int count = filter->GetPinCount();
    for (int i = 0; i < count; ++i)
        if (CBasePin* pin = filter->GetPin(i))
            m_pins.push_back(ComPtr<IPin>::AddRef(pin));
}

CEnumPins::CEnumPins(const CEnumPins& other)
    : CUnknown(L"CEnumPins", nullptr)
    , m_pins(other.m_pins)
    , m_position(other.m_position)
{
}

HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IEnumPins)
        return GetInterface(static_cast<IEnumPins*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched)
{
    if (!pins)
        return E_POINTER;
    if (!fetched && count != 1)
        return E_INVALIDARG;
    ULONG done = 0;
    for (; done < count && m_position < m_pins.size(); ++done, ++m_position) {
        pins[done] = m_pins[m_position].Get();
        pins[done]->AddRef();
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count)
{
    const size_t left = m_pins.size() - m_position;
    if (count > left) {
        m_position = m_pins.size();
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

HRESULT CEnumPins::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** clone)
{
    if (!clone)
        return E_POINTER;
    auto* copy = new (std::nothrow) CEnumPins(*this);
    if (!copy) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    return GetInterface(static_cast<IEnumPins*>(copy), reinterpret_cast<void**>(clone));
}
