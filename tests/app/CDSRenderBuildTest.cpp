// Building, listing sizes, choosing the capture format and tearing the graph down, against
// test cameras and a stand-in for the kit's renderer.
#include "app/CDSRender.h"
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "platform/dshow/MediaTypes.h"
#include "tests/app/GraphObjectEnvironment.h"
#include "tests/app/TypeListFilter.h"

#include <gtest/gtest.h>

namespace testapp {
namespace {

using Sizes = std::vector<std::pair<int32_t, int32_t>>;
using Lines = std::vector<std::string>;

// Five formats but only three sizes: 64x48 and 128x72 each appear twice with different subtypes,
// and 128x72 comes first as MJPG.
constexpr const char* kCamera = "name Build Camera\n"
                                "format YUY2 64 48 30\n"
                                "format MJPG 128 72 30\n"
                                "format YUY2 128 72 10\n"
                                "format RGB24 32 24 30\n"
                                "format MJPG 64 48 30\n"
                                "property gain 0 300 1 0 manual\n";

// A renderer that no graph takes in.
class RefusedRenderer final : public CBaseFilter {
public:
    static ComPtr<RefusedRenderer> Create() { return ComPtr<RefusedRenderer>::AddRef(new RefusedRenderer); }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
    // Fails whenever a graph is given, so AddFilter refuses this filter. A null graph, as when
    // leaving a graph, goes on to the base class.
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override
    {
        return graph ? E_FAIL : CBaseFilter::JoinFilterGraph(graph, name);
    }
    // Returns the current reference count without changing it: AddRef raises the count by one, and
    // Release returns it after lowering it again.
    ULONG References()
    {
        AddRef();
        return Release();
    }

private:
    RefusedRenderer()
        : CBaseFilter(L"Refused renderer", nullptr, &m_lock, CLSID_NULL)
    {
    }
    CCritSec m_lock;
};

class CDSRenderBuildTest : public GraphObjectEnvironment {
protected:
    // Reads only the first m_nFormatCount entries of the render's width and height tables, in
    // table order.
    Sizes ListedSizes() const
    {
        Sizes sizes;
        for (int32_t i = 0; i < m_render->m_nFormatCount; ++i)
            sizes.emplace_back(m_render->m_aFormatWidths[i], m_render->m_aFormatHeights[i]);
        return sizes;
    }
    // The subtype and size the webcam's pin streams with.
    std::tuple<GUID, LONG, LONG> WebcamConnection() const
    {
        AM_MEDIA_TYPE type {};
        EXPECT_EQ(m_render->m_pWebcamOutPin->ConnectionMediaType(&type), S_OK);
        // VideoInfoOf gives null for a type without a VideoInfo format; width and height then read
        // as 0.
        const VIDEOINFOHEADER* info = VideoInfoOf(type);
        std::tuple<GUID, LONG, LONG> result {
            type.subtype, info ? info->bmiHeader.biWidth : 0, info ? info->bmiHeader.biHeight : 0};
        // Frees the format block that ConnectionMediaType filled into type.
        FreeMediaType(type);
        return result;
    }
    // Leaves a record that differs from the webcam's settings file, which holds lines.
    void DivergeFromSettingsFile(const std::vector<std::string>& lines)
    {
        WriteSettingsFile(lines);
        // Gain is 77 in memory but differs in the file, so a re-read of the file shows as the gain
        // changing.
        m_settings->iGain = 77;
    }
};

// No output size is set, so this is a listing build.
TEST_F(CDSRenderBuildTest, WithoutAnOutputSizeOnlyTheTwoFiltersAreAddedAndTheSizesListed)
{
    InstallCamera("camera.txt", kCamera);
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Build Camera").get()));
    EXPECT_EQ(FilterNames(), (std::vector<std::wstring> {L"Source Filter", L"Pellix Renderer Filter"}));
    EXPECT_FALSE(Connected(m_render->m_pWebcamOutPin.Get()));
    EXPECT_FALSE(m_render->m_pKeyingFilter);
    EXPECT_TRUE(m_render->m_pMediaControl && m_render->m_pMediaPosition);
    // First-met order across subtypes, each size once.
    EXPECT_EQ(ListedSizes(), (Sizes {{64, 48}, {128, 72}, {32, 24}}));
}

TEST_F(CDSRenderBuildTest, AFullBuildKeysTheNearestFormatIntoTheRendererAndCloseTakesItAllDown)
{
    const auto camera = InstallCamera("camera.txt", kCamera);
    m_settings->bPreviewOpen = 0;
    // Distance is |width - 120| + |height - 80|: 64x48 gives 88, 128x72 gives 16 and 32x24 gives
    // 144. So 128x72 is chosen, and its first listed type is MJPG.
    m_render->m_nOutputWidth = 120;
    m_render->m_nOutputHeight = 80;
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Build Camera").get()));
    ASSERT_TRUE(m_render->m_pKeyingFilter);
    EXPECT_TRUE(Connected(m_render->m_pKeyingInPin.Get()));
    EXPECT_TRUE(Connected(m_render->m_pKeyingOutPin.Get()));
    // The first type of the nearest size, an MJPG one, through a decoder intelligent connect inserts.
    EXPECT_EQ(WebcamConnection(), std::make_tuple(MEDIASUBTYPE_MJPG, LONG {128}, LONG {72}));
    // The source, the keying filter, the renderer and the inserted decoder.
    EXPECT_EQ(FilterNames().size(), 4u);

    ASSERT_TRUE(SUCCEEDED(m_render->m_pMediaControl->Run()));
    ASSERT_TRUE(m_kit->Sink().WaitForSamples(2));
    // Three bytes per pixel at 128x72 show that the frames reach the kit's sink at the chosen
    // size.
    EXPECT_EQ(m_kit->Sink().Samples()[0].bytes.size(), 128u * 72u * 3u);

    // Kept so the graph can still be inspected after Close lets go of the render's reference.
    const ComPtr<IGraphBuilder> graph = m_render->m_pGraph;
    EXPECT_EQ(m_render->Close(), S_OK);
    EXPECT_FALSE(m_render->m_pGraph || m_render->m_pMediaControl || m_render->m_pMediaPosition
        || m_render->m_pWebcamFilter || m_render->m_pRendererFilter || m_render->m_pKeyingFilter
        || m_render->m_pKeyingInPin || m_render->m_pKeyingOutPin || m_render->m_pVideoWindow);
    // The webcam and everything downstream of it left the graph; the pin is kept.
    ComPtr<IEnumFilters> left;
    ASSERT_EQ(graph->EnumFilters(left.Receive()), S_OK);
    ComPtr<IBaseFilter> filter;
    // S_FALSE on the first Next means no filter remains in the graph.
    EXPECT_EQ(left->Next(1, filter.Receive(), nullptr), S_FALSE);
    EXPECT_TRUE(m_render->m_pWebcamOutPin);
    EXPECT_FALSE(Connected(m_render->m_pWebcamOutPin.Get()));
    // A second Close on a closed render succeeds as well.
    EXPECT_EQ(m_render->Close(), S_OK);
    TakeCameraLog(camera);
}

TEST_F(CDSRenderBuildTest, AFullBuildReReadsTheSettingsFileAndSetsTheCameraFromItAListingBuildNeither)
{
    const auto camera = InstallCamera("camera.txt", kCamera);
    auto webcam = Webcam(L"Build Camera");
    DivergeFromSettingsFile({"iGain 5;"});
    ASSERT_TRUE(m_render->BuildGraph(webcam.get()));
    // A listing build neither re-reads the file nor sets the camera, so the in-memory 77 stays.
    EXPECT_EQ(m_settings->iGain, 77);
    EXPECT_EQ(TakeCameraLog(camera), Lines {});

    m_render->Close();
    m_render->m_nOutputWidth = 64;
    m_render->m_nOutputHeight = 48;
    // With 64x48 set the build is full: the file's gain of 5 is read back and sent to the camera.
    ASSERT_TRUE(m_render->BuildGraph(webcam.get()));
    EXPECT_EQ(m_settings->iGain, 5);
    EXPECT_EQ(TakeCameraLog(camera), Lines {"gain 5 manual"});
}

TEST_F(CDSRenderBuildTest, CloseWithoutAGraphAndABuildAfterCloseSucceed)
{
    // Close before any build has happened.
    EXPECT_EQ(m_render->Close(), S_OK);
    InstallCamera("camera.txt", kCamera);
    auto webcam = Webcam(L"Build Camera");
    ASSERT_TRUE(m_render->BuildGraph(webcam.get()));
    m_render->Close();
    m_render->m_nOutputWidth = 64;
    m_render->m_nOutputHeight = 48;
    ASSERT_TRUE(m_render->BuildGraph(webcam.get()));
    // An exact size match; its first type is YUY2, which comes before the MJPG one.
    EXPECT_EQ(WebcamConnection(), std::make_tuple(MEDIASUBTYPE_YUY2, LONG {64}, LONG {48}));
}

TEST_F(CDSRenderBuildTest, WithoutAKeyingFilterTheWebcamAndRendererStayUnconnected)
{
    // After this registration call no keying filter can be created, as the expectations below
    // show.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_KEYING_SERVER, true), S_OK);
    const auto camera = InstallCamera("camera.txt", kCamera);
    DivergeFromSettingsFile({"iGain 5;"});
    m_render->m_nOutputWidth = 64;
    m_render->m_nOutputHeight = 48;
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Build Camera").get()));
    EXPECT_FALSE(m_render->m_pKeyingFilter);
    EXPECT_EQ(FilterNames(), (std::vector<std::wstring> {L"Source Filter", L"Pellix Renderer Filter"}));
    EXPECT_FALSE(Connected(m_render->m_pWebcamOutPin.Get()));
    // The settings are re-read and the camera set all the same.
    EXPECT_EQ(m_settings->iGain, 5);
    EXPECT_EQ(TakeCameraLog(camera), Lines {"gain 5 manual"});
}

TEST_F(CDSRenderBuildTest, ABuildFailsWithoutWebcamOrRenderer)
{
    EXPECT_FALSE(m_render->BuildGraph(nullptr));
    InstallCamera("camera.txt", kCamera);
    // Without the kit's control there is no renderer to take, and none is stored.
    m_render->m_pPellixControl = nullptr;
    EXPECT_FALSE(m_render->BuildGraph(Webcam(L"Build Camera").get()));
    EXPECT_FALSE(m_render->m_pRendererFilter);
    EXPECT_EQ(m_render->Close(), S_OK);
}

TEST_F(CDSRenderBuildTest, ARendererTheGraphRefusesIsLetGoAndTheBuildFails)
{
    InstallCamera("camera.txt", kCamera);
    const ComPtr<RefusedRenderer> refused = RefusedRenderer::Create();
    const ComPtr<StandInKitRenderer> kit
        = StandInKitRenderer::Create(ComPtr<IBaseFilter>::AddRef(refused.Get()));
    m_render->m_pPellixControl = kit.Get();
    // Counted before the build, so the later count shows the render gave back every reference it
    // took.
    const ULONG references = refused->References();
    EXPECT_FALSE(m_render->BuildGraph(Webcam(L"Build Camera").get()));
    EXPECT_FALSE(m_render->m_pRendererFilter);
    EXPECT_EQ(refused->References(), references);
    // Only the webcam was added; the renderer never joined.
    EXPECT_EQ(FilterNames(), std::vector<std::wstring> {L"Source Filter"});
    EXPECT_EQ(m_render->Close(), S_OK);
    // Restored to the fixture's kit, since kit is released when this test ends.
    m_render->m_pPellixControl = m_kit.Get();
}

// The webcam's pin offers no VideoInfo type: no size is listed, and the build goes on.
TEST_F(CDSRenderBuildTest, AWebcamWithoutVideoInfoTypesListsNoSizeAndStillBuilds)
{
    // Types made with false carry no VideoInfo format.
    const ComPtr<TypeListFilter> webcam
        = TypeListFilter::Create({VideoType(640, 480, 1000, false), VideoType(320, 240, 1000, false)});
    // The graph is built by hand with both filters added, so that ConnectFilters can be called on
    // its own.
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                  m_render->m_pGraph.ReceiveVoid()),
        S_OK);
    ASSERT_EQ(QueryTo(m_render->m_pPellixControl, m_render->m_pRendererFilter), S_OK);
    ASSERT_TRUE(SUCCEEDED(m_render->m_pGraph->AddFilter(webcam.Get(), L"Source Filter")));
    ASSERT_TRUE(SUCCEEDED(
        m_render->m_pGraph->AddFilter(m_render->m_pRendererFilter.Get(), L"Pellix Renderer Filter")));
    // A stale count, which the listing must overwrite with 0.
    m_render->m_nFormatCount = 5;

