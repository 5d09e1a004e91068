#pragma once
// The registry's keys and values in memory, and the text form they are stored in.
//
// File format, one record a line, fields separated by tabs:
//   tarnwick-registry<TAB>1
//   key<TAB>HKEY_CLASSES_ROOT<TAB>CLSID<TAB>{...}      a key, by its path from the hive
//   value<TAB>name<TAB>sz<TAB>text                    REG_SZ: wide text ending in its terminator
//   value<TAB>name<TAB>dword<TAB>decimal              REG_DWORD: four bytes
//   value<TAB>name<TAB>hex:type<TAB>hex bytes         any other type, or data of an odd shape
// Values belong to the key line above them; the default value has the empty name. Fields are
// UTF-8 with backslash, tab, line ends and other control characters escaped (\\ \t \n \r \xHH).
#include "platform/com/ComTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegistryValue {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One key. Children and values are keyed by their case-folded names; each keeps its name as it
// was first written.
struct RegistryNode {
    std::wstring name;
    std::map<std::wstring, RegistryValue> values;
    std::map<std::wstring, std::unique_ptr<RegistryNode>> children;
};

using RegistryPath = std::vector<std::wstring>;

class RegistryTree {
public:
    // The key at path (hive first), or nullptr.
    RegistryNode* Find(const RegistryPath& path);
    const RegistryNode* Find(const RegistryPath& path) const;
    // The key at path, created with its missing parents; created reports whether any was new.
    RegistryNode& Create(const RegistryPath& path, bool& created);
    // Removes the key at path with everything below it; false when there was none.
    bool Remove(const RegistryPath& path);

    std::string Serialize() const;
    // nullopt when text is not a well-formed registry file.
    static std::optional<RegistryTree> Parse(std::string_view text);

private:
    RegistryNode m_root;
};

} // namespace platform
