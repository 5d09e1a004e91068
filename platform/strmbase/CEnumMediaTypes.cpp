/*
 * Walks a pin's media types by index, asking CBasePin::GetMediaType for each position on demand,
 * so each call sees the pin as it is then rather than a snapshot. The pin reference taken in the
 * constructor and dropped in the destructor keeps the pin alive while the enumerator lives, and
 * Clone shares the pin at the current position.
 */
#include "platform/strmbase/CEnumMediaTypes.h"

#include "platform/strmbase/CBasePin.h"

#include <new>

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position)
    : CUnknown(L"CEnumMediaTypes", nullptr)
    , m_pin(pin)
    , m_position(position)
{
    m_pin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes()
{
    m_pin->Release();
}

HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IEnumMediaTypes)
        return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched)
{
    if (!types)
        return E_POINTER;
    if (!fetched && count != 1)
        return E_INVALIDARG;
    ULONG done = 0;
    while (done < count) {
        CMediaType type;
        // Any result but S_OK ends the walk, and the position stays where it is, so a later Next
        // asks again from the same index.
        if (m_pin->GetMediaType(static_cast<int>(m_position), &type) != S_OK)
            break;
        types[done] = CreateMediaType(&type);
        if (!types[done])
            break;
        ++m_position;
        ++done;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count)
{
    // Each passed position is checked to exist; at the end Skip returns S_FALSE with m_position
    // left at the first missing index.
    for (; count > 0; --count, ++m_position) {
        CMediaType type;
        if (m_pin->GetMediaType(static_cast<int>(m_position), &type) != S_OK)
            return S_FALSE;
    }
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** clone)
{
    if (!clone)
        return E_POINTER;
    auto* copy = new (std::nothrow) CEnumMediaTypes(m_pin, m_position);
    if (!copy) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    return GetInterface(static_cast<IEnumMediaTypes*>(copy), reinterpret_cast<void**>(clone));
}
