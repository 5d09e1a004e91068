#pragma once
// Reference counting and QueryInterface for the runtime's own simple objects: an object
// implementing Interface answers IUnknown, Interface and the interfaces Interface derives from
// (listed as Bases). Created with one reference, to be adopted by the creator.
#include "platform/com/Unknown.h"

#include <atomic>

namespace platform {

template <class Interface, class... Bases> class ComObject : public Interface {
public:
    // Any thread.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == InterfaceId<Interface>::value
            || ((riid == InterfaceId<Bases>::value) || ...)) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Any thread.
    ULONG AddRef() override { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Any thread.
    ULONG Release() override
    {
        const ULONG left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> m_references {1};
};

} // namespace platform