    EXPECT_TRUE(m_render->ConnectFilters(webcam.Get())) << "listing";
    EXPECT_EQ(m_render->m_nFormatCount, 0);
    EXPECT_FALSE(m_render->m_pKeyingFilter);

    m_render->m_nOutputWidth = 640;
    m_render->m_nOutputHeight = 480;
    EXPECT_TRUE(m_render->ConnectFilters(webcam.Get())) << "whole build";
    EXPECT_EQ(m_render->m_nFormatCount, 0);
    EXPECT_FALSE(webcam->m_setFormat) << "no capture format chosen";
    EXPECT_TRUE(m_render->m_pKeyingFilter);
    EXPECT_FALSE(Connected(m_render->m_pWebcamOutPin.Get())) << "nothing the keying filter takes";
    EXPECT_EQ(m_render->Close(), S_OK);
    // Reset so the local filter's pin is not held past the test.
    m_render->m_pWebcamOutPin.Reset();
}

TEST_F(CDSRenderBuildTest, TheSizeTableKeepsFirstMetDistinctVideoInfoSizesUpToSixHundred)
{
    // The 1x1 type has no VideoInfo and is skipped. The repeated 640x480 is listed once. 320x-240
    // counts as a size distinct from 320x240.
    std::vector<CMediaType> types {VideoType(640, 480), VideoType(1, 1, 0, false), VideoType(320, -240),
        VideoType(640, 480), VideoType(320, 240)};
    auto small = TypeListFilter::Create(types);
    m_render->m_pWebcamOutPin = ComPtr<IPin>::AddRef(small->OutputPin());
    m_render->CollectFormats(m_render->m_aFormatWidths.data(), m_render->m_aFormatHeights.data(),
        &m_render->m_nFormatCount);
    EXPECT_EQ(ListedSizes(), (Sizes {{640, 480}, {320, -240}, {320, 240}}));

    types.clear();
    // 605 distinct sizes, i by 2i, to run past the table's limit of 600.
    for (LONG i = 1; i <= 605; ++i)
        types.push_back(VideoType(i, 2 * i));
    auto many = TypeListFilter::Create(types);
    m_render->m_pWebcamOutPin = ComPtr<IPin>::AddRef(many->OutputPin());
    m_render->CollectFormats(m_render->m_aFormatWidths.data(), m_render->m_aFormatHeights.data(),
        &m_render->m_nFormatCount);
    ASSERT_EQ(m_render->m_nFormatCount, 600);
    EXPECT_EQ(ListedSizes().back(), std::make_pair(600, 1200));
    m_render->m_pWebcamOutPin.Reset();
}

