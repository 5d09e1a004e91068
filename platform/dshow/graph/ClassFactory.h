#pragma once
// The class factory of each class the graph server serves.
#include "platform/com/ComApi.h"
#include "platform/dshow/graph/ServerObject.h"

namespace graphserver {

// Makes a new object and answers riid from it.
using CreateFunction = HRESULT (*)(REFIID riid, void** ppv);

class ClassFactory final : public IClassFactory, private ServerObject {
public:
    explicit ClassFactory(CreateFunction create)
        : m_create(create)
    {
    }

    // Any thread.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    // Aggregation is not supported: CLASS_E_NOAGGREGATION with an outer unknown.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

private:
    CreateFunction m_create;
};

} // namespace graphserver
