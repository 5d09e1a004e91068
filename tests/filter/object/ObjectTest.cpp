// The keying filter as an object: its interfaces, property page, profile timing, persisted
// settings, negotiation, buffer size and the copy of a sample.
#include "platform/com/ComApi.h"
#include "platform/com/Stream.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "tests/filter/object/FakeSample.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/filters/StingyAllocator.h"
#include "tests/support/filters/TestVideo.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace filtertest;
using testfilters::Rgb24Type;

namespace {

using KeyingFilterObject = testsupport::IsolatedEnvironment;

// Each call builds a separate filter, so profile values are read anew each time.
ComPtr<FilterProbe> NewFilter()
{
    return ComPtr<FilterProbe>::AddRef(new FilterProbe);
}

TEST_F(KeyingFilterObject, AnswersItsInterfacesButNotPersistStream)
{
    auto filter = NewFilter();
    const struct {
        const IID* iid;
        HRESULT expected;
    } rows[] = {
        {&IID_IUnknown, S_OK},
        {&IID_IIPEffect, S_OK},
        {&IID_ISpecifyPropertyPages, S_OK},
        {&IID_IBaseFilter, S_OK},
        {&IID_IMediaFilter, S_OK},
        {&IID_IPersist, S_OK},
        {&IID_IAMovieSetup, S_OK},
        {&IID_IPersistStream, E_NOINTERFACE},
        {&IID_IMediaSample, E_NOINTERFACE},
    };
    for (const auto& row : rows) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(filter->QueryInterface(*row.iid, answer.ReceiveVoid()), row.expected);
        // A failed query leaves the out pointer null, so the pointer is non-null exactly when S_OK
        // comes back.
        EXPECT_EQ(answer.Get() != nullptr, row.expected == S_OK);
    }
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(filter->NonDelegatingQueryInterface(IID_IIPEffect, nullptr), E_POINTER);

    auto persist = filter.As<IPersist>();
    CLSID clsid {};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_KeyingFilter);
    // Every interface holds the one object alive.
    auto effect = filter.As<IIPEffect>();
    persist.Reset();
    filter.Reset();
    int32_t id = 0;
    EXPECT_EQ(effect->GetEffect(&id), S_OK);
    // The id is read through IIPEffect after the other references are released, on a filter that
    // was never given one.
    EXPECT_EQ(id, 1008);
}

TEST_F(KeyingFilterObject, NamesItsOnePropertyPage)
{
    auto filter = NewFilter();
    CAUUID pages {};
    ASSERT_EQ(filter->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], CLSID_KeyingFilterPropertyPage);
    // The caller frees the page array with CoTaskMemFree, as for any CAUUID.
    CoTaskMemFree(pages.pElems);
    EXPECT_EQ(filter->GetPages(nullptr), E_POINTER);
}

TEST_F(KeyingFilterObject, EffectIdIsGuardedAndMarksTheStateDirty)
{
    auto filter = NewFilter();
    EXPECT_EQ(filter->GetEffect(nullptr), E_POINTER);
    // A new filter reports clean (S_FALSE), and SetEffect makes IsDirty answer S_OK.
    EXPECT_EQ(filter->IsDirty(), S_FALSE);
    EXPECT_EQ(filter->SetEffect(1003), S_OK);
    int32_t id = 0;
    EXPECT_EQ(filter->GetEffect(&id), S_OK);
    EXPECT_EQ(id, 1003);
    EXPECT_EQ(filter->IsDirty(), S_OK);
}

TEST_F(KeyingFilterObject, TimingComesFromTheProfileWithDefaults)
{
    // Without a profile entry, the start is 2 s and the length 5 s, in 100-nanosecond units.
    EXPECT_EQ(NewFilter()->m_effectStart, 20000000);
    EXPECT_EQ(NewFilter()->m_effectLength, 50000000);

    // EffectStart parses to 1.25 s despite the space and the trailing s. EffectLength holds no
    // number and gives 0.
    std::ofstream(StateDirectory() / "win.ini") << "[Quartz]\nEffectStart= 1.25s\nEffectLength=soon\n";
    auto filter = NewFilter();
    EXPECT_EQ(filter->m_effectStart, 12500000);
    EXPECT_EQ(filter->m_effectLength, 0);
}

