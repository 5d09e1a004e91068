#pragma once
// The process's table of loaded in-process servers: each library is loaded once, its DllMain
// told of the attach, and unloaded only when asked and its DllCanUnloadNow agrees (a server
// without DllCanUnloadNow stays loaded). Servers still loaded at exit get no detach call.
#include "platform/com/ServerExports.h"

#include <string>

namespace platform {

// A loaded server held in use: it is not unloaded while any ServerUse of it lives.
class ServerUse {
public:
    ServerUse() = default;
    ServerUse(const ServerUse&) = delete;
    ServerUse& operator=(const ServerUse&) = delete;
    ServerUse(ServerUse&& other) noexcept;
    ServerUse& operator=(ServerUse&& other) noexcept;
    ~ServerUse() { Reset(); }

    // Ends this use; the library stays loaded. Any thread.
    void Reset();

    // Any thread.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const;
    // The server's DllRegisterServer or DllUnregisterServer; E_NOTIMPL when it has none.
    HRESULT Register(bool unregister) const;
    // Ends this use, and unloads the library when nothing else uses it and its
    // DllCanUnloadNow gives S_OK. Any thread.
    void Free();

    struct Entry;

private:
    friend class ServerLibraries;
    explicit ServerUse(Entry* entry)
        : m_entry(entry)
    {
    }
    Entry* m_entry = nullptr;
};

class ServerLibraries {
public:
    // Loads the library at path (or finds it loaded). CO_E_DLLNOTFOUND when it will not load,
    // CO_E_ERRORINDLL when it lacks DllGetClassObject or its DllMain refuses. Any thread.
    static HRESULT Use(const std::string& path, ServerUse& use);
    // Unloads every library not in use whose DllCanUnloadNow gives S_OK. Any thread.
    static void FreeUnused();
};

} // namespace platform
