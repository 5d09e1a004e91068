#include "platform/com/ServerLibraries.h"

#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct ServerUse::Entry {
    void* handle = nullptr;
    DllMainFunction main = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;
    int uses = 0;
};

namespace {

// Recursive: a server's DllMain or DllCanUnloadNow may itself create objects of other servers.
struct Table {
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<ServerUse::Entry>> entries;
};

// Never destroyed: servers still loaded at exit are left to the process's end, since their
// own statics are gone by then and a detach call could not be answered safely.
Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

template <class Function> Function Symbol(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}

// Detaches and unloads entry when nothing uses it and the server agrees. Table lock held.
bool UnloadIfUnused(Table& table, ServerUse::Entry* entry)
{
    if (entry->uses > 0 || !entry->canUnloadNow || entry->canUnloadNow() != S_OK)
        return false;
    if (entry->main)
        entry->main(entry->handle, DLL_PROCESS_DETACH, nullptr);
    dlclose(entry->handle);
    std::erase_if(table.entries, [entry](const auto& e) { return e.get() == entry; });
    return true;
}

} // namespace

ServerUse::ServerUse(ServerUse&& other) noexcept
    : m_entry(std::exchange(other.m_entry, nullptr))
{
}

ServerUse& ServerUse::operator=(ServerUse&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_entry = std::exchange(other.m_entry, nullptr);
    }
    return *this;
}

void ServerUse::Reset()
{
    if (!m_entry)
        return;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    --std::exchange(m_entry, nullptr)->uses;
}

void ServerUse::Free()
{
    if (!m_entry)
        return;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    Entry* entry = std::exchange(m_entry, nullptr);
    --entry->uses;
    UnloadIfUnused(table, entry);
}

HRESULT ServerUse::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const
{
    if (!m_entry)
        return E_UNEXPECTED;
    return m_entry->getClassObject(clsid, riid, ppv);
}

HRESULT ServerUse::Register(bool unregister) const
{
    if (!m_entry)
        return E_UNEXPECTED;
    const auto function = unregister ? m_entry->unregisterServer : m_entry->registerServer;
    return function ? function() : E_NOTIMPL;
}

HRESULT ServerLibraries::Use(const std::string& path, ServerUse& use)
{
    use.Reset();
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return CO_E_DLLNOTFOUND;
    // dlopen gives the same handle for a library already loaded under any of its paths.
    for (const auto& entry : table.entries) {
        if (entry->handle == handle) {
            dlclose(handle);
            ++entry->uses;
            use.m_entry = entry.get();
            return S_OK;
        }
    }
    auto entry = std::make_unique<ServerUse::Entry>();
    entry->handle = handle;
    entry->main = Symbol<DllMainFunction>(handle, "DllMain");
    entry->getClassObject = Symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    entry->canUnloadNow = Symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    entry->registerServer = Symbol<DllRegisterServerFunction>(handle, "DllRegisterServer");
    entry->unregisterServer = Symbol<DllUnregisterServerFunction>(handle, "DllUnregisterServer");
    if (!entry->getClassObject || (entry->main && !entry->main(handle, DLL_PROCESS_ATTACH, nullptr))) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    entry->uses = 1;
    use.m_entry = entry.get();
    table.entries.push_back(std::move(entry));
    return S_OK;
}

void ServerLibraries::FreeUnused()
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    // Unloading changes the table, so the walk starts over after each one.
    bool unloaded = true;
    while (unloaded) {
        unloaded = false;
        for (const auto& entry : table.entries) {
            if (UnloadIfUnused(table, entry.get())) {
                unloaded = true;
                break;
            }
        }
    }
}

} // namespace platform
