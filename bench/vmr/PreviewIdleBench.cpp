// The preview open on a stalled camera, as the control application shows it: a camera that
// delivers a second of frames and then none (running, never ending its stream) feeds the kit's
// renderer, whose "Virtual Camera" the preview chain reads into the preview window. The kit
// goes on publishing its idle picture and "Virtual Camera" goes on delivering; the window has
// nothing new to show. For each second of the run: CPU milliseconds of the user-interface
// thread, of Qt's X event thread, of the "Virtual Camera" thread, of the process's other
// threads and of the X server, the frames the preview renderer received and the window's
// paints. Under Qt's offscreen platform unless a display is set (run it under Xvfb to see the
// X side).
#include "app/CDSRender.h"
#include "bench/FrameCopy.h"
#include "kit/PellixControl.h"
#include "kit/VirtualCameraSource.h"
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "platform/dshow/Graph.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/filters/TestPushSource.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kLiveFrames = 25;
// The user-interface thread's budget in any second, in milliseconds.
constexpr double kBudgetMs = 2.0;

void SetUpEnvironment()
{
    const fs::path folder = testsupport::MakeTemporaryDirectory();
    setenv("TARNWICK_STATE_DIR", (folder / "state").c_str(), 1);
    setenv("HOME", (folder / "home").c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::ifstream servers(TW_SERVER_LIST);
    for (std::string server; std::getline(servers, server);)
        platform::RegisterServerLibrary(server.c_str(), false);
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "vmr_preview_idle_bench";
    static char* argv[] = {name, nullptr};
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Nanoseconds on a processor of a task (/proc/<pid>[/task/<tid>]/schedstat); 0 when unreadable.
int64_t CpuNanoseconds(const fs::path& task)
{
    int64_t nanoseconds = 0;
    std::ifstream(task / "schedstat") >> nanoseconds;
    return nanoseconds;
}

// The X server's process, when one is found.
std::optional<fs::path> XServer()
{
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name;
        std::ifstream(entry.path() / "comm") >> name;
        if (name == "Xvfb" || name == "Xorg" || name == "Xwayland")
            return entry.path();
    }
    return std::nullopt;
}

enum Part { kUi, kXEvents, kVirtualCamera, kOtherThreads, kXServer, kParts };
const char* const kPartNames[kParts]
    = {"ui", "x_event_thread", "virtual_camera", "other_threads", "x_server"};

struct Sample {
    double ms[kParts] = {};
};

// Every task of the process but the sampler's own, and the X server.
std::array<int64_t, kParts> ReadParts(const std::optional<fs::path>& xServer, pid_t sampler)
{
    std::array<int64_t, kParts> parts {};
    const pid_t ui = getpid();
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        const pid_t tid = std::stoi(task.path().filename());
        if (tid == sampler)
            continue;
        std::string name;
        std::ifstream(task.path() / "comm") >> name;
        const int64_t spent = CpuNanoseconds(task.path());
        parts[tid == ui                                 ? kUi
                : name == "QXcbEventQueue"              ? kXEvents
                : name == kit::kVirtualCameraThreadName ? kVirtualCamera
                                                        : kOtherThreads]
            += spent;
    }
    if (xServer)
        parts[kXServer] = CpuNanoseconds(*xServer);
    return parts;
}

// Counts the paints of every window of the application.
class PaintCounter final : public QObject {
public:
    std::atomic<int> paints {0};

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A frame with a round outline, so the picture is not flat.
void FillDisc(int index, BYTE* frame)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x - kWidth / 2, dy = y - kHeight / 2;
            const bool inside = dx * dx + dy * dy < 150 * 150;
            BYTE* pixel = frame + (static_cast<size_t>(y) * kWidth + x) * 3;
            pixel[0] = inside ? 40 : 200;
            pixel[1] = static_cast<BYTE>(inside ? 120 : index);
            pixel[2] = inside ? 220 : 30;
        }
    }
}

