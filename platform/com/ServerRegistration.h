#pragma once
// Registration of an in-process server, as an installer does it: load the library, let it
// write (or remove) its own keys, unload it.
#include "platform/com/ComTypes.h"

#include <filesystem>

namespace platform {

// Loads library (DllMain attach unless it is loaded already), calls DllRegisterServer or,
// with unregister, DllUnregisterServer, and unloads it again (DllMain detach) when nothing
// of it is in use. Gives the server's result; CO_E_DLLNOTFOUND or CO_E_ERRORINDLL when the
// library is no server, E_NOTIMPL when it lacks the function. Any thread.
HRESULT RegisterServerLibrary(const std::filesystem::path& library, bool unregister);

} // namespace platform
