// The keying filter per frame on a realistic green-screen scene (background loaded, band
// shown), beside a plain frame copy: CEZrgb24::ProcessFrame alone with deNoise off and on, the
// first frame after SetMessage by the message's length, and one frame through test source →
// keying filter → counting sink on the source's thread.
#include "bench/FrameCopy.h"
#include "platform/com/ComApi.h"
#include "platform/strmbase/CBaseInputPin.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/filter/keying/GreenScreenScene.h"
#include "tests/filter/object/FakeSample.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/IsolatedEnvironment.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr CLSID CLSID_CountingSink {
    0x6a41e0d2, 0x35c7, 0x4f0b, {0x8e, 0x52, 0x1c, 0x77, 0x0a, 0x9b, 0x2e, 0x14}};

// A private state directory and a background picture, made once per process.
const std::wstring& BackgroundPicture()
{
    // A function-local static runs its initialiser once per process, so the state directory is set
    // and the picture written before any benchmark builds a filter, and later calls reuse the
    // path.
    static const std::wstring path = [] {
        const auto root = testsupport::MakeTemporaryDirectory();
        // The last argument 1 overwrites any value already set, so the filters use this temporary
        // directory and not one from the environment.
        setenv("TARNWICK_STATE_DIR", (root / "state").c_str(), 1);
        std::vector<uint8_t> samples;
        // A 640 x 360 RGB gradient: red x/3 (0 to 213), green y/2 (0 to 179), blue 200 - x/4 (200
        // at x = 0 down to 41 at x = 639).
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                samples.insert(samples.end(), {uint8_t(x / 3), uint8_t(y / 2), uint8_t(200 - x / 4)});
        testpictures::WriteFile(
            root / "background.png", testpictures::Png(640, 360, testpictures::PngKind::Rgb, samples));
        return (root / "background.png").wstring();
    }();
    return path;
}

// Gives the effect the settings every benchmark here times: the background picture, a shown
// message and the everyday keying; the two strings are freed once the calls return.
void Configure(IIPEffect& effect, bool deNoise)
{
    BSTR path = SysAllocString(BackgroundPicture().c_str());
    BSTR text = SysAllocString(L"Back in five minutes");
    effect.SetBackground(path, path, 0, 0, 100, 100, 100);
    effect.SetMessage(text, 1, 1, 0);
    const KeyingSettings k = EverydayKeyingSettings();
    // The clip fractions are scaled by 100 and truncated to integers; deNoise becomes 1 or 0.
    effect.SetKeying(k.restoreBlack, k.restoreWhite, 40, k.removeGreenSpill, 1, 0, int32_t(k.clipLeft * 100),
        int32_t(k.clipRight * 100), deNoise ? 1 : 0);
    SysFreeString(path);
    SysFreeString(text);
}

void BM_ProcessFrame(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const GreenScreenScene scene = MakeGreenScreenScene(width, height, 7);
    // Records any message box raised while the recorder exists; one after the loop means the
    // background failed to load, and the run is reported as an error.
    platform::MessageBoxRecorder boxes;
    filtertest::KeyingFilterHarness harness(width, height);
    Configure(harness.Effect(), state.range(2) != 0);
    filtertest::FakeSample sample(scene.frame);
    // The first frame prepares the background and renders the band.
    harness.Filter().ProcessFrame(&sample);
    for (auto _ : state) {
        // ProcessFrame keys the sample in place, so the camera frame is restored outside the
        // timing; without it each iteration would key the output of the one before.
        state.PauseTiming();
        std::memcpy(sample.buffer.data(), scene.frame.data(), scene.frame.size());
        state.ResumeTiming();
        harness.Filter().ProcessFrame(&sample);
        benchmark::ClobberMemory();
    }
    if (!boxes.Boxes().empty())
        state.SkipWithError("the background did not load");
}

// Latin words, and words of many scripts: Cyrillic, Greek, Chinese, Japanese, Arabic, Hebrew,
// Devanagari, an emoji and combining accents.
const wchar_t kLatinWords[] = L"Back in five minutes. ";
// With the Latin words, 10 characters gives "Back in fi"; longer messages repeat the pattern.
const wchar_t kMixedWords[] = L"Back in five minutes \u041f\u0440\u0438\u0432\u0435\u0442 \u0393\u03b5\u03b9\u03ac "
                              L"\u4f60\u597d\u4e16\u754c \u3053\u3093\u306b\u3061\u306f \u0645\u0631\u062d\u0628\u0627 "
                              L"\u05e9\u05dc\u05d5\u05dd \u0928\u092e\u0938\u094d\u0924\u0947 \U0001F600 "
                              L"Cafe\u0301 ";