void BM_PreviewIdle(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    SetUpEnvironment();
    QApplication& application = Application();

    // The camera stalls after its first second of frames, until the run is over.
    std::mutex mutex;
    std::condition_variable released;
    bool over = false;
    testfilters::TestSourceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.frameCount = -1;
    options.buffers = 3;
    options.fill = [&](int index, BYTE* frame) {
        if (index >= kLiveFrames) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return over; });
        }
        FillDisc(index, frame);
    };
    const ComPtr<testfilters::TestPushSource> camera = testfilters::TestPushSource::Create(options);

    ComPtr<IPellixControl> kit;
    CoCreateInstance(
        CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IPellixControl, kit.ReceiveVoid());
    CDSRender render;
    render.m_nOutputWidth = kWidth;
    render.m_nOutputHeight = kHeight;
    CoCreateInstance(
        CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, render.m_pGraph.ReceiveVoid());
    if (!kit || !render.m_pGraph) {
        state.SkipWithError("the kit or the graph could not be created");
        return;
    }
    kit->SetOutputFormat(kWidth, kHeight, 25, 0, 1);
    const ComPtr<IBaseFilter> kitRenderer = kit.As<IBaseFilter>();
    ComPtr<IPin> kitInput;
    render.m_pGraph->AddFilter(camera.Get(), L"Source Filter");
    render.m_pGraph->AddFilter(kitRenderer.Get(), L"Pellix Renderer Filter");
    kitRenderer->FindPin(L"Input", kitInput.Receive());
    render.ShowPreview();
    ComPtr<IBaseFilter> preview;
    render.m_pGraph->FindFilterByName(L"Video Renderer2", preview.Receive());
    const auto control = render.m_pGraph.As<IMediaControl>();
    if (!kitInput || FAILED(render.m_pGraph->ConnectDirect(camera->OutputPin(), kitInput.Get(), nullptr))
        || !preview || FAILED(control->Run())) {
        state.SkipWithError("the preview chain did not build or run");
        return;
    }
    const auto frameCounter = preview.As<IQualProp>();
    const auto framesReceived = [&] {
        int frames = 0;
        frameCounter->get_FramesDrawn(&frames);
        return frames;
    };
    PaintCounter paints;
    for (QWidget* window : QApplication::topLevelWidgets())
        window->installEventFilter(&paints);

    // Sampled once a second by a thread of its own, whose time is left out, so the
    // user-interface thread does nothing but what the program asks of it.
    const std::optional<fs::path> xServer = XServer();
    std::vector<Sample> samples;
    std::vector<int> frames, paintCounts;
    for (auto _ : state) {
        QEventLoop loop;
        std::thread sampler([&] {
            const pid_t self = gettid();
            // Two seconds' warm-up: the camera has stalled and the kit shows its idle picture.
            auto tick = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            std::this_thread::sleep_until(tick);
            std::array<int64_t, kParts> last = ReadParts(xServer, self);
            int lastFrames = framesReceived();
            int lastPaints = paints.paints;
            for (int second = 0; second < seconds; ++second) {
                tick += std::chrono::seconds(1);
                std::this_thread::sleep_until(tick);
                const std::array<int64_t, kParts> now = ReadParts(xServer, self);
                const int nowFrames = framesReceived();
                const int nowPaints = paints.paints;
                Sample sample;
                for (int part = 0; part < kParts; ++part)
                    sample.ms[part] = static_cast<double>(now[part] - last[part]) / 1e6;
                samples.push_back(sample);
                frames.push_back(nowFrames - lastFrames);
                paintCounts.push_back(nowPaints - lastPaints);
                last = now;
                lastFrames = nowFrames;
                lastPaints = nowPaints;
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        sampler.join();
    }
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    released.notify_all();
    control->Stop();
    render.Close();
    application.processEvents();

    std::printf("platform %s, X server %s\nsecond", QApplication::platformName().toUtf8().constData(),
        xServer ? xServer->c_str() : "not found");
    for (const char* name : kPartNames)
        std::printf(" %s_ms", name);
    std::printf(" frames paints\n");
    Sample mean, worst;
    int secondsOverBudget = 0;
    for (size_t second = 0; second < samples.size(); ++second) {
        std::printf("%6zu", second + 1);
        for (int part = 0; part < kParts; ++part) {
            std::printf(" %*.2f", static_cast<int>(std::string(kPartNames[part]).size()) + 3,
                samples[second].ms[part]);
            mean.ms[part] += samples[second].ms[part] / static_cast<double>(samples.size());
            worst.ms[part] = std::max(worst.ms[part], samples[second].ms[part]);
        }
        std::printf(" %6d %6d\n", frames[second], paintCounts[second]);
        secondsOverBudget += samples[second].ms[kUi] > kBudgetMs ? 1 : 0;
    }
    for (int part = 0; part < kParts; ++part) {
        state.counters[std::string(kPartNames[part]) + "_ms_per_s"] = mean.ms[part];
        state.counters[std::string(kPartNames[part]) + "_worst_s_ms"] = worst.ms[part];
    }
    state.counters["ui_seconds_over_2ms"] = secondsOverBudget;
    int totalFrames = 0, totalPaints = 0;
    for (size_t second = 0; second < samples.size(); ++second) {
        totalFrames += frames[second];
        totalPaints += paintCounts[second];
    }
    state.counters["frames_per_s"] = static_cast<double>(totalFrames) / static_cast<double>(samples.size());
    state.counters["paints_per_s"] = static_cast<double>(totalPaints) / static_cast<double>(samples.size());
}

} // namespace

BENCHMARK(BM_FrameCopy)->Args({kWidth, kHeight})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewIdle)->Arg(60)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
