#pragma once
// Where registered filters live in the registry, in one place for the mapper, intelligent
// connect and the device enumerator:
//   HKEY_CLASSES_ROOT\CLSID\{category}\Instance\<instance>
//     "FriendlyName" REG_SZ, "CLSID" REG_SZ (braced), "FilterData" REG_BINARY (FilterData)
// <instance> is the instance name given at registration, by default the braced class
// identifier. Readers may find further values of their own under an instance key.
#include "platform/dshow/graph/FilterData.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegisteredFilter {
    std::wstring instance;
    CLSID clsid = CLSID_NULL;
    std::wstring friendlyName;
    // An entry without readable FilterData has merit 0 and no pins, so automatic graph
    // building never picks it.
    FilterData data;
};

class FilterRegistry {
public:
    static std::wstring GuidText(REFGUID guid);
    // "CLSID\{category}\Instance" and that key's subkey for one instance, below
    // HKEY_CLASSES_ROOT.
    static std::wstring CategoryKeyPath(REFCLSID category);
    static std::wstring InstanceKeyPath(REFCLSID category, std::wstring_view instance);

    // Every entry of the category with a readable class identifier, in instance-name order.
    static std::vector<RegisteredFilter> List(REFCLSID category);
    // Replaces whatever the instance key held. Win32 registry failures as HRESULTs.
    static HRESULT Write(REFCLSID category, const RegisteredFilter& filter);
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the instance is not registered.
    static HRESULT Remove(REFCLSID category, std::wstring_view instance);
};

} // namespace platform