TEST(SelectCaptureFormatTest, TheFirstTypeOfTheNearestSizeIsSetWhenItStatesABitRate)
{
    struct Case {
        const char* what;
        std::vector<CMediaType> types;
        LONG width, height;
        std::optional<std::pair<LONG, DWORD>> set; // width and bit rate of the type set
        TypeListFilter::CapsFailure failure = TypeListFilter::CapsFailure::None;
    };
    // Distance is |dw| + |dh|. From 640x480, 700x300 is 60 + 180 = 240 and 800x470 is 160 + 10 =
    // 170; 600x480 and 680x480 are both 40 away, so the earlier stays. A distance of 100000 or
    // more counts as no match: 100000x480 from 0x480 is exactly 100000, and from 60000x60000,
    // 200000x1 is 199999 and 0x0 is 120000.
    const Case cases[] = {
        {"exact size, first of two", {VideoType(640, 480, 1), VideoType(1280, 720, 2), VideoType(1280, 720, 3)},
            1280, 720, std::make_pair(1280, 2)},
        {"tie keeps the earlier", {VideoType(600, 480, 1), VideoType(680, 480, 2)}, 640, 480,
            std::make_pair(600, 1)},
        {"nearest by width plus height", {VideoType(700, 300, 1), VideoType(800, 470, 2)}, 640, 480,
            std::make_pair(800, 2)},
        {"zero bit rate on the first type", {VideoType(1280, 720, 0), VideoType(1280, 720, 5)}, 1280, 720,
            std::nullopt},
        {"other format types skipped", {VideoType(640, 480, 0, false), VideoType(320, 240, 4)}, 640, 480,
            std::make_pair(320, 4)},
        {"100000 or more away", {VideoType(100000, 480, 1)}, 0, 480, std::nullopt},
        {"a 0 x 0 type 100000 or more away", {VideoType(0, 0, 1)}, 50000, 50000, std::nullopt},
        {"none near, 0 x 0 among the far", {VideoType(200000, 1, 1), VideoType(0, 0, 1)}, 60000, 60000,
            std::nullopt},
        {"no types", {}, 640, 480, std::nullopt},
        // A device that cannot tell its capabilities is not told a format.
        {"capability count unread", {VideoType(640, 480, 1)}, 640, 480, std::nullopt,
            TypeListFilter::CapsFailure::Count},
        {"last capability unread", {VideoType(640, 480, 1), VideoType(320, 240, 2)}, 640, 480, std::nullopt,
            TypeListFilter::CapsFailure::LastFetch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = TypeListFilter::Create(c.types);
        source->m_capsFailure = c.failure;
        // Only the nearest size's first type is set, and only when its bit rate is nonzero. In the
        // zero case nothing is set, even though a later type of the same size has 5.
        SelectCaptureFormat(c.width, c.height, source->OutputPin());
        // Compares only whether any format was set; the width and bit rate are checked below.
        ASSERT_EQ(source->m_setFormat.has_value(), c.set.has_value());
        if (c.set) {
            const VIDEOINFOHEADER* info = VideoInfoOf(*source->m_setFormat);
            EXPECT_EQ(info->bmiHeader.biWidth, c.set->first);
            EXPECT_EQ(info->dwBitRate, c.set->second);
        }
    }
}

} // namespace
} // namespace testapp
