#pragma once
// IUnknown for a test's COM object of one interface: that interface and IUnknown are answered,
// references are counted, and the last release deletes the object. [any thread]
#include "platform/com/Unknown.h"

#include <atomic>

namespace testsupport {

template <class Interface> class CountedObject : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == InterfaceId<Interface>::value) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<ULONG> m_references {1};
};

} // namespace testsupport
