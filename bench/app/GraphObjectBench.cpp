// The whole frame path as the control application runs it: a YUY2 test camera through the
// converter, the keying filter and the kit's renderer, read back through "Virtual Camera" into
// the preview window (Qt offscreen). CPU time per frame, split into the keying filter, the
// other streaming work and the preview window, beside a frame copy. Threads other than the
// camera's are timed in the running graph by their own clocks ("Virtual Camera" with the
// preview renderer, the kit's thread, the user-interface thread painting the window). The
// camera's thread also runs the converter, the keying filter and the kit's renderer; those
// three are timed apart, on a thread woken at the frame rate as the graph's threads are, and
// the camera's own rendering (the stand-in for a webcam's hardware) is counted apart.
// camera_thread_us, the camera thread's time in the graph, checks the parts against the whole.
#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "bench/FrameCopy.h"
#include "kit/PellixControl.h"
#include "kit/PellixRenderer.h"
#include "kit/VirtualCameraSource.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/TestCameraEncoder.h"
#include "platform/capture/TestCameraPicture.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/Text.h"
#include "platform/convert/ConvertKernels.h"
#include "platform/strmbase/CTransformOutputPin.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/vmr/FrameScaler.h"
#include "tests/filter/keying/GreenScreenScene.h"
#include "tests/filter/object/FakeSample.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/support/IsolatedEnvironment.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A private home and state directory with every server registered, made once per process.
const fs::path& Root()
{
    static const fs::path root = [] {
        const fs::path folder = testsupport::MakeTemporaryDirectory();
        setenv("TARNWICK_STATE_DIR", (folder / "state").c_str(), 1);
        setenv("HOME", (folder / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(folder / "home/Documents/Tarnwick/TarnwickXML");
        fs::create_directories(folder / "home/Documents/Tarnwick/StartupFilesWebcam");
        fs::copy_file(TW_DEFAULT_BACKGROUND, folder / "home/Documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::ifstream servers(TW_SERVER_LIST);
        for (std::string server; std::getline(servers, server);)
            platform::RegisterServerLibrary(server.c_str(), false);
        return folder;
    }();
    return root;
}

// The application lives until the process ends: destroyed among the exit handlers, after the
// libraries' own statics, it crashes in the web engine's teardown.
QApplication& Application()
{
    static int argc = 1;
    static char name[] = "graph_object_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

struct ThreadTime {
    std::string name;
    int64_t nanoseconds = 0;
};

// CPU time and name of every thread of the process, by thread id.
std::map<pid_t, ThreadTime> ThreadTimes()
{
    std::map<pid_t, ThreadTime> times;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        ThreadTime time;
        std::ifstream(task.path() / "comm") >> time.name;
        if (std::ifstream(task.path() / "schedstat") >> time.nanoseconds)
            times[std::stoi(task.path().filename())] = time;
    }
    return times;
}

// CPU seconds of the calling thread.
double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A test camera's YUY2 format of width x height at 25 frames a second.
platform::CaptureFormat Yuy2Format(int width, int height)
{
    std::string error;
    const auto description = platform::TestCameraDescription::Parse(
        "name X\nformat YUY2 " + std::to_string(width) + " " + std::to_string(height) + " 25\n", error);
    return description->formats[0];
}

// Microseconds per frame of the test camera's own work: rendering its scene and encoding YUY2.
double CameraMicroseconds(int width, int height)
{
    platform::TestCameraPicture picture(platform::TestCameraScene::GreenScreen, width, height);
    platform::TestCameraEncoder encoder(Yuy2Format(width, height));
    platform::PropertyLevels neutral;
    neutral.fill(0.5);
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    std::vector<uint8_t> yuy2(size_t(width) * height * 2);
    constexpr int kFrames = 20;
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
        picture.Render(neutral, bgr.data());
        benchmark::DoNotOptimize(encoder.Encode(bgr.data(), yuy2.data(), yuy2.size()));
    }
    return (ThreadCpuSeconds() - start) * 1e6 / kFrames;
}

// YUY2 bytes of the green-screen scene, as the test camera encodes a picture.
std::vector<uint8_t> SceneAsYuy2(const GreenScreenScene& scene)
{
    platform::TestCameraEncoder encoder(Yuy2Format(scene.width, scene.height));
    std::vector<uint8_t> yuy2(size_t(scene.width) * scene.height * 2);
    encoder.Encode(scene.frame.data(), yuy2.data(), yuy2.size());
    return yuy2;
}

// Microseconds per frame of each stage the camera's thread runs past the camera.
struct CameraThreadStages {
    double converter = 0;
    double keying = 0;
    double kitRenderer = 0;
};

// The camera thread's stages as a webcam's capture thread runs them: woken once per frame at
// 25 frames a second, then the converter's YUY2 kernel, the keying filter (taking its output
// sample from the kit renderer's input pin and copying the frame into it, keyed over the
// default background with the settings the benchmark's graph runs with) and the kit's renderer
// (its pin receiving the sample, without a loopback node), each timed by the thread's own
// clock. Every stage thus pays what waking costs, as the preview window does in the running
// graph; other threads of the process do not count.
CameraThreadStages TimeCameraThreadStages(int width, int height, const CSettings& s)
{
    const GreenScreenScene scene = MakeGreenScreenScene(width, height, 7);
    const std::vector<uint8_t> yuy2 = SceneAsYuy2(scene);
    const platform::SourceFrame source {yuy2.data(), yuy2.size(), width, height, 0};

    platform::MessageBoxRecorder boxes;
    filtertest::KeyingFilterHarness harness(width, height);
    BSTR path = SysAllocString(s.sBackgroundFilePath.c_str());
    BSTR text = SysAllocString(L"");
    harness.Effect().SetBackground(path, path, 0, 0, 100, 100, 100);
    harness.Effect().SetMessage(text, 1, 0, 0);
    harness.Effect().SetKeying(s.iRestoreBlack, s.iRestoreWhite, 40, s.iRemoveGreenSpill, 1, 0, s.iClipLeft,
        s.iClipRight, 0);
    SysFreeString(path);
    SysFreeString(text);
    filtertest::FakeSample converted(scene.frame);

    HRESULT hr = S_OK;
    auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<kit::LoopbackDevice>(); };
    auto* renderer = new kit::PellixRenderer(nullptr, &hr, kit::KitTiming {}, none);
    renderer->NonDelegatingAddRef();
    renderer->SetOutputFormat(width, height, 25, 0, 1);
    // Connected as in the graph: the keying filter's output pin settles on the allocator the
    // renderer's pin offers, which its pin commits once running.
    IPin* keyingOutput = harness.Filter().OutputPin();
    IPin* rendererInput = renderer->GetPin(0);
    keyingOutput->Connect(rendererInput, nullptr);
    ComPtr<IMemInputPin> input;
    rendererInput->QueryInterface(IID_IMemInputPin, input.ReceiveVoid());
    ComPtr<IMemAllocator> allocator;
    input->GetAllocator(allocator.Receive());
    renderer->Run(0);
    allocator->Commit();

    constexpr int kWarmUp = 5;
    constexpr int kFrames = 50;
    CameraThreadStages stages;
    auto tick = std::chrono::steady_clock::now();
    for (int i = 0; i < kWarmUp + kFrames; ++i) {
        tick += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(tick);
        const double woken = ThreadCpuSeconds();
        platform::Yuy2ToRgb24(source, converted.buffer.data(), converted.buffer.size());
        const double convertedAt = ThreadCpuSeconds();
        IMediaSample* keyed = nullptr;
        allocator->GetBuffer(&keyed, nullptr, nullptr, 0);
        harness.Filter().Transform(&converted, keyed);
        const double keyedAt = ThreadCpuSeconds();
        input->Receive(keyed);
        keyed->Release();
        const double renderedAt = ThreadCpuSeconds();
        if (i >= kWarmUp) {
            stages.converter += convertedAt - woken;
            stages.keying += keyedAt - convertedAt;
            stages.kitRenderer += renderedAt - keyedAt;
        }
    }
    renderer->Stop();
    keyingOutput->Disconnect();
    rendererInput->Disconnect();
    renderer->NonDelegatingRelease();
    for (double* stage : {&stages.converter, &stages.keying, &stages.kitRenderer})
        *stage *= 1e6 / kFrames;
    return stages;
}

// The preview renderer's frame count, asked of the filter found once, so the waiting loop on
// the user-interface thread costs the window's time next to nothing.
ComPtr<IQualProp> FrameCounter(CDSRender& render)
{
    ComPtr<IBaseFilter> renderer;
    if (FAILED(render.m_pGraph->FindFilterByName(L"Video Renderer2", renderer.Receive())))
        return {};
    return renderer.As<IQualProp>();
}

int FramesDrawn(IQualProp* counter)
{
    int frames = 0;
    if (counter)
        counter->get_FramesDrawn(&frames);
    return frames;
}

// One iteration: the preview renderer receives one more frame, the user-interface thread
// handling its events (and sleeping when it has none) meanwhile.
void BM_FramePath(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Root();
    Application();
    const std::string name = "Bench " + std::to_string(width);
    const fs::path description = Root() / (name + ".txt");
    // At the kit's rate, so every stage handles every frame.
    std::ofstream(description) << "name " << name << "\nformat YUY2 " << width << " " << height << " 25\n";
    std::string error;
    platform::InstallTestCamera(description, error);

    CSettings settings;
    settings.sSettingsName = L"Bench";
    settings.Load();
    settings.sBackgroundFilePath = settings.sDefaultBackgroundPath;
    settings.iBackgroundZoom = settings.iBackgroundUpDown = settings.iBackgroundRightLeft = 100;
    settings.bUseGreenScreenEffect = 1;
    settings.iRemoveGreen = 40;
    settings.iRestoreBlack = 10;
    settings.iRestoreWhite = 30;
    settings.iClipRight = 100;
    settings.bBackgroundChanged = settings.bMessageChanged = 1;
    settings.bPreviewOpen = 1;

    ComPtr<IPellixControl> kit;
    CoCreateInstance(CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IPellixControl, kit.ReceiveVoid());
    kit->SetOutputFormat(width, height, 25, 0, 1);
    CDSRender render;
    render.m_pSettings = &settings;
    render.m_pPellixControl = kit.Get();
    render.m_nOutputWidth = width;
    render.m_nOutputHeight = height;
    CDeviceEnumerator devices;
    devices.Enumerate();
    CDeviceEnumerator::CDevice* webcam = nullptr;
    for (const auto& device : devices.m_webcams) {
        if (device->m_name == platform::FromUtf8(name))
            webcam = device.get();
    }
    if (!webcam || !render.BuildGraph(webcam) || FAILED(render.m_pMediaControl->Run())) {
        state.SkipWithError("the graph did not build or run");
        render.Close();
        return;
    }
    render.ApplySettings(&settings);
    const ComPtr<IQualProp> counter = FrameCounter(render);
    auto waitForFrames = [&](int count) {
        while (FramesDrawn(counter.Get()) < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    waitForFrames(10); // warm up: the keyed picture has reached the window
    const pid_t ui = getpid();
    const std::map<pid_t, ThreadTime> before = ThreadTimes();
    const int first = FramesDrawn(counter.Get());
    int target = first;
    for (auto _ : state)
        waitForFrames(++target);
    const std::map<pid_t, ThreadTime> after = ThreadTimes();
    const double frames = FramesDrawn(counter.Get()) - first;
    render.Close();
    // The graph's kit renderer gives the channel up, so the stages' renderer writes it as the
    // graph's did.
    kit.Reset();

    double uiNs = 0;
    double cameraThreadNs = 0;
    double otherThreadsNs = 0;
    double virtualCameraNs = 0;
    double kitThreadNs = 0;
    for (const auto& [tid, time] : after) {
        const auto was = before.find(tid);
        const double spent
            = static_cast<double>(time.nanoseconds - (was == before.end() ? 0 : was->second.nanoseconds));
        (tid == ui ? uiNs : time.name == platform::kTestCameraThreadName ? cameraThreadNs : otherThreadsNs) += spent;
        if (time.name == kit::kVirtualCameraThreadName)
            virtualCameraNs += spent;
        else if (time.name == kit::kKitThreadName)
            kitThreadNs += spent;
    }
    const CameraThreadStages stages = TimeCameraThreadStages(width, height, settings);
    const double keying = stages.keying;
    const double camera = CameraMicroseconds(width, height);
    const double others = stages.converter + stages.kitRenderer + otherThreadsNs / 1000.0 / frames;
    const double preview = uiNs / 1000.0 / frames;
    state.counters["keying_us"] = keying;
    state.counters["other_streaming_us"] = others;
    state.counters["preview_window_us"] = preview;
    state.counters["test_camera_us"] = camera;
    state.counters["camera_thread_us"] = cameraThreadNs / 1000.0 / frames;
    // The parts of the other streaming work.
    state.counters["converter_us"] = stages.converter;
    state.counters["kit_renderer_us"] = stages.kitRenderer;
    state.counters["virtual_camera_and_preview_renderer_us"] = virtualCameraNs / 1000.0 / frames;
    state.counters["kit_thread_us"] = kitThreadNs / 1000.0 / frames;
    state.counters["remaining_threads_us"] = (otherThreadsNs - virtualCameraNs - kitThreadNs) / 1000.0 / frames;
    // Everything but the keying filter and the camera, against the keying filter: at most 1.
    state.counters["rest_over_keying"] = (others + preview) / keying;
}

// The preview window's part of a frame: a bottom-up RGB24 frame scaled into a window of 1000
// pixels on its long side.
void BM_PreviewScale(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> frame(size_t(width) * height * 3, 0x5a);
    const int windowHeight = height * 1000 / width;
    std::vector<uint32_t> window(size_t(1000) * windowHeight);
    vmr::FrameScaler scaler;
    for (auto _ : state) {
        scaler.Scale({width, height, width * 3, 3, true}, frame.data(), window.data(), 1000, windowHeight, 4000);
        benchmark::DoNotOptimize(window.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1280, 720})->Args({1920, 1080})->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FrameCopy)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewScale)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePath)->Apply(Sizes);
