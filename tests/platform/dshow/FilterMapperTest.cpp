/*
 * Tests the graph server's IFilterMapper2 and the registry entries it writes. Filters are
 * registered with converter or renderer pin data, then read back with EnumMatchingFilters, whose
 * monikers are bound to property bags so their friendly names can be compared. Registry entries
 * are checked directly with FilterRegistry::List. The server's own class registration is checked
 * too: its ThreadingModel, the classes it refuses, and unregistering twice.
 */
#include "platform/dshow/FilterMapper.h"

#include "platform/com/Moniker.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Registry.h"
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "tests/support/ServerEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Three class ids that differ only in their last byte, used purely as registration keys.
constexpr CLSID CLSID_First {0x1b7c2f30, 0x64d1, 0x4a8e, {0x8c, 0x11, 0x2d, 0x90, 0x3e, 0x6a, 0x70, 0x01}};
constexpr CLSID CLSID_Second {0x1b7c2f30, 0x64d1, 0x4a8e, {0x8c, 0x11, 0x2d, 0x90, 0x3e, 0x6a, 0x70, 0x02}};
constexpr CLSID CLSID_Third {0x1b7c2f30, 0x64d1, 0x4a8e, {0x8c, 0x11, 0x2d, 0x90, 0x3e, 0x6a, 0x70, 0x03}};

const REGPINTYPES kRgb32 {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32};
const REGPINTYPES kRgb24 {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
const REGFILTERPINS kConverterPins[] = {
    {L"In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kRgb32},
    {L"Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, &kRgb24},
};
const REGFILTERPINS kRendererPin {L"In", TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kRgb24};

// Converter data with an RGB32 input and a non-rendered RGB24 output, at the given merit.
REGFILTER2 Converter(DWORD merit)
{
    return {1, merit, 2, kConverterPins};
}

// A failed read or a non-BSTR value gives a visible placeholder, so a comparison fails with
// readable text instead of stopping the test.
std::wstring ReadText(IPropertyBag* bag, const wchar_t* name)
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED(bag->Read(name, &value, nullptr)) || value.vt != VT_BSTR)
        return L"<unreadable>";
    std::wstring text = value.bstrVal;
    VariantClear(&value);
    return text;
}

class FilterMapperTest : public testsupport::ServerEnvironment {
protected:
    FilterMapperTest()
        : ServerEnvironment({TW_GRAPH_SERVER})
    {
    }
    void SetUp() override
    {
        ServerEnvironment::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, m_mapper), S_OK);
    }
    void TearDown() override
    {
        m_mapper.Reset();
        ServerEnvironment::TearDown();
    }

    // The friendly names of the filters taking inputType (GUID_NULL: any), best first.
    std::vector<std::wstring> Matching(DWORD minimumMerit, const GUID& inputType, BOOL render = FALSE)
    {
        // Asks for one major/minor pair on an input pin, with exact match off and no output
        // requirement. render asks for a rendered input.
        const GUID types[] = {MEDIATYPE_Video, inputType};
        ComPtr<IEnumMoniker> monikers;
        EXPECT_EQ(m_mapper->EnumMatchingFilters(monikers.Receive(), 0, FALSE, minimumMerit, TRUE, 1, types,
                      nullptr, nullptr, render, FALSE, 0, nullptr, nullptr, nullptr),
            S_OK);
        std::vector<std::wstring> names;
        for (ComPtr<IMoniker> moniker; monikers->Next(1, moniker.Receive(), nullptr) == S_OK;) {
            ComPtr<IPropertyBag> bag;
            EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
            names.push_back(ReadText(bag.Get(), L"FriendlyName"));
        }
        return names;
    }

    ComPtr<IFilterMapper2> m_mapper;
};

} // namespace

