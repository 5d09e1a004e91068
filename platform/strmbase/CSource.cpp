/*
 * A filter whose pins are the CSourceStream objects in m_streams. The pin count and pin lookup
 * read that list under m_stateLock, the same lock handed to CBaseFilter.
 */
#include "platform/strmbase/CSource.h"

#include "platform/strmbase/CSourceStream.h"

CSource::CSource(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr)
    : CBaseFilter(name, outer, &m_stateLock, clsid, hr)
{
}

CSource::~CSource()
{
    // StopThread runs on every stream before m_streams is destroyed.
    for (auto& stream : m_streams)
        stream->StopThread();
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_stateLock);
    return static_cast<int>(m_streams.size());
}

CBasePin* CSource::GetPin(int index)
{
    CAutoLock lock(&m_stateLock);
    if (index < 0 || index >= static_cast<int>(m_streams.size()))
        return nullptr;
    return m_streams[static_cast<size_t>(index)].get();
}

void CSource::AddPin(CSourceStream* pin)
{
    CAutoLock lock(&m_stateLock);
    m_streams.emplace_back(pin);
}
