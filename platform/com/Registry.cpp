/*
 * Implements the Win32 registry calls over a tree that RegistryStore loads and saves. A handle is
 * a heap RegistryKey holding a path of key names, starting with a hive name; the three hives are
 * static, predefined handles. Reads go through ReadKey, which takes the current tree from
 * RegistryStore::Read and resolves the path in it. Changes go through RegistryStore::Update with a
 * callback that edits the tree and reports through changed whether it altered anything. Value
 * names are folded to one case, and every entry point runs inside Win32ResultOf.
 */
#include "platform/com/Registry.h"

#include "platform/com/NoThrow.h"
#include "platform/com/RegistryStore.h"
#include "platform/com/Text.h"

#include <cstring>
#include <new>

// A handle names a key by its path; it points into no tree, so any reload of the file keeps
// it valid. A handle whose key was deleted gives ERROR_KEY_DELETED.
struct RegistryKey {
    // Full path from the hive down; for example, {HKEY_CLASSES_ROOT, CLSID}.
    platform::RegistryPath path;
    // Marks a static hive handle: RegCloseKey never deletes it, and a missing key under it reads
    // as not found rather than deleted.
    bool predefined = false;
};

namespace {

RegistryKey classesRoot {{L"HKEY_CLASSES_ROOT"}, true};
RegistryKey currentUser {{L"HKEY_CURRENT_USER"}, true};
RegistryKey localMachine {{L"HKEY_LOCAL_MACHINE"}, true};

using platform::RegistryNode;
using platform::RegistryPath;
using platform::RegistryStore;
using platform::RegistryTree;

// Appends the backslash-separated names of subKey to path; empty names are passed over.
RegistryPath Resolve(HKEY key, LPCWSTR subKey)
{
    // Example: HKEY_CLASSES_ROOT with "CLSID\\\\Foo\\" gives {HKEY_CLASSES_ROOT, CLSID, Foo}; the
    // doubled and trailing backslashes add nothing.
    RegistryPath path = key->path;
    if (!subKey)
        return path;
    std::wstring_view rest(subKey);
    while (!rest.empty()) {
        const size_t slash = rest.find(L'\\');
        const auto name = rest.substr(0, slash);
        if (!name.empty())
            path.emplace_back(name);
        if (slash == std::wstring_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return path;
}

// A hive exists even before anything was written below it.
const RegistryNode* FindKey(const RegistryTree& tree, const RegistryPath& path)
{
    static const RegistryNode emptyHive;
    const RegistryNode* node = tree.Find(path);
    // Any one-element path counts as a hive, so an unwritten hive resolves to the shared empty
    // node instead of null.
    return node || path.size() != 1 ? node : &emptyHive;
}

LONG MissingKey(HKEY key)
{
    return key->predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// Runs look at the key named by key (and subKey) in the current tree.
template <class Look> LONG ReadKey(HKEY key, LPCWSTR subKey, LONG missing, Look look)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Holding the snapshot keeps the tree alive while look runs, even if another update replaces
    // it.
    std::shared_ptr<const RegistryTree> tree;
    if (const LONG result = RegistryStore::Read(tree); result != ERROR_SUCCESS)
        return result;
    const RegistryNode* node = FindKey(*tree, Resolve(key, subKey));
    return node ? look(*node) : missing;
}

LONG NewHandle(RegistryPath path, HKEY* result)
{
    *result = new (std::nothrow) RegistryKey {std::move(path), false};
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

std::wstring ValueKey(LPCWSTR name)
{
    // NULL and "" map to the same entry, the key's default value.
    return platform::FoldCase(name ? name : L"");
}

} // namespace

const HKEY HKEY_CLASSES_ROOT = &classesRoot;
const HKEY HKEY_CURRENT_USER = &currentUser;
const HKEY HKEY_LOCAL_MACHINE = &localMachine;

LONG RegCreateKeyW(HKEY parent, LPCWSTR subKey, HKEY* result)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!parent)
            return ERROR_INVALID_HANDLE;
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        RegistryPath path = Resolve(parent, subKey);
        const size_t parentLength = parent->path.size();
        // The prefix of path that is the parent's own key must still exist; otherwise a deleted
        // parent would be quietly recreated. Create adds any missing keys between the parent and
        // the new one.
        const LONG status = RegistryStore::Update([&](RegistryTree& tree, bool& changed) {
            if (!FindKey(tree, RegistryPath(path.begin(), path.begin() + parentLength)))
                return MissingKey(parent);
            tree.Create(path, changed);
            return ERROR_SUCCESS;
        });
        // A handle is made only after the tree was updated successfully.
        return status == ERROR_SUCCESS ? NewHandle(std::move(path), result) : status;
    });
}

LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!result)
            return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const RegistryPath path = parent ? Resolve(parent, subKey) : RegistryPath {};
        // When subKey adds no names, the missing key is the parent itself, which MissingKey
        // reports. A missing subkey is ERROR_FILE_NOT_FOUND. A NULL parent fails in ReadKey before
        // path is used.
        const LONG missing
            = parent && path.size() == parent->path.size() ? MissingKey(parent) : ERROR_FILE_NOT_FOUND;
        return ReadKey(parent, subKey, missing, [&](const RegistryNode&) { return NewHandle(path, result); });
    });
}

