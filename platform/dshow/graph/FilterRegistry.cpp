/*
 * Reads and writes filter registrations under HKEY_CLASSES_ROOT with the Win32 registry calls. The
 * path helpers build the category and instance key paths. List opens the category's Instance key,
 * walks its subkeys and reads each one's CLSID, FriendlyName and FilterData values. Write deletes
 * the instance tree and recreates it, and Remove deletes it. KeyHolder closes each opened key on
 * every return and continue.
 */
#include "platform/dshow/graph/FilterRegistry.h"

#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"

namespace platform {

namespace {

constexpr const wchar_t* kFriendlyName = L"FriendlyName";
constexpr const wchar_t* kClsid = L"CLSID";
constexpr const wchar_t* kFilterData = L"FilterData";

// Closes the key it holds when it goes.
class KeyHolder {
public:
    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Hands RegOpenKeyExW or RegCreateKeyW the slot to fill. The destructor closes the key only if
    // one was stored there.
    HKEY* Receive() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool ReadValue(HKEY key, const wchar_t* name, DWORD wantedType, std::vector<BYTE>& data)
{
    DWORD type = 0;
    DWORD bytes = 0;
    // The first call passes no buffer and only learns the size and type. The second reads into a
    // buffer of that size.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != wantedType)
        return false;
    data.resize(bytes);
    // If the value grew between the two calls, the read fails with ERROR_MORE_DATA and false is
    // returned. The type is checked again in case the value was rewritten.
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS
        || type != wantedType || bytes > data.size())
        return false;
    // The buffer is trimmed to the bytes actually returned, which may be fewer than first
    // reported.
    data.resize(bytes);
    return true;
}

bool ReadText(HKEY key, const wchar_t* name, std::wstring& text)
{
    std::vector<BYTE> data;
    if (!ReadValue(key, name, REG_SZ, data))
        return false;
    // Sizes are in bytes: a stored "abcd" with its terminator is 10 bytes, which gives 5
    // characters, and the loop strips the trailing nul to leave "abcd". A stray odd byte is
    // dropped by the division.
    text.assign(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return true;
}

LONG WriteText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    // The length includes the terminator, so "abc" is written as 8 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::vector<std::wstring> SubkeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        // Registry key names are limited to 255 characters, so 256 holds any of them. capacity is
        // reset on each pass because the call overwrites it with the copied length, which excludes
        // the nul.
        wchar_t name[256];
        DWORD capacity = 256;
        // Any failure ends the listing, including ERROR_NO_MORE_ITEMS after the last subkey.
        if (RegEnumKeyExW(key, index, name, &capacity, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, capacity);
    }
    return names;
}

} // namespace

std::wstring FilterRegistry::GuidText(REFGUID guid)
{
    wchar_t text[40];
    // 40 characters hold the 38-character braced form plus its terminator.
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring FilterRegistry::CategoryKeyPath(REFCLSID category)
{
    return L"CLSID\\" + GuidText(category) + L"\\Instance";
}

std::wstring FilterRegistry::InstanceKeyPath(REFCLSID category, std::wstring_view instance)
{
    return CategoryKeyPath(category) + L"\\" + std::wstring(instance);
}

std::vector<RegisteredFilter> FilterRegistry::List(REFCLSID category)
{
    std::vector<RegisteredFilter> filters;
    KeyHolder categoryKey;
    if (RegOpenKeyExW(
            HKEY_CLASSES_ROOT, CategoryKeyPath(category).c_str(), 0, KEY_READ, categoryKey.Receive())
        != ERROR_SUCCESS)
        return filters;
    for (std::wstring& instance : SubkeyNames(categoryKey.Get())) {
        KeyHolder key;
        if (RegOpenKeyExW(categoryKey.Get(), instance.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
            continue;
        RegisteredFilter filter;
        std::wstring clsidText;
        // An entry without a readable class identifier is skipped entirely. The friendly name and
        // FilterData are optional: a missing name stays empty, and unreadable data leaves the
        // default FilterData.
        if (!ReadText(key.Get(), kClsid, clsidText)
            || FAILED(CLSIDFromString(clsidText.c_str(), &filter.clsid)))
            continue;
        ReadText(key.Get(), kFriendlyName, filter.friendlyName);
        std::vector<BYTE> data;
        if (ReadValue(key.Get(), kFilterData, REG_BINARY, data))
            if (std::optional<FilterData> decoded = FilterData::Decode(data))
                filter.data = std::move(*decoded);
        filter.instance = std::move(instance);
        filters.push_back(std::move(filter));
    }
    return filters;
}

HRESULT FilterRegistry::Write(REFCLSID category, const RegisteredFilter& filter)
{
    const std::wstring path = InstanceKeyPath(category, filter.instance);
    // Values of an earlier registration must not survive this one.
    const LONG deleted = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    // A missing key is the normal case for a first registration.
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
        return HRESULT_FROM_WIN32(deleted);
    KeyHolder key;
    LONG result = RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), key.Receive());
    // Each value is written only if the step before it succeeded, and the first failure is
    // returned. ERROR_SUCCESS converts to S_OK.
    if (result == ERROR_SUCCESS)
        result = WriteText(key.Get(), kFriendlyName, filter.friendlyName);
    if (result == ERROR_SUCCESS)
        result = WriteText(key.Get(), kClsid, GuidText(filter.clsid));
    if (result == ERROR_SUCCESS) {
        const std::vector<BYTE> data = filter.data.Encode();
        result = RegSetValueExW(
            key.Get(), kFilterData, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    }
    return HRESULT_FROM_WIN32(result);
}

HRESULT FilterRegistry::Remove(REFCLSID category, std::wstring_view instance)
{
    // Nothing is special-cased here: a missing key comes back as
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    return HRESULT_FROM_WIN32(RegDeleteTreeW(HKEY_CLASSES_ROOT, InstanceKeyPath(category, instance).c_str()));
}

} // namespace platform
