// The bind context: an object monikers are bound in, holding nothing of its own here.
#include "platform/com/ComObject.h"
#include "platform/com/Moniker.h"

#include <new>

namespace {

class BindContext : public platform::ComObject<IBindCtx> { };

} // namespace

HRESULT CreateBindCtx(DWORD, IBindCtx** context)
{
    if (!context)
        return E_INVALIDARG;
    *context = new (std::nothrow) BindContext;
    return *context ? S_OK : E_OUTOFMEMORY;
}
