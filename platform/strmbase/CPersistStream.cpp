/*
 * Wraps the filter's ReadFromStream, WriteToStream and SizeMax as IPersistStream. The dirty flag
 * is cleared only by a load that succeeds or by a successful save that asks for it.
 */
#include "platform/strmbase/CPersistStream.h"

CPersistStream::CPersistStream(IUnknown*, HRESULT*) { }

CPersistStream::~CPersistStream() = default;

HRESULT CPersistStream::Load(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    const HRESULT hr = ReadFromStream(stream);
    // A failed load leaves the dirty flag as it was.
    if (SUCCEEDED(hr))
        m_dirty = false;
    return hr;
}

HRESULT CPersistStream::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    const HRESULT hr = WriteToStream(stream);
    if (SUCCEEDED(hr) && clearDirty)
        m_dirty = false;
    return hr;
}

HRESULT CPersistStream::GetSizeMax(ULONGLONG* size)
{
    if (!size)
        return E_POINTER;
    *size = static_cast<ULONGLONG>(SizeMax());
    return S_OK;
}