// With any subtype, all three are listed in merit order: preferred, normal, unlikely. RGB32 drops
// the RGB24 renderer, a minimum of MERIT_NORMAL drops the unlikely one, render keeps only the
// renderer, and YUY2 matches nothing.
TEST_F(FilterMapperTest, EnumeratesMatchingFiltersBestMeritFirst)
{
    const REGFILTER2 unlikely = Converter(MERIT_UNLIKELY);
    const REGFILTER2 preferred = Converter(MERIT_PREFERRED);
    const REGFILTER2 renderer {1, MERIT_NORMAL, 1, &kRendererPin};
    ASSERT_EQ(m_mapper->RegisterFilter(CLSID_First, L"Unlikely", nullptr, nullptr, nullptr, &unlikely), S_OK);
    ASSERT_EQ(
        m_mapper->RegisterFilter(CLSID_Second, L"Preferred", nullptr, nullptr, nullptr, &preferred), S_OK);
    ASSERT_EQ(m_mapper->RegisterFilter(CLSID_Third, L"Renderer", nullptr, nullptr, nullptr, &renderer), S_OK);

    EXPECT_EQ(Matching(0, GUID_NULL), (std::vector<std::wstring> {L"Preferred", L"Renderer", L"Unlikely"}));
    EXPECT_EQ(Matching(0, MEDIASUBTYPE_RGB32), (std::vector<std::wstring> {L"Preferred", L"Unlikely"}));
    EXPECT_EQ(Matching(MERIT_NORMAL, MEDIASUBTYPE_RGB32), (std::vector<std::wstring> {L"Preferred"}));
    EXPECT_EQ(Matching(0, GUID_NULL, TRUE), (std::vector<std::wstring> {L"Renderer"}));
    EXPECT_TRUE(Matching(0, MEDIASUBTYPE_YUY2).empty());
}

// The mapper's own class is registered as a filter, so the moniker has a real class to create.
// Here exact matching is on.
TEST_F(FilterMapperTest, MonikerBindsItsClassAndNamesIt)
{
    const REGFILTER2 data = Converter(MERIT_NORMAL);
    ASSERT_EQ(
        m_mapper->RegisterFilter(CLSID_FilterMapper2, L"Mapper", nullptr, nullptr, nullptr, &data), S_OK);
    const GUID types[] = {MEDIATYPE_Video, MEDIASUBTYPE_RGB32};
    ComPtr<IEnumMoniker> monikers;
    ASSERT_EQ(m_mapper->EnumMatchingFilters(monikers.Receive(), 0, TRUE, 0, TRUE, 1, types, nullptr, nullptr,
                  FALSE, FALSE, 0, nullptr, nullptr, nullptr),
        S_OK);
    ComPtr<IMoniker> moniker;
    ASSERT_EQ(monikers->Next(1, moniker.Receive(), nullptr), S_OK);
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
    EXPECT_EQ(ReadText(bag.Get(), L"CLSID"), platform::FilterRegistry::GuidText(CLSID_FilterMapper2));
    // Any registered class will do to see the binding make a new instance.
    ComPtr<IFilterMapper2> bound;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IFilterMapper2, bound.ReceiveVoid()), S_OK);
    // Binding creates a new instance rather than returning the test's own mapper.
    EXPECT_NE(bound.Get(), m_mapper.Get());
}

// Registering the same class id twice leaves one entry, with the second name and merit.
TEST_F(FilterMapperTest, SecondRegistrationReplacesTheFirst)
{
    const REGFILTER2 first = Converter(MERIT_UNLIKELY);
    const REGFILTER2 second = Converter(MERIT_PREFERRED);
    ASSERT_EQ(m_mapper->RegisterFilter(CLSID_First, L"Old name", nullptr, nullptr, nullptr, &first), S_OK);
    ASSERT_EQ(m_mapper->RegisterFilter(CLSID_First, L"New name", nullptr, nullptr, nullptr, &second), S_OK);
    const auto listed = platform::FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].friendlyName, L"New name");
    EXPECT_EQ(listed[0].data.merit, MERIT_PREFERRED);
}

