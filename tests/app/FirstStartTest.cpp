// A new user's first minutes with the demo camera: installed as ./run.sh installs it (the
// install step against this build, in a fresh home), the program's first start, "Set
// Defaults", and the camera's full rate at 1280 x 720, each judged on the frames "Virtual
// Camera" publishes.
#include "app/CSettings.h"
#include "app/res/Dialog130.h"
#include "app/res/Resource.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "platform/capture/TestCameraRegistration.h"
#include "tests/app/MainDialogEnvironment.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace testapp {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What a published frame shows, on the scale of 0 to 255.
struct PictureStats {
    double luminance = 0; // mean
    double saturation = 0; // mean HSV saturation, 0 to 1
    // Pixels of the green screen's colour where the demo camera sees only the screen (left and
    // right of the person's head), and the spread of luminance there.
    size_t screenPixels = 0;
    double screenSpread = 0;
};

bool ScreenColoured(uint8_t blue, uint8_t green, uint8_t red)
{
    return green > red + 40 && green > blue + 40;
}

// frame: bottom-up RGB24 (blue, green, red), as the channel holds it.
PictureStats Examine(const uint8_t* frame, uint32_t width, uint32_t height)
{
    PictureStats stats;
    double screenSum = 0, screenSquares = 0;
    size_t screenCount = 0;
    for (uint32_t row = 0; row < height; ++row) {
        const double v = (height - 1 - row + 0.5) / height; // 0 at the picture's top
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = frame + (size_t(row) * width + x) * 3;
            const double luminance = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
            const uint8_t brightest = std::max({p[0], p[1], p[2]});
            const uint8_t darkest = std::min({p[0], p[1], p[2]});
            stats.luminance += luminance;
            stats.saturation += brightest > 0 ? double(brightest - darkest) / brightest : 0.0;
            const double u = (x + 0.5) / width;
            if (v > 0.02 && v < 0.3 && (u < 0.25 || u > 0.75)) {
                stats.screenPixels += ScreenColoured(p[0], p[1], p[2]) ? 1 : 0;
                screenSum += luminance;
                screenSquares += luminance * luminance;
                ++screenCount;
            }
        }
    }
    const double pixels = double(width) * height;
    stats.luminance /= pixels;
    stats.saturation /= pixels;
    const double mean = screenSum / double(screenCount);
    stats.screenSpread = std::sqrt(std::max(0.0, screenSquares / double(screenCount) - mean * mean));
    return stats;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool OneColour(const uint8_t* frame, uint32_t width, uint32_t height)
{
    const size_t bytes = size_t(width) * height * 3;
    for (size_t i = 3; i < bytes; ++i)
        if (frame[i] != frame[i % 3])
            return false;
    return true;
}
#endif

void WritePng(const uint8_t* frame, uint32_t width, uint32_t height, const std::string& name)
{
    QImage image(int(width), int(height), QImage::Format_RGB888);
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* from = frame + size_t(height - 1 - row) * width * 3;
        uint8_t* to = image.scanLine(int(row));
        for (uint32_t x = 0; x < width; ++x) {
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    std::filesystem::create_directories(TW_PICTURE_FOLDER);
    EXPECT_TRUE(image.save(QString::fromStdString(std::string(TW_PICTURE_FOLDER) + "/" + name + ".png")));
}

// How a user's first look judges the demo camera's keyed picture: well exposed, in colour, and
// the green screen keyed away, the background picture in its place. A picture taken at a
// chosen exposure is judged on its keying alone.
void JudgeDemoPicture(const uint8_t* frame, uint32_t width, uint32_t height, bool exposureChosen)
{
    const PictureStats stats = Examine(frame, width, height);
    if (!exposureChosen) {
        EXPECT_GE(stats.luminance, 80);
        EXPECT_LE(stats.luminance, 180);
        EXPECT_GT(stats.saturation, 0.05);
    }
    EXPECT_EQ(stats.screenPixels, 0u) << "green screen left";
    EXPECT_GT(stats.screenSpread, 5) << "no background picture where the screen was";
}

// The camera frames "Virtual Camera" publishes, read through the kit's reader.
class PublishedFrames {
public:
    PublishedFrames()
        : m_reader(kit::DeviceChannelName(kVirtualCameraName))
    {
    }

    // Judges each frame newer than the last one seen; true once `count` have been judged since
    // the last Restart. The last of them is kept as a picture named after `when`.
    using Judgement = std::function<void(const uint8_t* frame, uint32_t width, uint32_t height)>;
    bool Judge(size_t count, const std::string& when, const Judgement& judge)
    {
        m_after = std::max(
            m_after, m_reader.ReadNewest(m_after, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
                // Slowed down this much, the camera can miss the kit's deadline, and the kit fills
                // in its idle picture, one colour throughout.
                if (OneColour(frame, w, h))
                    return;
#endif
                SCOPED_TRACE(when + ", frame " + std::to_string(m_judged));
                judge(frame, w, h);
                if (++m_judged == count)
                    WritePng(frame, w, h, "first_start_" + when);
            }));
        return m_judged >= count;
    }
    bool JudgeDemo(size_t count, const std::string& when, bool exposureChosen = false)
    {
        return Judge(count, when, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            JudgeDemoPicture(frame, w, h, exposureChosen);
        });
    }
    void Restart() { m_judged = 0; }

    // Published frames of width w counted over a span, per second.
    double FramesPerSecond(uint32_t width, std::chrono::seconds span)
    {
        uint64_t first = 0, last = 0;
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            const uint64_t sequence = m_reader.ReadNewest(
                m_after, [&](const uint8_t*, uint32_t w, uint32_t) { EXPECT_EQ(w, width); });
            if (sequence != 0) {
                first = first ? first : sequence;
                last = sequence;
                m_after = sequence;
            }
            std::this_thread::sleep_for(2ms);
        }
        return double(last - first) / double(span.count());
    }