// The first frame after SetMessage renders the band anew: its cost by the text's length (the
// argument), at 640 x 480 with the background prepared.
void BM_FirstFrameAfterSetMessage(benchmark::State& state, const wchar_t* words)
{
    const int32_t width = 640;
    const int32_t height = 480;
    const GreenScreenScene scene = MakeGreenScreenScene(width, height, 7);
    platform::MessageBoxRecorder boxes;
    filtertest::KeyingFilterHarness harness(width, height);
    Configure(harness.Effect(), false);
    filtertest::FakeSample sample(scene.frame);
    harness.Filter().ProcessFrame(&sample);
    const std::wstring pattern = words;
    // The message is range(0) wide characters long, made by repeating the pattern from its start.
    std::wstring message(size_t(state.range(0)), L' ');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = pattern[i % pattern.size()];
    BSTR text = SysAllocString(message.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(sample.buffer.data(), scene.frame.data(), scene.frame.size());
        // SetMessage is called in the paused region on every iteration, so each timed frame is the
        // first after a SetMessage and renders the band anew.
        harness.Effect().SetMessage(text, 1, 1, 0);
        state.ResumeTiming();
        harness.Filter().ProcessFrame(&sample);
        benchmark::ClobberMemory();
    }
    SysFreeString(text);
    if (!boxes.Boxes().empty())
        state.SkipWithError("the background did not load");
}

// Takes every frame and counts it.
class CountingSink : public CBaseFilter {
public:
    // m_lock is declared before m_pin, so it is constructed before the pin's constructor receives
    // its address.
    CountingSink()
        : CBaseFilter(L"Counting sink", nullptr, &m_lock, CLSID_CountingSink)
        , m_pin(this)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

    // [any thread]
    void WaitFor(int64_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate makes the wait return at once if the count is already reached and ignore
        // wake-ups for lower counts.
        m_counted.wait(lock, [&] { return m_count >= count; });
    }

private:
    class Pin : public CBaseInputPin {
    public:
        explicit Pin(CountingSink* owner)
            : CBaseInputPin(L"Counting pin", owner, &owner->m_lock, nullptr, L"In")
            , m_owner(owner)
        {
        }
        HRESULT CheckMediaType(const CMediaType* type) override
        {
            // Only RGB24 is accepted; S_FALSE turns down any other type offered when connecting.
            return type->subtype == MEDIASUBTYPE_RGB24 ? S_OK : S_FALSE;
        }
        // [streaming thread]
        HRESULT Receive(IMediaSample* sample) override
        {
            // Only samples the base class accepts with S_OK are counted; waiters are woken either
            // way and check the count again.
            const HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr == S_OK) {
                std::lock_guard lock(m_owner->m_mutex);
                ++m_owner->m_count;
            }
            m_owner->m_counted.notify_all();
            return hr;
        }

    private:
        CountingSink* m_owner;
    };

    CCritSec m_lock;
    Pin m_pin;
    std::mutex m_mutex;
    std::condition_variable m_counted;
    int64_t m_count = 0;
};

void BM_SourceFilterSink(benchmark::State& state)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const GreenScreenScene scene = MakeGreenScreenScene(width, height, 7);
    platform::MessageBoxRecorder boxes;

    testfilters::TestSourceOptions options;
    options.width = width;
    options.height = height;
    // The fill copies the same scene into every frame the source produces.
    options.frameCount = -1;
    options.fill = [&](int, BYTE* frame) { std::memcpy(frame, scene.frame.data(), scene.frame.size()); };
    auto source = testfilters::TestPushSource::Create(options);
    auto filter = ComPtr<filtertest::FilterProbe>::AddRef(new filtertest::FilterProbe);
    auto sink = ComPtr<CountingSink>::AddRef(new CountingSink);
    // The probe is configured like the harness's effect, so this chain processes the same work as
    // BM_ProcessFrame.
    Configure(*filter.Get(), false);
    if (source->OutputPin()->Connect(filter->InputPin(), nullptr) != S_OK
        || filter->OutputPin()->Connect(sink->GetPin(0), nullptr) != S_OK) {
        state.SkipWithError("the chain did not connect");
        return;
    }
    // Downstream filters run first, sink, then filter, then source, so the first frame pushed
    // finds every filter running; stopping goes the other way round.
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(sink.Get()), static_cast<CBaseFilter*>(filter.Get()),
             static_cast<CBaseFilter*>(source.Get())})
        f->Run(0);
    // The first frame prepares the background and renders the band.
    int64_t frames = 1;
    // Waiting for the first frame outside the timed loop keeps its background preparation and band
    // rendering out of the figures; each iteration then waits for one more delivered frame.
    sink->WaitFor(frames);
    for (auto _ : state)
        sink->WaitFor(++frames);
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(source.Get()), static_cast<CBaseFilter*>(filter.Get()),
             static_cast<CBaseFilter*>(sink.Get())})
        f->Stop();
    // Connected pins hold each other's filters.
    for (IPin* pin : {source->OutputPin(), static_cast<IPin*>(filter->InputPin()),
             static_cast<IPin*>(filter->OutputPin()), static_cast<IPin*>(sink->GetPin(0))})
        pin->Disconnect();
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_ProcessFrame)->Apply(FrameSizesByDeNoise);
BENCHMARK_CAPTURE(BM_FirstFrameAfterSetMessage, latin, kLatinWords)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(1000000)
    ->ArgName("characters")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrameAfterSetMessage, mixed, kMixedWords)
    ->Arg(10)
    ->Arg(5000)
    ->ArgName("characters")
    ->Unit(benchmark::kMillisecond);
// Real time is used because the timing thread mostly sleeps on the condition variable while the
// source's thread does the work, so its CPU time would miss that work.
BENCHMARK(BM_SourceFilterSink)->Apply(FrameSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
