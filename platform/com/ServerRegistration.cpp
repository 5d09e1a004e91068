#include "platform/com/ServerRegistration.h"

#include "platform/com/ServerLibraries.h"

namespace platform {

HRESULT RegisterServerLibrary(const std::filesystem::path& library, bool unregister)
{
    // An absolute path, so the server records where it really is and dlopen searches nowhere.
    std::error_code error;
    const auto path = std::filesystem::absolute(library, error);
    if (error)
        return CO_E_DLLNOTFOUND;
    ServerUse server;
    if (const HRESULT hr = ServerLibraries::Use(path.string(), server); FAILED(hr))
        return hr;
    const HRESULT hr = server.Register(unregister);
    server.Free();
    return hr;
}

} // namespace platform
