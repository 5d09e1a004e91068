#pragma once
// IUnknown, the interface-identifier trait and the one smart pointer for COM references.
#include "platform/com/ComTypes.h"

#include <utility>

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Maps an interface type to its identifier: specialised once, beside each interface's
// declaration, with TW_INTERFACE_ID.
template <class T>
struct InterfaceId;

#define TW_INTERFACE_ID(Interface, iid)                            \
    template <>                                                    \
    struct InterfaceId<Interface> {                                \
        static constexpr const IID& value = iid;                   \
    }

TW_INTERFACE_ID(IUnknown, IID_IUnknown);

// Owns one reference. Adopt() takes over a reference the caller already holds; AddRef() takes
// a new one on a borrowed pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }
    static ComPtr AddRef(T* p)
    {
        ComPtr result;
        result.m_p = p;
        if (p)
            p->AddRef();
        return result;
    }

    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // For out parameters: releases what is held and gives the slot to fill.
    T** Receive()
    {
        Reset();
        return &m_p;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // QueryInterface for another interface; an empty pointer when it is not answered.
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> result;
        if (m_p)
            m_p->QueryInterface(InterfaceId<U>::value, result.ReceiveVoid());
        return result;
    }

private:
    T* m_p = nullptr;
};

template <class U, class T>
HRESULT QueryTo(T* from, ComPtr<U>& to)
{
    if (!from)
        return E_POINTER;
    return from->QueryInterface(InterfaceId<U>::value, to.ReceiveVoid());
}