TEST_F(KeyingFilterObject, SettingsPersistAsTwentyLittleEndianBytes)
{
    auto filter = NewFilter();
    filter->SetEffect(0x01020304);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    ASSERT_EQ(filter->WriteSettings(stream.Get()), S_OK);

    ULONGLONG size = 0;
    stream->Seek(0, STREAM_SEEK_END, &size);
    // 20 bytes in all, with the effect id first in little-endian order, so 0x01020304 is stored as
    // 04 03 02 01.
    EXPECT_EQ(size, 20u);
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    uint8_t first[4] {};
    stream->Read(first, 4, nullptr);
    EXPECT_EQ(first[0], 0x04);
    EXPECT_EQ(first[3], 0x01);

    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    auto other = NewFilter();
    // The timing is zeroed first, so 2 s and 5 s after the read show the values came from the
    // stream.
    other->m_effectStart = other->m_effectLength = 0;
    ASSERT_EQ(other->ReadFromStream(stream.Get()), S_OK);
    int32_t id = 0;
    other->GetEffect(&id);
    EXPECT_EQ(id, 0x01020304);
    EXPECT_EQ(other->m_effectStart, 20000000);
    EXPECT_EQ(other->m_effectLength, 50000000);

    // A stream that ends early is a failure, not a half-read value.
    stream->Seek(6, STREAM_SEEK_SET, nullptr);
    // From offset 6, only 14 of the 20 bytes remain.
    EXPECT_TRUE(FAILED(other->ReadFromStream(stream.Get())));
}

// Each helper takes its type by value and returns a changed copy, leaving the source type intact.
CMediaType WithFormatType(CMediaType type, const GUID& formatType)
{
    type.SetFormatType(&formatType);
    return type;
}

CMediaType WithBitCount(CMediaType type, const GUID& subtype, WORD bits)
{
    type.SetSubtype(&subtype);
    // Writes the bit count into the format block read as a VIDEOINFOHEADER, so the subtype and the
    // bit count can disagree.
    reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->bmiHeader.biBitCount = bits;
    return type;
}

CMediaType WithFormatLength(CMediaType type, ULONG length)
{
    CMediaType cut = type;
    // Keeps only the first length bytes of the original format block.
    cut.SetFormat(type.Format(), length);
    return cut;
}

TEST_F(KeyingFilterObject, InputTypesAreRgb24VideoInAVideoInfoBlock)
{
    auto filter = NewFilter();
    const CMediaType rgb24 = Rgb24Type(8, 4);
    CMediaType noFormat = rgb24;
    noFormat.ResetFormatBuffer();
    // A wrong format type gives E_INVALIDARG, and every other rejection gives E_FAIL. Both the
    // subtype and the bit count must say RGB24, and the block must hold a whole VIDEOINFOHEADER.
    const struct {
        const char* name;
        CMediaType type;
        HRESULT expected;
    } rows[] = {
        {"rgb24", rgb24, S_OK},
        {"other format type", WithFormatType(rgb24, FORMAT_None), E_INVALIDARG},
        {"rgb32", WithBitCount(rgb24, MEDIASUBTYPE_RGB32, 32), E_FAIL},
        {"yuy2", WithBitCount(rgb24, MEDIASUBTYPE_YUY2, 16), E_FAIL},
        {"24 bits under another subtype", WithBitCount(rgb24, MEDIASUBTYPE_RGB32, 24), E_FAIL},
        {"rgb24 subtype saying 32 bits", WithBitCount(rgb24, MEDIASUBTYPE_RGB24, 32), E_FAIL},
        {"short format block", WithFormatLength(rgb24, sizeof(VIDEOINFOHEADER) - 1), E_FAIL},
        {"no format block", noFormat, E_FAIL},
    };
    for (const auto& row : rows)
        EXPECT_EQ(filter->CheckInputType(&row.type), row.expected) << row.name;
    EXPECT_EQ(filter->CheckInputType(nullptr), E_POINTER);
}

