// TarnwickFilter as COM and the graph see it: registration, the class objects, unloading,
// aggregation, and the keying filter between the test source and the test sink in a graph.
#include "filter/IIPEffect.h"
#include "platform/com/ComApi.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerExports.h"
#include "platform/com/ServerRegistration.h"
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "platform/mfc/PropertyPage.h"
#include "platform/user/MessageBoxPresenter.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/GraphConformance.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"
#include "tests/support/filters/TestVideo.h"

#include <dlfcn.h>
#include <future>
#include <gtest/gtest.h>

using namespace testfilters;

namespace {

// Tests the keying filter's server library through COM registration, its exported class-object and
// unload entry points, aggregation, and graphs made of a test push source, the filter and a
// recording sink. FilterServer loads the graph server, whose filter mapper registration writes to.
// It provides helpers to register or unregister the library, list the filter's entries in the
// legacy filter category, and check for a class key. FilterGraph builds on it: its set-up
// registers the server and creates a graph and the filter, and AddChain, ConnectChain and RunChain
// each build more of the chain. CLSID_Unknown is a class id the server refuses.
constexpr CLSID CLSID_Unknown {0x5d0c4e11, 0x2b7a, 0x4c3e, {0x9f, 0x10, 0x6e, 0x21, 0x44, 0x8a, 0x03, 0x99}};

class FilterServer : public testsupport::ServerEnvironment {
protected:
    // The mapper that registration talks to lives in the graph server.
    FilterServer()
        : ServerEnvironment({TW_GRAPH_SERVER})
    {
    }

    static HRESULT Register(bool unregister = false)
    {
        // The flag chooses the direction; both go through the library at the keying server's path.
        return platform::RegisterServerLibrary(TW_KEYING_FILTER_SERVER, unregister);
    }

    static std::vector<platform::RegisteredFilter> KeyingRegistrations()
    {
        std::vector<platform::RegisteredFilter> found;
        // Keeps every entry in the legacy category whose class id is the keying filter's, so a
        // duplicate registration would show as a second entry.
        for (const auto& filter : platform::FilterRegistry::List(CLSID_LegacyAmFilterCategory))
            if (filter.clsid == CLSID_KeyingFilter)
                found.push_back(filter);
        return found;
    }

    static bool ClassKeyExists(REFCLSID clsid)
    {
        HKEY key = nullptr;
        const std::wstring path = L"CLSID\\" + platform::FilterRegistry::GuidText(clsid);
        // The key is opened read-only under CLSID\{guid}; it exists exactly when the open returns
        // 0, and an opened key is closed again.
        const bool exists = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) == 0;
        if (exists)
            RegCloseKey(key);
        return exists;
    }
};

TEST_F(FilterServer, RegistersOnceUnderItsNamesAndUnregistersCleanly)
{
    // Nothing registered yet: unregistering passes over what is missing.
    EXPECT_EQ(Register(true), S_OK);

    ASSERT_EQ(Register(), S_OK);
    // A second registration must not add a second entry.
    ASSERT_EQ(Register(), S_OK);
    const auto registrations = KeyingRegistrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].friendlyName, L"Tarnwick Filter)");
    EXPECT_EQ(registrations[0].data.merit, 0x200000u);
    ASSERT_EQ(registrations[0].data.pins.size(), 2u);
    EXPECT_EQ(registrations[0].data.pins[0].name, L"Input");
    EXPECT_FALSE(registrations[0].data.pins[0].output);
    EXPECT_EQ(registrations[0].data.pins[1].name, L"Output");
    EXPECT_TRUE(registrations[0].data.pins[1].output);
    ASSERT_EQ(registrations[0].data.pins[1].types.size(), 1u);
    // The output pin's single registered type is video with a null subtype.
    EXPECT_EQ(registrations[0].data.pins[1].types[0].major, MEDIATYPE_Video);
    EXPECT_EQ(registrations[0].data.pins[1].types[0].minor, GUID_NULL);
    EXPECT_TRUE(ClassKeyExists(CLSID_KeyingFilter));
    // The property page is known to COM only.
    EXPECT_TRUE(ClassKeyExists(CLSID_KeyingFilterPropertyPage));

    // Unregistering removes both class keys and the category entry.
    EXPECT_EQ(Register(true), S_OK);
    EXPECT_TRUE(KeyingRegistrations().empty());
    EXPECT_FALSE(ClassKeyExists(CLSID_KeyingFilter));
    EXPECT_FALSE(ClassKeyExists(CLSID_KeyingFilterPropertyPage));
    ComPtr<IBaseFilter> filter;
    // After that, COM no longer knows the filter class.
    EXPECT_EQ(CoCreateInstance(CLSID_KeyingFilter, filter), REGDB_E_CLASSNOTREG);
}

