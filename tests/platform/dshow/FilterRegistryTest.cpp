/*
 * Tests FilterRegistry against a registry isolated per test. Entries written under a category are
 * read back by List, replaced when an instance name is written again, and removed by Remove. The
 * second test edits the registry directly through InstanceKeyPath to plant an entry with
 * unreadable data and a key with no class identifier, then checks how List treats each.
 */
#include "platform/dshow/graph/FilterRegistry.h"

#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "tests/support/IsolatedEnvironment.h"

#include <gtest/gtest.h>

using platform::FilterRegistry;
using platform::RegisteredFilter;

namespace {

constexpr CLSID CLSID_Camera {0x3e8f0b11, 0x5d2a, 0x4c61, {0x9b, 0x0e, 0x41, 0x7a, 0x22, 0x90, 0x5c, 0x01}};

// Builds an entry with the given instance, name and merit, whose class is CLSID_Camera and which
// has a single pin named Capture typed as YUY2 video.
RegisteredFilter Camera(const wchar_t* instance, const wchar_t* name, DWORD merit)
{
    RegisteredFilter filter;
    filter.instance = instance;
    filter.clsid = CLSID_Camera;
    filter.friendlyName = name;
    filter.data.merit = merit;
    filter.data.pins.push_back(
        {L"Capture", false, true, false, false, CLSID_NULL, L"", {{MEDIATYPE_Video, MEDIASUBTYPE_YUY2}}});
    return filter;
}

class FilterRegistryTest : public testsupport::IsolatedEnvironment { };

} // namespace

// Instance b is written before a, yet a is listed first. Writing b a second time replaces its
// name, merit and data instead of adding a third entry.
TEST_F(FilterRegistryTest, WrittenEntriesListInInstanceOrderAndRewriteReplaces)
{
    ASSERT_EQ(
        FilterRegistry::Write(CLSID_VideoInputDeviceCategory, Camera(L"b", L"Second", MERIT_NORMAL)), S_OK);
    ASSERT_EQ(
        FilterRegistry::Write(CLSID_VideoInputDeviceCategory, Camera(L"a", L"First", MERIT_UNLIKELY)), S_OK);
    ASSERT_EQ(
        FilterRegistry::Write(CLSID_VideoInputDeviceCategory, Camera(L"b", L"Renamed", MERIT_PREFERRED)),
        S_OK);
    const std::vector<RegisteredFilter> listed = FilterRegistry::List(CLSID_VideoInputDeviceCategory);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].instance, L"a");
    EXPECT_EQ(listed[1].friendlyName, L"Renamed");
    EXPECT_EQ(listed[1].data.merit, MERIT_PREFERRED);
    EXPECT_EQ(listed[1].clsid, CLSID_Camera);
    ASSERT_EQ(listed[1].data.pins.size(), 1u);
    EXPECT_EQ(listed[1].data.pins[0].types[0].minor, MEDIASUBTYPE_YUY2);
    EXPECT_TRUE(FilterRegistry::List(CLSID_LegacyAmFilterCategory).empty());

    EXPECT_EQ(FilterRegistry::Remove(CLSID_VideoInputDeviceCategory, L"a"), S_OK);
    // A second removal of the same instance fails with not-found rather than succeeding again.
    EXPECT_EQ(FilterRegistry::Remove(CLSID_VideoInputDeviceCategory, L"a"),
        HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FilterRegistry::List(CLSID_VideoInputDeviceCategory).size(), 1u);
}

TEST_F(FilterRegistryTest, EntriesWithoutUsableFilterDataAreNeverCandidates)
{
    ASSERT_EQ(
        FilterRegistry::Write(CLSID_LegacyAmFilterCategory, Camera(L"damaged", L"Damaged", MERIT_NORMAL)),
        S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                  FilterRegistry::InstanceKeyPath(CLSID_LegacyAmFilterCategory, L"damaged").c_str(), 0,
                  KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    // These bytes replace the FilterData that Write stored; the entry keeps its class and friendly
    // name.
    const BYTE garbage[] = {1, 0, 0, 0, 0, 0, 0x60};
    ASSERT_EQ(RegSetValueExW(key, L"FilterData", 0, REG_BINARY, garbage, sizeof garbage), ERROR_SUCCESS);
    // An entry without a class identifier cannot be created and is not listed at all.
    HKEY orphan = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT,
                  FilterRegistry::InstanceKeyPath(CLSID_LegacyAmFilterCategory, L"orphan").c_str(), &orphan),
        ERROR_SUCCESS);
    RegCloseKey(orphan);
    RegCloseKey(key);

    const std::vector<RegisteredFilter> listed = FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].friendlyName, L"Damaged");
    // The unreadable data lists as merit 0 with no pins, and the entry itself stays in the list.
    EXPECT_EQ(listed[0].data.merit, 0u);
    EXPECT_TRUE(listed[0].data.pins.empty());
}
