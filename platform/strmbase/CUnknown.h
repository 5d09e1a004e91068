#pragma once
// The reference-counted base of every object a server hands out. An object answers its own
// interfaces through the non-delegating IUnknown; its public IUnknown delegates to its owner,
// which is the outer unknown when the object is aggregated and the object itself otherwise.
#include "platform/com/Unknown.h"

#include <atomic>

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // name is for diagnostics only and may be NULL. hr is not touched: construction cannot fail.
    CUnknown(LPCWSTR name, IUnknown* outer, HRESULT* hr = nullptr);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // Answers IUnknown with the non-delegating unknown. [any thread]
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    // Deletes the object when the count reaches zero. [any thread]
    ULONG NonDelegatingRelease() override;

    // The unknown every public IUnknown call goes to.
    IUnknown* GetOwner() const { return m_owner; }

    // Objects of this module alive now; DllCanUnloadNow reads it. [any thread]
    static LONG ObjectsActive();

protected:
    std::atomic<LONG> m_cRef {0};

private:
    // The object's own identity as an IUnknown: forwards to the non-delegating methods.
    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(CUnknown* object)
            : m_object(object)
        {
        }
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return m_object->NonDelegatingQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return m_object->NonDelegatingAddRef(); }
        ULONG Release() override { return m_object->NonDelegatingRelease(); }
        CUnknown* m_object;
    };

    InnerUnknown m_inner;
    IUnknown* m_owner;
};

// Hands out an interface pointer of an object with a reference taken through it.
HRESULT GetInterface(IUnknown* unknown, void** ppv);

// The public IUnknown of a class deriving from CUnknown and interfaces: every call goes to
// the owner.
#define DECLARE_IUNKNOWN                                                                                     \
    HRESULT QueryInterface(REFIID riid, void** ppv) override                                                 \
    {                                                                                                        \
        return GetOwner()->QueryInterface(riid, ppv);                                                        \
    }                                                                                                        \
    ULONG AddRef() override                                                                                  \
    {                                                                                                        \
        return GetOwner()->AddRef();                                                                         \
    }                                                                                                        \
    ULONG Release() override                                                                                 \
    {                                                                                                        \
        return GetOwner()->Release();                                                                        \
    }
