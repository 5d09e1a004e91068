/*
 * Records and looks up the V4L2 nodes to hide, one registry key per node under HKEY_LOCAL_MACHINE,
 * named from the node's bus information. The key's existence alone marks a node hidden; its
 * default value holds the owner.
 */
#include "platform/dshow/devenum/HiddenVideoNodes.h"

#include "platform/com/Registry.h"
#include "platform/com/Text.h"

namespace platform {

namespace {

// A backslash in the bus information would split the key name.
std::wstring NodeKeyPath(const std::string& busInfo)
{
    std::wstring name = FromUtf8(busInfo);
    // For example, bus info "pci\1" becomes the single key name "pci/1" instead of two levels.
    for (wchar_t& c : name)
        if (c == L'\\')
            c = L'/';
    return L"Software\\Tarnwick\\HiddenVideoNodes\\" + name;
}

} // namespace

HRESULT RecordHiddenVideoNode(const std::string& busInfo, const std::wstring& owner)
{
    // An empty bus info would name the parent key itself, so it is refused here and counts as not
    // hidden below.
    if (busInfo.empty())
        return E_INVALIDARG;
    HKEY key = nullptr;
    LONG result = RegCreateKeyW(HKEY_LOCAL_MACHINE, NodeKeyPath(busInfo).c_str(), &key);
    if (result != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(result);
    result = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(owner.c_str()),
        static_cast<DWORD>((owner.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(result);
}

bool IsHiddenVideoNode(const std::string& busInfo)
{
    if (busInfo.empty())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, NodeKeyPath(busInfo).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace platform