// The outer object of an aggregation: counts its references, answers nothing itself.
struct OuterUnknown : IUnknown {
    // Every query is refused, so only the reference counts are observed.
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // Starts at 1 for the object's own reference; AddRef and Release return the new count.
    ULONG references = 1;
};

TEST_F(FilterServer, ClassObjectsFactoryAndUnloading)
{
    ASSERT_EQ(Register(), S_OK);
    // The library is loaded directly so that its exports can be called without COM.
    void* library = dlopen(TW_KEYING_FILTER_SERVER, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const auto getClassObject
        = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    const auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_TRUE(getClassObject && canUnloadNow);

    // Each row pairs a class and an interface requested of its class object with the expected
    // result.
    const struct {
        const CLSID* clsid;
        const IID* iid;
        HRESULT expected;
    } rows[] = {
        {&CLSID_KeyingFilter, &IID_IClassFactory, S_OK},
        {&CLSID_KeyingFilter, &IID_IUnknown, S_OK},
        {&CLSID_KeyingFilterPropertyPage, &IID_IClassFactory, S_OK},
        {&CLSID_KeyingFilter, &IID_IIPEffect, E_NOINTERFACE},
        {&CLSID_Unknown, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& row : rows) {
        ComPtr<IUnknown> object;
        EXPECT_EQ(getClassObject(*row.clsid, *row.iid, object.ReceiveVoid()), row.expected);
        // The out pointer is filled only on success.
        EXPECT_EQ(object.Get() != nullptr, row.expected == S_OK);
    }

    // The class factories count as the server's objects too.
    auto factoryOf = [&](REFCLSID clsid) {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        return factory;
    };
    ComPtr<IUnknown> page;
    ASSERT_EQ(
        factoryOf(CLSID_KeyingFilterPropertyPage)->CreateInstance(nullptr, IID_IUnknown, page.ReceiveVoid()),
        S_OK);
    EXPECT_TRUE(page.As<IPropertyPage>());
    // The live property page keeps the server from unloading until it is released.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    page.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    // Aggregated, only the inner IUnknown can be had; its interfaces count on the outer object.
    OuterUnknown outer;
    ComPtr<IIPEffect> refused;
    // Aggregation allows only IUnknown to be requested; asking for IIPEffect is refused.
    EXPECT_EQ(factoryOf(CLSID_KeyingFilter)->CreateInstance(&outer, IID_IIPEffect, refused.ReceiveVoid()),
        E_NOINTERFACE);
    ComPtr<IUnknown> inner;
    ASSERT_EQ(factoryOf(CLSID_KeyingFilter)->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()), S_OK);
    ComPtr<IIPEffect> effect;
    ASSERT_EQ(inner->QueryInterface(IID_IIPEffect, effect.ReceiveVoid()), S_OK);
    // The inner object's IIPEffect added its reference to the outer object: 1 initial plus 1.
    EXPECT_EQ(outer.references, 2u);
    effect.Reset();
    // The inner object still lives, so the server still cannot unload.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    inner.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(
        factoryOf(CLSID_KeyingFilter)->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    filter.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
    // The lock alone holds the server, since the factory temporaries are already released.
    factoryOf(CLSID_KeyingFilter)->LockServer(TRUE);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    factoryOf(CLSID_KeyingFilter)->LockServer(FALSE);
    EXPECT_EQ(canUnloadNow(), S_OK);
    // Closed only after every object from the library has been released.
    dlclose(library);
}

class FilterGraph : public FilterServer {
protected:
    void SetUp() override
    {
        FilterServer::SetUp();
        // Registered per test so that CoCreateInstance finds the filter class.
        ASSERT_EQ(Register(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_KeyingFilter, m_filter), S_OK);
    }
    void TearDown() override
    {
        // The graph is released before the filter, and both before the base teardown runs.
        m_graph.Reset();
        m_filter.Reset();
        FilterServer::TearDown();
    }

    // Source, "Transform Filter" and sink in the graph, the source connected through the graph
    // to the filter, whose output pin is out.
    void AddChain(const TestSourceOptions& options, ComPtr<IPin>& out)
    {
        m_source = TestPushSource::Create(options);
        m_sink = RecordingSink::Create();
        ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_filter.Get(), L"Transform Filter"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_sink.Get(), L"Sink"), S_OK);
        ComPtr<IPin> in;
        // The pins are found under these names; only the input is connected here, and the output
        // is handed back unconnected.
        ASSERT_EQ(m_filter->FindPin(L"XForm In", in.Receive()), S_OK);
        ASSERT_EQ(m_filter->FindPin(L"XForm Out", out.Receive()), S_OK);
        ASSERT_EQ(m_graph->Connect(m_source->OutputPin(), in.Get()), S_OK);
    }

    // Source → "Transform Filter" → sink, connected through the graph.
    void ConnectChain(const TestSourceOptions& options)
    {
        ComPtr<IPin> out;
        ASSERT_NO_FATAL_FAILURE(AddChain(options, out));
        ASSERT_EQ(m_graph->Connect(out.Get(), m_sink->InputPin()), S_OK);
    }

    // The chain, connected and run to the end.
    void RunChain(const TestSourceOptions& options)
    {
        // The chain is connected, run until the sink reports end of stream, and then stopped.
        ASSERT_NO_FATAL_FAILURE(ConnectChain(options));
        auto control = m_graph.As<IMediaControl>();
        ASSERT_EQ(control->Run(), S_OK);
        ASSERT_TRUE(m_sink->WaitForEndOfStream());
        ASSERT_EQ(control->Stop(), S_OK);
    }

    // Records message boxes instead of showing them.
    platform::MessageBoxRecorder m_boxes;
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IBaseFilter> m_filter;
    ComPtr<TestPushSource> m_source;
    ComPtr<RecordingSink> m_sink;
};

