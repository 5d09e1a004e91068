/*
 * Checks FilterData, which turns REGFILTER2 registration data into a byte encoding and back. A
 * two-pin filter is converted and encoded, and the decoded result is compared field by field. The
 * same encoding is then damaged by truncation, a trailing byte, a large count at bytes 8 to 11 and
 * a changed first byte, and Decode must refuse each one. FromRegFilter2's argument checks and
 * HasMatchingPin's rules for direction, wildcard, exactness and rendering are tested separately.
 */
#include "platform/dshow/graph/FilterData.h"

#include <gtest/gtest.h>

using platform::FilterData;
using platform::RegisteredPinType;

namespace {

// kAnyVideo registers MEDIASUBTYPE_NULL, which comes back as GUID_NULL and acts as a wildcard
// subtype in PinMatching.
const REGPINTYPES kRgb24 {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
const REGPINTYPES kAnyVideo {&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};
// The second pin sets every flag, a connects-to filter, a connects-to pin and a non-ASCII name, so
// the round trip covers each optional field. The first pin leaves them all off.
const REGFILTERPINS kPins[] = {
    {L"In", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kRgb24},
    {L"Ausgang \u00e9", TRUE, TRUE, TRUE, TRUE, &CLSID_FilterMapper2, L"Peer", 1, &kAnyVideo},
};
const REGFILTER2 kFilter {1, MERIT_NORMAL, 2, kPins};

// Uses EXPECT rather than ASSERT because the function returns a value, so a failed conversion is
// reported and the test goes on with whatever was filled in.
FilterData Converted()
{
    FilterData data;
    EXPECT_EQ(FilterData::FromRegFilter2(kFilter, data), S_OK);
    return data;
}

} // namespace

TEST(FilterDataTest, SurvivesEncodingWithEveryField)
{
    const FilterData original = Converted();
    const std::optional<FilterData> decoded = FilterData::Decode(original.Encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->merit, MERIT_NORMAL);
    ASSERT_EQ(decoded->pins.size(), 2u);
    const platform::RegisteredPin& out = decoded->pins[1];
    EXPECT_EQ(out.name, L"Ausgang \u00e9");
    EXPECT_TRUE(out.rendered && out.output && out.zero && out.many);
    EXPECT_EQ(out.connectsToFilter, CLSID_FilterMapper2);
    EXPECT_EQ(out.connectsToPin, L"Peer");
    ASSERT_EQ(out.types.size(), 1u);
    EXPECT_EQ(out.types[0].major, MEDIATYPE_Video);
    // Pin 0's concrete subtype must also survive, so only the registered wildcard decodes as
    // GUID_NULL.
    EXPECT_EQ(out.types[0].minor, GUID_NULL);
    EXPECT_EQ(decoded->pins[0].types[0].minor, MEDIASUBTYPE_RGB24);
}

TEST(FilterDataTest, DamagedBytesAreRefused)
{
    const std::vector<BYTE> good = Converted().Encode();
    // Every proper prefix, from empty to one byte short, is refused, so Decode needs the whole
    // encoding before it yields anything.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(FilterData::Decode(std::span(good.data(), length))) << "truncated to " << length;
    // A single extra byte is refused as well, so Decode must use up its input exactly.
    std::vector<BYTE> trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(FilterData::Decode(trailing));
    std::vector<BYTE> hugePinCount = good;
    // All four bytes are set to 0xFF, which asks for about four billion of whatever they count,
    // far more than the short buffer holds.
    hugePinCount[8] = hugePinCount[9] = hugePinCount[10] = hugePinCount[11] = 0xFF;
    EXPECT_FALSE(FilterData::Decode(hugePinCount));
    std::vector<BYTE> otherVersion = good;
    otherVersion[0] = 2;
    EXPECT_FALSE(FilterData::Decode(otherVersion));
}

TEST(FilterDataTest, RegistrationDataIsChecked)
{
    FilterData data;
    // dwVersion 2 is refused with E_INVALIDARG. A non-zero pin count with a null pin array, or a
    // type count with null types, is refused with E_POINTER.
    const REGFILTER2 version2 {2, MERIT_NORMAL, 0, nullptr};
    EXPECT_EQ(FilterData::FromRegFilter2(version2, data), E_INVALIDARG);
    const REGFILTER2 pinsMissing {1, MERIT_NORMAL, 1, nullptr};
    EXPECT_EQ(FilterData::FromRegFilter2(pinsMissing, data), E_POINTER);
    const REGFILTERPINS typesMissing {L"In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, nullptr};
    const REGFILTER2 withTypesMissing {1, MERIT_NORMAL, 1, &typesMissing};
    EXPECT_EQ(FilterData::FromRegFilter2(withTypesMissing, data), E_POINTER);
}

TEST(FilterDataTest, PinMatching)
{
    const FilterData data = Converted(); // input RGB24, rendered output any video
    const RegisteredPinType rgb24 {MEDIATYPE_Video, MEDIASUBTYPE_RGB24};
    const RegisteredPinType rgb32 {MEDIATYPE_Video, MEDIASUBTYPE_RGB32};
    const RegisteredPinType anyVideo {MEDIATYPE_Video, GUID_NULL};
    // Uses a subtype GUID as the major type, so it differs from MEDIATYPE_Video without naming any
    // real audio type.
    const RegisteredPinType audio {MEDIASUBTYPE_RGB32, GUID_NULL};
    struct Case {
        const char* what;
        bool output;
        std::vector<RegisteredPinType> wanted;
        bool exact;
        bool mustRender;
        bool matches;
    };
    // Columns: description, look at output pins, wanted types, exact, must be rendered, expected
    // result. The output pin's wildcard matches rgb32 unless exact is set, and only the output pin
    // is rendered.
    const Case cases[] = {
        {"input takes its own type", false, {rgb24}, false, false, true},
        {"input refuses another subtype", false, {rgb32}, false, false, false},
        {"one of several wanted types is enough", false, {rgb32, rgb24}, false, false, true},
        {"a wanted wildcard matches", false, {anyVideo}, false, false, true},
        {"no wanted types: any input", false, {}, false, false, true},
        {"other major type", false, {audio}, false, false, false},
        {"registered wildcard matches", true, {rgb32}, false, false, true},
        {"registered wildcard refused when exact", true, {rgb32}, true, false, false},
        {"input is not rendered", false, {rgb24}, false, true, false},
        {"output is rendered", true, {}, false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.HasMatchingPin(c.output, c.wanted, c.exact, c.mustRender), c.matches) << c.what;
}
