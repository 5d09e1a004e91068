// The program as a user meets it: TarnwickWebcam started (offscreen) with the demo camera and
// the kit registered, measured from the start of the process to the first frame another
// program can read from "Virtual Camera" (target: under 2 seconds), and the program's CPU use
// while the virtual camera runs at 1280 x 720 with nothing else to do, beside a frame copy of
// that size. The keying filter's own cost per frame is filter_pipeline_bench's ProcessFrame.
// The demo camera's own cost shows beside a camera that only replays a recording.
#include "app/CSettings.h"
#include "bench/FrameCopy.h"
#include "bench/app/RecordedCamera.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/com/ServerRegistration.h"
#include "platform/com/Text.h"
#include "tests/support/IsolatedEnvironment.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A fresh home and state directory (and so fresh channel names) with everything installed; the
// program starts with the demo camera, or the replaying camera, at that size.
bool Install(const wchar_t* resolution = L"  1280W,  720H", bool recorded = false)
{
    const auto root = testsupport::MakeTemporaryDirectory();
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("TARNWICK_STATE_DIR", (root / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* server : {TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
             TW_VMR_SERVER, TW_KEYING_SERVER, TW_KIT_SERVER}) {
        if (platform::RegisterServerLibrary(server, false) != S_OK)
            return false;
    }
    // A copy: the camera writes its log beside its description.
    std::filesystem::copy_file(TW_DEMO_CAMERA, root / "demo-camera.txt");
    std::string error;
    if (platform::InstallTestCamera(root / "demo-camera.txt", error) != S_OK)
        return false;
    if (recorded) {
        if (platform::RegisterServerLibrary(TW_RECORDED_CAMERA_SERVER, false) != S_OK
            || FAILED(platform::InstallCaptureDevice(CLSID_RecordedCamera, kRecordedCameraName,
                platform::FromUtf8((root / "demo-camera.txt").string()))))
            return false;
    }
    const auto documents = root / "home/Documents/Tarnwick";
    std::filesystem::create_directories(documents / "TarnwickXML");
    std::filesystem::create_directories(documents / "StartupFilesWebcam");
    std::filesystem::copy_file(TW_DEFAULT_BACKGROUND, documents / "StartupFilesWebcam/defaultBackground.jpg");
    // The settings an installation starts with.
    std::filesystem::copy_file(TW_DEFAULT_SETTINGS, documents / "TarnwickXML/WebcamDefaultSettings.txt");
    CSettings settings;
    settings.sSettingsName = CSettings::kDefaultSettingsName;
    settings.Load();
    settings.sWebcamName = recorded ? kRecordedCameraName : L"Tarnwick Demo Camera";
    settings.sWebcamResolution = resolution;
    settings.Save();
    return true;
}

class Program {
public:
    Program()
    {
        char* argv[] = {const_cast<char*>(TW_PROGRAM), nullptr};
        if (posix_spawn(&m_pid, TW_PROGRAM, nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_pid > 0; }
    // User and system CPU time so far, in seconds.
    double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string field;
        // utime and stime are fields 14 and 15; the name (field 2) holds no blank here.
        for (int i = 1; i < 14 && stat >> field; ++i) { }
        long utime = 0, stime = 0;
        stat >> utime >> stime;
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t m_pid = -1;
};

// Waits for a camera frame of that width newer than after, past the kit's plain idle
// picture; its sequence, or 0 after the timeout.
uint64_t WaitForCameraFrame(kit::FrameChannelReader& reader, uint64_t after, uint32_t width, std::chrono::seconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        // The reader joins the channel once the program's kit has made it.
        bool camera = false;
        const uint64_t sequence = reader.ReadNewest(after, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            // The idle picture is one colour throughout.
            const size_t last = (size_t(w) * h - 1) * 3;
            camera = w == width && std::memcmp(frame, frame + last / 2 / 3 * 3, 3) != 0;
        });
        if (sequence != 0) {
            if (camera)
                return sequence;
            after = sequence;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

uint64_t NewestSequence(kit::FrameChannelReader& reader)
{
    return reader.ReadNewest(0, [](const uint8_t*, uint32_t, uint32_t) { });
}

// Each start in a state directory of its own, so no frame of an earlier start is seen.
void BM_StartUpToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        if (!Install()) {
            state.SkipWithError("installation failed");
            return;
        }
        kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
        const auto start = Clock::now();
        Program program;
        if (!program.Started() || WaitForCameraFrame(reader, 0, 1280, std::chrono::seconds(20)) == 0) {
            state.SkipWithError("no 1280-pixel frame from \"Virtual Camera\"");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleWhileStreaming1280x720(benchmark::State& state)
{
    if (!Install()) {
        state.SkipWithError("installation failed");
        return;
    }
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    Program program;
    const uint64_t first = WaitForCameraFrame(reader, 0, 1280, std::chrono::seconds(20));
    if (first == 0) {
        state.SkipWithError("no frame from \"Virtual Camera\"");
        return;
    }
    // Past the start-up's own work.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu = 0;
    double wall = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        const uint64_t from = NewestSequence(reader);
        const double cpuBefore = program.CpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu += program.CpuSeconds() - cpuBefore;
        wall += seconds;
        frames += NewestSequence(reader) - from;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["frames_per_second"] = double(frames) / wall;
    state.counters["cpu_ms_per_frame"] = frames > 0 ? 1000.0 * cpu / double(frames) : 0.0;
}
BENCHMARK(BM_IdleWhileStreaming1280x720)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The program's CPU per frame at 1920 x 1080 MJPG, fed by the demo camera and by a camera
// that only replays a recorded frame (the same formats and scene): what the demo camera adds.
struct CpuPerFrame {
    double milliseconds = 0;
    double framesPerSecond = 0;
};

std::optional<CpuPerFrame> MeasureAt1080p(bool recorded)
{
    if (!Install(L"  1920W,  1080H", recorded))
        return std::nullopt;
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    Program program;
    if (WaitForCameraFrame(reader, 0, 1920, std::chrono::seconds(20)) == 0)
        return std::nullopt;
    // Past the start-up's own work.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint64_t from = NewestSequence(reader);
    const double cpuBefore = program.CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = program.CpuSeconds() - cpuBefore;
    const uint64_t frames = NewestSequence(reader) - from;
    if (frames == 0)
        return std::nullopt;
    return CpuPerFrame {1000.0 * cpu / double(frames), double(frames) / seconds};
}

void BM_DemoCameraBesideARecordingAt1080pMjpg(benchmark::State& state)
{
    for (auto _ : state) {
        const auto demo = MeasureAt1080p(false);
        const auto recorded = MeasureAt1080p(true);
        if (!demo || !recorded) {
            state.SkipWithError("no 1920-pixel frames from \"Virtual Camera\"");
            return;
        }
        state.counters["demo_cpu_ms_per_frame"] = demo->milliseconds;
        state.counters["recorded_cpu_ms_per_frame"] = recorded->milliseconds;
        state.counters["demo_frames_per_second"] = demo->framesPerSecond;
        state.counters["recorded_frames_per_second"] = recorded->framesPerSecond;
        // Target: at most 1.5.
        state.counters["ratio"] = demo->milliseconds / recorded->milliseconds;
    }
}
BENCHMARK(BM_DemoCameraBesideARecordingAt1080pMjpg)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_FrameCopy)->Args({1280, 720})->Unit(benchmark::kMicrosecond);

} // namespace