private:
    kit::FrameChannelReader m_reader;
    uint64_t m_after = 0;
    size_t m_judged = 0;
};

constexpr size_t kFramesJudged = 10;

bool WebcamAttached()
{
    std::error_code ignored;
    for (const auto& node : std::filesystem::directory_iterator("/sys/class/video4linux", ignored)) {
        std::string name;
        std::getline(std::ifstream(node.path() / "name"), name);
        if (!name.empty() && name != "Virtual Camera")
            return true;
    }
    return false;
}

// Runs a program with this process's environment, with the variables of `overrides`
// ("NAME=value") in place of those of the same names.
pid_t Spawn(std::vector<std::string> arguments, const std::vector<std::string>& overrides = {})
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = overrides;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        const bool overridden = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            return text.substr(0, text.find('=') + 1) == o.substr(0, o.find('=') + 1);
        });
        if (!overridden)
            variables.emplace_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// The install step against this build. Its registration tool loads and unloads every server,
// and the sanitizers cannot read the stacks of what a library keeps for the life of the
// process, nor apply their suppressions to it, once the library is gone: the step runs
// without the leak check and the suppressions, which are for the tests' own processes.
pid_t RunInstallStep(const std::filesystem::path& script)
{
    return Spawn({"/bin/bash", script.string(), TW_BUILD_DIR},
        {"ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=", "TSAN_OPTIONS="});
}

// The program as ./run.sh leaves it: the install step of a copy of the scripts and assets
// (the demo camera writes its log beside its description) against this build.
class FirstStartTest : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        if (WebcamAttached())
            GTEST_SKIP() << "a webcam is attached: the install step leaves the demo camera out";
        const auto copy = Root() / "checkout";
        std::filesystem::create_directories(copy / "scripts");
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "scripts/install-user.sh",
            copy / "scripts/install-user.sh");
        std::filesystem::copy(std::filesystem::path(TW_SOURCE_DIR) / "assets", copy / "assets",
            std::filesystem::copy_options::recursive);
        const pid_t install = RunInstallStep(copy / "scripts/install-user.sh");
        ASSERT_GT(install, 0);
        int status = 0;
        waitpid(install, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    void TearDown() override
    {
        if (m_program > 0) {
            kill(m_program, SIGTERM);
            waitpid(m_program, nullptr, 0);
        }
        IsolatedEnvironment::TearDown();
    }

    void StartProgram()
    {
        m_program = Spawn({TW_PROGRAM});
        ASSERT_GT(m_program, 0);
        m_started = Clock::now();
    }

    pid_t m_program = -1;
    Clock::time_point m_started;
};