LONG RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD bytes)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!key)
            return ERROR_INVALID_HANDLE;
        if (!data && bytes > 0)
            return ERROR_INVALID_PARAMETER;
        return RegistryStore::Update([&](RegistryTree& tree, bool& changed) {
            RegistryNode* node = tree.Find(key->path);
            // Writing to a hive that is not yet in the tree creates it; any other missing key is
            // an error.
            if (!node && key->path.size() == 1) {
                bool created;
                node = &tree.Create(key->path, created);
            }
            if (!node)
                return MissingKey(key);
            auto& value = node->values[ValueKey(name)];
            // The spelling from the first write is kept; a later write with different case changes
            // only the data.
            if (value.name.empty())
                value.name = name ? name : L"";
            value.type = type;
            value.data.assign(data, data + bytes);
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* bytes)
{
    return platform::Win32ResultOf([&]() -> LONG {
        // Without bytes there is no way to know how large data is.
        if (data && !bytes)
            return ERROR_INVALID_PARAMETER;
        return ReadKey(
            key, nullptr, key ? MissingKey(key) : ERROR_INVALID_HANDLE, [&](const RegistryNode& node) {
                const auto found = node.values.find(ValueKey(name));
                if (found == node.values.end())
                    return ERROR_FILE_NOT_FOUND;
                const auto& value = found->second;
                const auto size = static_cast<DWORD>(value.data.size());
                if (type)
                    *type = value.type;
                LONG result = ERROR_SUCCESS;
                // Example: a 12-byte value with *bytes 8 gives ERROR_MORE_DATA, copies nothing,
                // and sets *bytes to 12. With data NULL, only the size and type are returned.
                if (data && *bytes < size)
                    result = ERROR_MORE_DATA;
                else if (data && size > 0)
                    std::memcpy(data, value.data.data(), size);
                if (bytes)
                    *bytes = size;
                return result;
            });
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* capacity, DWORD*, LPWSTR, DWORD*, void*)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!name || !capacity)
            return ERROR_INVALID_PARAMETER;
        return ReadKey(
            key, nullptr, key ? MissingKey(key) : ERROR_INVALID_HANDLE, [&](const RegistryNode& node) {
                if (index >= node.children.size())
                    return ERROR_NO_MORE_ITEMS;
                // index walks the children in the map's order, in steps linear in index.
                const std::wstring& child = std::next(node.children.begin(), index)->second->name;
                // capacity must leave room for the terminator: "Foo" needs 4, and on success
                // capacity becomes 3.
                if (child.size() + 1 > *capacity)
                    return ERROR_MORE_DATA;
                std::wmemcpy(name, child.c_str(), child.size() + 1);
                *capacity = static_cast<DWORD>(child.size());
                return ERROR_SUCCESS;
            });
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!key)
            return ERROR_INVALID_HANDLE;
        return RegistryStore::Update([&](RegistryTree& tree, bool& changed) {
            RegistryNode* node = tree.Find(key->path);
            if (!node)
                return key->path.size() == 1 ? ERROR_FILE_NOT_FOUND : MissingKey(key);
            changed = node->values.erase(ValueKey(name)) > 0;
            return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    });
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!key)
            return ERROR_INVALID_HANDLE;
        const RegistryPath path = Resolve(key, subKey);
        // below is true when subKey adds no names, and then the key's contents are emptied but the
        // key itself stays.
        const bool below = path.size() == key->path.size();
        return RegistryStore::Update([&](RegistryTree& tree, bool& changed) {
            RegistryNode* node = tree.Find(path);
            if (!node) {
                if (below && key->path.size() == 1)
                    return ERROR_SUCCESS; // an unwritten hive has nothing below it
                return below ? MissingKey(key) : ERROR_FILE_NOT_FOUND;
            }
            if (below) {
                // changed is set only when there was something to clear.
                changed = !node->children.empty() || !node->values.empty();
                node->children.clear();
                node->values.clear();
            } else {
                changed = tree.Remove(path);
            }
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey)
{
    return platform::Win32ResultOf([&]() -> LONG {
        if (!parent)
            return ERROR_INVALID_HANDLE;
        const RegistryPath path = Resolve(parent, subKey);
        // A path of one name or none is a hive.
        if (path.size() <= 1)
            return ERROR_ACCESS_DENIED; // hives cannot be deleted
        return RegistryStore::Update([&](RegistryTree& tree, bool& changed) {
            const RegistryNode* node = tree.Find(path);
            if (!node)
                return path.size() == parent->path.size() ? MissingKey(parent) : ERROR_FILE_NOT_FOUND;
            // Only a key without subkeys may be deleted; RegDeleteTreeW removes whole subtrees.
            if (!node->children.empty())
                return ERROR_ACCESS_DENIED;
            changed = tree.Remove(path);
            return ERROR_SUCCESS;
        });
    });
}
