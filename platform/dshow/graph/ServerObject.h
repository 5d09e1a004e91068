#pragma once
// Reference counting shared by the objects of the graph server, and the counts of live objects
// and server locks that tell DllCanUnloadNow whether the library may go.
#include "platform/com/Unknown.h"

#include <atomic>

namespace graphserver {

class ServerObject {
public:
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;

    // Any thread.
    static bool InUse();
    static void LockServer(bool lock);

protected:
    // Starts with one reference, which the creator adopts.
    ServerObject();
    virtual ~ServerObject();

    // Any thread.
    ULONG AddReference();
    ULONG ReleaseReference();

private:
    std::atomic<ULONG> m_references {1};
};

// Answers riid from the object's interface table or E_NOINTERFACE; the reference is added
// through the interface handed out.
template <class Object, class First, class... Rest>
HRESULT AnswerInterface(Object* object, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == InterfaceId<First>::value || riid == IID_IUnknown) {
        First* answer = object;
        answer->AddRef();
        *ppv = answer;
        return S_OK;
    }
    if constexpr (sizeof...(Rest) > 0)
        return AnswerInterface<Object, Rest...>(object, riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

} // namespace graphserver
