/*
 * Creates objects through a stored creation function, and keeps the server loaded while clients
 * lock it.
 */
#include "platform/dshow/graph/ClassFactory.h"

namespace graphserver {

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface<ClassFactory, IClassFactory>(this, riid, ppv);
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Refused before m_create runs; m_create fills ppv itself.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(riid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock)
{
    ServerObject::LockServer(lock != FALSE);
    return S_OK;
}

} // namespace graphserver