// Instance names let one class id appear twice in a category. Unregistering by instance name
// removes only that entry, and an instance name containing a backslash is refused.
TEST_F(FilterMapperTest, RegistrationInACategoryUnderInstanceNames)
{
    const REGFILTER2 data = Converter(MERIT_DO_NOT_USE);
    ASSERT_EQ(m_mapper->RegisterFilter(
                  CLSID_First, L"Cam A", nullptr, &CLSID_VideoInputDeviceCategory, L"a", &data),
        S_OK);
    ASSERT_EQ(m_mapper->RegisterFilter(
                  CLSID_First, L"Cam B", nullptr, &CLSID_VideoInputDeviceCategory, L"b", &data),
        S_OK);
    EXPECT_EQ(platform::FilterRegistry::List(CLSID_VideoInputDeviceCategory).size(), 2u);
    EXPECT_TRUE(Matching(0, GUID_NULL).empty()) << "devices are not in the default category";
    EXPECT_EQ(m_mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, L"a", CLSID_First), S_OK);
    EXPECT_EQ(platform::FilterRegistry::List(CLSID_VideoInputDeviceCategory).size(), 1u);
    EXPECT_EQ(m_mapper->RegisterFilter(CLSID_First, L"Bad", nullptr, nullptr, L"x\\y", &data), E_INVALIDARG);
}

// Unregistering reports the Win32 file-not-found result both before any registration and after the
// entry has already been removed.
TEST_F(FilterMapperTest, UnregisteringWhatIsNotRegisteredIsFileNotFound)
{
    EXPECT_EQ(
        m_mapper->UnregisterFilter(nullptr, nullptr, CLSID_First), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    const REGFILTER2 data = Converter(MERIT_NORMAL);
    ASSERT_EQ(m_mapper->RegisterFilter(CLSID_First, L"Once", nullptr, nullptr, nullptr, &data), S_OK);
    EXPECT_EQ(m_mapper->UnregisterFilter(nullptr, nullptr, CLSID_First), S_OK);
    EXPECT_EQ(
        m_mapper->UnregisterFilter(nullptr, nullptr, CLSID_First), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// CLSID_FilterMapper, as opposed to CLSID_FilterMapper2, is not served, and the graph class is
// registered in-process with ThreadingModel "Both". bytes is the buffer size in bytes, not in
// characters.
TEST_F(FilterMapperTest, ServerAnswersOnlyItsClassesAndRegistersItself)
{
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper, unknown), REGDB_E_CLASSNOTREG);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                  (L"CLSID\\" + platform::FilterRegistry::GuidText(CLSID_FilterGraph) + L"\\InprocServer32")
                      .c_str(),
                  0, KEY_READ, &key),
        ERROR_SUCCESS);
    wchar_t model[16] = {};
    DWORD bytes = sizeof model;
    DWORD type = 0;
    EXPECT_EQ(
        RegQueryValueExW(key, L"ThreadingModel", nullptr, &type, reinterpret_cast<BYTE*>(model), &bytes),
        ERROR_SUCCESS);
    EXPECT_STREQ(model, L"Both");
    RegCloseKey(key);
}

TEST_F(FilterMapperTest, ServerRegistrationTouchesOnlyItsClassKeys)
{
    // The graph's classes are no filters: registering again lists nothing with the mapper.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_GRAPH_SERVER, false), S_OK);
    EXPECT_TRUE(platform::FilterRegistry::List(CLSID_LegacyAmFilterCategory).empty());
    // Unregistering needs no mapper, so it succeeds again once the classes are gone.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(platform::RegisterServerLibrary(TW_GRAPH_SERVER, true), S_OK) << round;
    // After unregistering, the graph class can no longer be created.
    ComPtr<IUnknown> graph;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, graph), REGDB_E_CLASSNOTREG);
}