TEST_F(FirstStartTest, TheFirstStartPublishesAWellExposedKeyedPicture)
{
    // The installed file is the whole of the first start's settings.
    std::ifstream installed(
        Home() / "Documents/Tarnwick/TarnwickXML/WebcamDefaultSettings.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 33);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 33);

    PublishedFrames frames;
    StartProgram();
    std::this_thread::sleep_until(m_started + 3s);
    const auto end = Clock::now() + 20s;
    while (!frames.JudgeDemo(kFramesJudged, "program") && Clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(frames.JudgeDemo(kFramesJudged, "program")) << "too few frames published";
}

TEST_F(FirstStartTest, TheInstallStepLeavesAUsersSettingsAlone)
{
    const auto file = Home() / "Documents/Tarnwick/TarnwickXML/WebcamDefaultSettings.txt";
    std::ofstream(file) << "iGain 77;\r\n";
    const pid_t again = RunInstallStep(Root() / "checkout/scripts/install-user.sh");
    int status = 0;
    waitpid(again, &status, 0);
    std::string line;
    std::getline(std::ifstream(file), line);
    EXPECT_EQ(line, "iGain 77;\r");
}

TEST_F(FirstStartTest, TheDemoCameraRunsAtItsFullRateAt1280x720)
{
    CSettings settings;
    settings.sSettingsName = CSettings::kDefaultSettingsName;
    ASSERT_TRUE(settings.Load());
    settings.sWebcamName = L"Tarnwick Demo Camera";
    settings.sWebcamResolution = L"  1280W,  720H";
    settings.Save();
    PublishedFrames frames;
    StartProgram();
    std::this_thread::sleep_until(m_started + 3s);
    const double rate = frames.FramesPerSecond(1280, 3s);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // 30 a second; the capture format at 10 a second would fail this by far.
    EXPECT_GE(rate, 20);
#else
    // The sanitizers slow the keying too much for a rate; frames must still come.
    EXPECT_GT(rate, 0);
#endif
}

// The running program's main dialog in this process, from the installed settings file.
class InstalledSettingsTest : public MainDialogEnvironment {
protected:
    void Install(const char* camera)
    {
        const std::filesystem::path assets = std::filesystem::path(TW_SOURCE_DIR) / "assets";
        std::filesystem::copy_file(
            assets / "WebcamDefaultSettings.txt", SettingsFolder() / "WebcamDefaultSettings.txt");
        std::filesystem::copy_file(assets / "testcamera" / camera, Root() / camera);
        std::string error;
        ASSERT_EQ(platform::InstallTestCamera(Root() / camera, error), S_OK) << error;
    }
};

TEST_F(InstalledSettingsTest, SetDefaultsKeepsTheDemoCamerasPictureWellExposedAndKeyed)
{
    Install("demo-camera.txt");
    PublishedFrames frames;
    Clock::time_point mark;
    mfc::test::Script script;
    script.WaitFor([] { return mfc::test::ActiveDialog() != nullptr; }, "dialog 102")
        .Then([&] { mfc::test::Click(*mfc::test::ActiveDialog(), IDC_BUTTON_WEBCAM_SETTINGS); })
        .Then([&] {
            ASSERT_EQ(mfc::test::ActiveDialog()->Template()->id, 130u);
            mfc::test::Click(*mfc::test::ActiveDialog(), IDC_BUTTON_SET_DEFAULTS);
            mark = Clock::now();
        })
        .WaitFor([&] { return Clock::now() > mark + 2s && frames.JudgeDemo(kFramesJudged, "set_defaults"); },
            "frames after Set Defaults", 20000)
        // The green stays keyable at any exposure the slider gives.
        .Then([&] { mfc::test::Click(*mfc::test::ActiveDialog(), IDC_CHECK_AUTO_EXPOSURE); });
    for (int exposure : {0, 50, 100}) {
        const std::string when = "exposure_" + std::to_string(exposure);
        script
            .Then([&, exposure] {
                ASSERT_TRUE(
                    mfc::test::DragSlider(*mfc::test::ActiveDialog(), IDC_SLIDER_EXPOSURE, {exposure}));
                frames.Restart();
                mark = Clock::now();
            })
            .WaitFor([&, when] { return Clock::now() > mark + 1s && frames.JudgeDemo(5, when, true); }, when,
                20000);
    }
    script.Then([&] { mfc::test::Click(*mfc::test::ActiveDialog(), IDOK); }).Then([&] {
        mfc::test::Click(*mfc::test::ActiveDialog(), IDOK);
    });
    RunDialog(script);
}

TEST_F(InstalledSettingsTest, TheWhitePaperCameraKeepsItsPaper)
{
    Install("white-paper-camera.txt");
    PublishedFrames frames;
    // The paper (all but the desk at the edges) is near grey; the background picture over it
    // (its sky) is not.
    const auto paperKept = [](const uint8_t* frame, uint32_t width, uint32_t height) {
        size_t coloured = 0;
        for (uint32_t y = height / 10; y < height * 9 / 10; ++y) {
            for (uint32_t x = width / 10; x < width * 9 / 10; ++x) {
                const uint8_t* p = frame + (size_t(y) * width + x) * 3;
                const int brightest = std::max({p[0], p[1], p[2]});
                const int darkest = std::min({p[0], p[1], p[2]});
                coloured += brightest - darkest > brightest / 5 ? 1 : 0;
            }
        }
        EXPECT_EQ(coloured, 0u) << "paper keyed away";
    };
    Clock::time_point start;
    mfc::test::Script script;
    script.WaitFor([] { return mfc::test::ActiveDialog() != nullptr; }, "dialog 102")
        .Then([&] { start = Clock::now(); })
        .WaitFor(
            [&] {
                return Clock::now() > start + 2s && frames.Judge(kFramesJudged, "white_paper", paperKept);
            },
            "white paper frames", 20000)
        .Then([&] { mfc::test::Click(*mfc::test::ActiveDialog(), IDOK); });
    RunDialog(script);
}

} // namespace
} // namespace testapp