TEST_F(FilterGraph, AnUnconfiguredFilterDeliversEveryFrameAsItCame)
{
    TestSourceOptions options;
    options.width = 9;
    options.height = 5;
    options.frameCount = 6;
    options.discontinuityFrame = 2;
    RunChain(options);
    // Without any setting, the output must match what was sent, including the discontinuity on
    // frame 2.
    ExpectFramesAsSent(m_sink->Samples(), options);
    // Before SetBackground the one load attempt of the first frame fails.
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

TEST_F(FilterGraph, KeysTheGreenScreenAboveTheBand)
{
    const std::filesystem::path picture = Root() / "blue.png";
    // A 4x4 picture whose every pixel is 0, 0, 255 in RGB order.
    std::vector<uint8_t> blue;
    for (int i = 0; i < 16; ++i)
        blue.insert(blue.end(), {0, 0, 255});
    testpictures::WriteFile(picture, testpictures::Png(4, 4, testpictures::PngKind::Rgb, blue));
    auto effect = m_filter.As<IIPEffect>();
    BSTR path = SysAllocString(picture.wstring().c_str());
    BSTR text = SysAllocString(L"Hi");
    // The strings are freed right after the calls; the filter must keep its own copies.
    effect->SetBackground(path, path, 0, 0, 100, 100, 100);
    effect->SetMessage(text, 2, 1, 0);
    effect->SetKeying(0, 0, 40, 0, 1, 0, 0, 100, 0);
    SysFreeString(path);
    SysFreeString(text);

    // Green screen on the left, a red object on the right, a soft edge between them.
    constexpr LONG kWidth = 32, kHeight = 50, kEdge = 16;
    // Frame bytes are in blue, green, red order, as in RGB24. The edge is the midpoint of green
    // and red: (60+30)/2 = 45, (180+30)/2 = 105, (40+200)/2 = 120.
    const uint8_t green[3] = {60, 180, 40}, red[3] = {30, 30, 200}, edge[3] = {45, 105, 120};
    TestSourceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.frameCount = 3;
    // Every frame index gets the same picture, packed row by row; 32 pixels make 96 bytes, a
    // multiple of 4, so rows need no padding.
    options.fill = [&](int, BYTE* frame) {
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                std::copy_n(x < kEdge ? green : x == kEdge ? edge : red, 3, frame + (y * kWidth + x) * 3);
    };
    RunChain(options);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    const auto samples = m_sink->Samples();
    ASSERT_EQ(samples.size(), 3u);
    const std::vector<BYTE>& out = samples.back().bytes;
    auto pixel = [&](LONG x, LONG y) {
        return std::vector<BYTE>(&out[(y * kWidth + x) * 3], &out[(y * kWidth + x) * 3 + 3]);
    };
    // The picture's blue in RGB order shows as 255, 0, 0 in the frame's blue, green, red bytes.
    const std::vector<BYTE> background {255, 0, 0};
    const LONG band = 4; // trunc(50 x 0.08)
    // Below the band, the green column becomes background, the red column stays red, and the edge
    // column is a blend that matches neither.
    for (LONG y = band; y < kHeight; ++y) {
        EXPECT_EQ(pixel(3, y), background) << y;
        EXPECT_EQ(pixel(kWidth - 3, y), std::vector<BYTE>(red, red + 3)) << y;
        const auto blended = pixel(kEdge, y);
        EXPECT_NE(blended, background);
        EXPECT_NE(blended, std::vector<BYTE>(edge, edge + 3));
    }
    // The band rows are never keyed: no background shows in them.
    for (LONG y = 0; y < band; ++y)
        for (LONG x = 0; x < kWidth; ++x)
            EXPECT_NE(pixel(x, y), background) << x << "," << y;
}

// A user interface that shows boxes but whose user never answers them.
class UnansweredPresenter : public platform::MessageBoxPresenter {
public:
    void Present(const std::shared_ptr<platform::PendingMessageBox>&) override
    {
        // Only the first box fulfils the promise, since a second set_value would throw; later
        // boxes are ignored.
        std::call_once(m_once, [this] { m_presented.set_value(); });
    }
    // Set from the thread that calls Stop and read by the test after Stop returns, hence atomic.
    void Dismiss(const std::shared_ptr<platform::PendingMessageBox>&) override { m_dismissed = true; }

    // get_future may be called only once, so the test takes it before installing the presenter.
    std::future<void> Presented() { return m_presented.get_future(); }
    bool Dismissed() const { return m_dismissed; }

private:
    std::once_flag m_once;
    std::promise<void> m_presented;
    std::atomic<bool> m_dismissed = false;
};

TEST_F(FilterGraph, StoppingNeverWaitsForTheBackgroundBox)
{
    // The hook is cleared and this presenter installed, so boxes go to a user who never answers.
    platform::SetMessageBoxHook(nullptr);
    auto presenter = std::make_shared<UnansweredPresenter>();
    auto presented = presenter->Presented();
    platform::SetMessageBoxPresenter(presenter);
    auto effect = m_filter.As<IIPEffect>();
    BSTR missing = SysAllocString((Root() / "missing.jpg").wstring().c_str());
    // The file is never written, so the first frame's load fails and raises a box.
    effect->SetBackground(missing, missing, 0, 0, 100, 100, 100);
    SysFreeString(missing);

    TestSourceOptions options;
    // Enough frames that the stream is still running when Stop is called.
    options.frameCount = 1000000;
    ASSERT_NO_FATAL_FAILURE(ConnectChain(options));
    auto control = m_graph.As<IMediaControl>();
    ASSERT_EQ(control->Run(), S_OK);
    // The first frame's failed load holds the streaming thread on the box.
    presented.wait();

    // Stop must return while the box is still unanswered, and must take the box down.
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_TRUE(presenter->Dismissed());
    // Uninstalled so that later tests do not reach this presenter.
    platform::SetMessageBoxPresenter(nullptr);
}

// The sink takes the source's RGB24 only through a filter between them: offered by the source
// itself (the direct connection) it refuses, from a filter the source feeds it takes the same
// type. The keying filter passes its input type on, so intelligent connect would insert
// it here but for its registered merit; rewritten at normal merit, it is inserted.
TEST_F(FilterGraph, IntelligentConnectNeverInsertsTheFilter)
{
    // Only a filter the graph inserts on its own is looked for, so the fixture's instance is
    // released.
    m_filter.Reset();
    auto keyingFilterInserted = [](bool& connected) {
        ComPtr<IGraphBuilder> graph;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, graph), S_OK);
        auto source = TestPushSource::Create();
        IPin* sourceOut = source->OutputPin();
        // Read without the source pin's lock: the sink asks while its own lock is held.
        const CBasePin* sourcePin = source->GetPin(0);
        IPin* sinkIn = nullptr;
        int refusedDirect = 0;
        RecordingSinkOptions onlyThroughAFilter;
        // A type offered while the source is connected to this sink's input, that is directly, is
        // refused; otherwise only video RGB24 is taken.
        onlyThroughAFilter.accepts = [sourcePin, &sinkIn, &refusedDirect](const CMediaType& type) {
            if (sourcePin->GetConnected() == sinkIn) {
                ++refusedDirect;
                return false;
            }
            return type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24;
        };
        auto sink = RecordingSink::Create(onlyThroughAFilter);
        sinkIn = sink->InputPin();
        EXPECT_EQ(graph->AddFilter(source.Get(), L"Source Filter"), S_OK);
        EXPECT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
        // Records whether the connection succeeded; the lambda returns whether a keying filter
        // ended up in the graph.
        connected = SUCCEEDED(graph->Connect(sourceOut, sink->InputPin()));
        EXPECT_GT(refusedDirect, 0) << "the direct connection was tried first";
        bool inserted = false;
        ComPtr<IEnumFilters> filters;
        EXPECT_EQ(graph->EnumFilters(filters.Receive()), S_OK);
        // Checks every filter in the graph for the keying filter's class id.
        for (ComPtr<IBaseFilter> filter; filters->Next(1, filter.Receive(), nullptr) == S_OK;) {
            CLSID clsid {};
            filter->GetClassID(&clsid);
            inserted = inserted || clsid == CLSID_KeyingFilter;
        }
        return inserted;
    };

    bool connected = true;
    // At its registered merit the filter is not inserted, and with nothing else to go between, the
    // connection fails.
    EXPECT_FALSE(keyingFilterInserted(connected));
    EXPECT_FALSE(connected);

    auto registrations = KeyingRegistrations();
    ASSERT_EQ(registrations.size(), 1u);
    // The same registration is rewritten at normal merit, and the graph then inserts the filter
    // and connects.
    registrations[0].data.merit = MERIT_NORMAL;
    ASSERT_EQ(platform::FilterRegistry::Write(CLSID_LegacyAmFilterCategory, registrations[0]), S_OK);
    EXPECT_TRUE(keyingFilterInserted(connected)) << "the sink takes the filter's output";
    EXPECT_TRUE(connected);
}

TEST_F(FilterGraph, ConformsInAGraphPassingEveryFrameBeforeAnySetting)
{
    TestSourceOptions options;
    options.frameCount = 4;
    options.discontinuityFrame = 1;
    ComPtr<IPin> out;
    ASSERT_NO_FATAL_FAILURE(AddChain(options, out));
    // The conformance check runs the graph with 4 frames, and each run's samples must match what
    // was sent.
    testfilters::CheckGraphConformance(m_graph.Get(), out.Get(), *m_sink.Get(), 4,
        [&](const std::vector<testfilters::ReceivedSample>& run) { testfilters::ExpectFramesAsSent(run, options); });
}

} // namespace