TEST_F(KeyingFilterObject, OutputTypeMustEqualTheInputType)
{
    auto filter = NewFilter();
    const CMediaType input = Rgb24Type(8, 4);
    // FORMAT_None with an 8-byte block fails the input check, so an output equal to it is still
    // refused.
    const CMediaType shortInput = WithFormatLength(WithFormatType(input, FORMAT_None), 8);
    const struct {
        const char* name;
        const CMediaType& in;
        CMediaType out;
        HRESULT expected;
    } rows[] = {
        {"same", input, input, S_OK},
        {"other size", input, Rgb24Type(16, 4), E_FAIL},
        {"other frame rate", input, Rgb24Type(8, 4, 400000), E_FAIL},
        {"unsupported input", shortInput, shortInput, E_FAIL},
    };
    // The output must match the input in frame size and frame rate too, and a difference in either
    // gives E_FAIL.
    for (const auto& row : rows)
        EXPECT_EQ(filter->CheckTransform(&row.in, &row.out), row.expected) << row.name;
    EXPECT_EQ(filter->CheckTransform(nullptr, &input), E_POINTER);
    EXPECT_EQ(filter->CheckTransform(&input, nullptr), E_POINTER);
}

TEST_F(KeyingFilterObject, OffersExactlyTheInputType)
{
    auto filter = NewFilter();
    CMediaType offered;
    // Before the input is connected, there is no type to offer and no size to ask for, so both
    // calls give E_UNEXPECTED.
    EXPECT_EQ(filter->GetMediaType(0, &offered), E_UNEXPECTED);
    ALLOCATOR_PROPERTIES props {};
    testfilters::StingyAllocator allocator(1 << 20);
    EXPECT_EQ(filter->DecideBufferSize(&allocator, &props), E_UNEXPECTED);

    KeyingFilterHarness harness(8, 4);
    FilterProbe& connected = harness.Filter();
    // Once connected, the only type offered, at index 0, is the connected input type. Index 1 ends
    // the list, and a negative index is invalid.
    EXPECT_EQ(connected.GetMediaType(0, &offered), S_OK);
    EXPECT_TRUE(offered == Rgb24Type(8, 4));
    EXPECT_EQ(connected.GetMediaType(1, &offered), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(connected.GetMediaType(-1, &offered), E_INVALIDARG);
    EXPECT_EQ(connected.GetMediaType(0, nullptr), E_POINTER);
}

TEST_F(KeyingFilterObject, AsksForOneBufferOfTheInputSampleSize)
{
    KeyingFilterHarness harness(8, 4);
    FilterProbe& filter = harness.Filter();
    const LONG frameBytes = testfilters::FrameBytes(8, 4);
    // The request is one buffer of the frame size. A grant at least that big succeeds, and one
    // byte less fails with E_FAIL.
    const struct {
        LONG grantedBytes;
        HRESULT expected;
    } rows[] = {{frameBytes, S_OK}, {frameBytes * 2, S_OK}, {frameBytes - 1, E_FAIL}};
    for (const auto& row : rows) {
        auto allocator = ComPtr<testfilters::StingyAllocator>::AddRef(
            new testfilters::StingyAllocator(row.grantedBytes));
        ALLOCATOR_PROPERTIES props {};
        props.cbAlign = 1;
        EXPECT_EQ(filter.DecideBufferSize(allocator.Get(), &props), row.expected) << row.grantedBytes;
        // props holds the request, not the grant, whatever the allocator answered.
        EXPECT_EQ(props.cBuffers, 1);
        EXPECT_EQ(props.cbBuffer, frameBytes);
    }
    ALLOCATOR_PROPERTIES props {};
    EXPECT_EQ(filter.DecideBufferSize(nullptr, &props), E_POINTER);
}

TEST_F(KeyingFilterObject, CopySampleCarriesTimesOnlyWhenWhole)
{
    auto filter = NewFilter();
    FakeSample source({1, 2, 3, 4, 5, 6});
    source.timeStart = 10;
    source.timeStop = 20;
    source.mediaStart = 3;
    source.mediaStop = 4;
    // Times are copied only on S_OK, so VFW_S_NO_STOP_TIME, a success code, still leaves the
    // destination's times unset. Media times follow their own answer, whatever the sample times
    // did.
    const struct {
        HRESULT timeAnswer, mediaTimeAnswer;
        bool timeWritten, mediaTimeWritten;
    } rows[] = {
        {S_OK, S_OK, true, true},
        {VFW_S_NO_STOP_TIME, VFW_E_SAMPLE_TIME_NOT_SET, false, false},
        {VFW_E_SAMPLE_TIME_NOT_SET, S_OK, false, true},
    };
    for (const auto& row : rows) {
        source.timeAnswer = row.timeAnswer;
        source.mediaTimeAnswer = row.mediaTimeAnswer;
        FakeSample destination(std::vector<BYTE>(6));
        ASSERT_EQ(filter->CopySample(&source, &destination), S_OK);
        EXPECT_EQ(destination.buffer, source.buffer);
        EXPECT_EQ(destination.actualLength, 6);
        EXPECT_EQ(destination.setTime.has_value(), row.timeWritten);
        EXPECT_EQ(destination.setMediaTime.has_value(), row.mediaTimeWritten);
        if (row.timeWritten) {
            EXPECT_EQ(destination.setTime->first, 10);
        }
        // An optional equals false only when it holds a value, so SetMediaType must have been
        // called, with a null type.
        EXPECT_EQ(destination.mediaTypeSet, false);
    }
    EXPECT_EQ(filter->CopySample(nullptr, &source), E_POINTER);
    EXPECT_EQ(filter->CopySample(&source, nullptr), E_POINTER);
}

TEST_F(KeyingFilterObject, CopySampleFlagsSetClearOrFailTheCopy)
{
    auto filter = NewFilter();
    // The member pointers pair each answer field with the field its setter writes, by index, so
    // one loop covers the sync point, preroll and discontinuity flags.
    HRESULT FakeSample::*answers[]
        = {&FakeSample::syncPointAnswer, &FakeSample::prerollAnswer, &FakeSample::discontinuityAnswer};
    std::optional<bool> FakeSample::*results[]
        = {&FakeSample::syncPoint, &FakeSample::preroll, &FakeSample::discontinuity};
    for (int flag = 0; flag < 3; ++flag) {
        for (const HRESULT answer : {S_OK, S_FALSE, E_FAIL}) {
            FakeSample source({9, 9, 9});
            source.*answers[flag] = answer;
            FakeSample destination(std::vector<BYTE>(3));
            const HRESULT hr = filter->CopySample(&source, &destination);
            if (answer == E_FAIL) {
                // A failing flag query makes the copy fail with E_UNEXPECTED, and that flag is
                // never set.
                EXPECT_EQ(hr, E_UNEXPECTED);
                EXPECT_FALSE((destination.*results[flag]).has_value());
                // Transform gives the failure back and the frame is not processed.
                EXPECT_EQ(filter->Transform(&source, &destination), E_UNEXPECTED);
            } else {
                EXPECT_EQ(hr, S_OK);
                // S_OK sets the flag and S_FALSE clears it, so the destination records true or
                // false.
                EXPECT_EQ(destination.*results[flag], answer == S_OK);
            }
        }
    }
    FakeSample sample({1});
    EXPECT_EQ(filter->Transform(nullptr, &sample), E_POINTER);
}

TEST_F(KeyingFilterObject, CopySampleNeverWritesPastTheDestination)
{
    auto filter = NewFilter();
    FakeSample source({1, 2, 3, 4, 5, 6, 7, 8, 9});
    FakeSample destination(std::vector<BYTE>(6));
    // Nine source bytes go into a six-byte destination: only the first six are copied, and the
    // length is capped at 6.
    EXPECT_EQ(filter->CopySample(&source, &destination), S_OK);
    EXPECT_EQ(destination.buffer, (std::vector<BYTE> {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(destination.actualLength, 6);
}

} // namespace
