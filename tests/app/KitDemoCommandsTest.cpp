// The kit demo commands on the real kit: the kit device and its notification thread, the
// label, mode and check boxes, the output size and the mirror told to the kit, the background
// and idle pictures and the idle file.
#include "app/WriteBmp24.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitDevices.h"
#include "tests/app/FakeKeyingFilter.h"
#include "platform/com/Text.h"
#include "platform/kernel/Kernel.h"
#include "tests/app/KitDemoEnvironment.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/WithoutWaiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mfc::test;

namespace testapp {
namespace {

TEST_F(KitDemoCommandsTest, ChangingTheKitDeviceSwapsTheNotificationThreadAndShutdownEndsItFirst)
{
    // A second kit device gives the combo box an item to switch to.
    RegisterSecondKitDevice();
    std::vector<std::wstring> listed, firstCalls, secondCalls;
    std::wstring shownAtStart, shownAfter, labelFromThread;
    bool enabled = false, runningAfterSame = false;
    HANDLE firstThread = nullptr;
    Script script;
    Started(script)
        .Then([&] {
            listed = Items(List(IDC_COMBO_KIT_CAMERA));
            enabled = List(IDC_COMBO_KIT_CAMERA).IsWindowEnabled();
            shownAtStart = Text(IDC_STATIC_KIT_CAMERA);
            // The device already selected: nothing happens, the graph runs on.
            SelectItem(Dialog(), IDC_COMBO_KIT_CAMERA, 0);
            // Running means the media control is still there and no notification thread has
            // started yet.
            runningAfterSame = static_cast<bool>(Dialog().m_dsRender.m_pMediaControl) && Dialog().m_notifyThread == nullptr;
            firstCalls = m_spy->Calls();
            SelectItem(Dialog(), IDC_COMBO_KIT_CAMERA, 1);
            shownAfter = Text(IDC_STATIC_KIT_CAMERA);
            firstThread = Dialog().m_notifyThread;
        })
        .WaitFor([&] { return m_spy->kitEvent != 0; }, "the notification thread's event")
        .Then([&] {
            // The kit tells of a change: the thread updates the label through the UI thread.
            m_spy->madeUpCount = 7;
            // kitEvent stores the event handle as an integer; it is cast back to a HANDLE and
            // signalled to play the kit announcing a change.
            SetEvent(reinterpret_cast<HANDLE>(static_cast<intptr_t>(m_spy->kitEvent.load())));
        })
        .WaitFor([&] { return Text(IDC_STATIC_APPLICATION_COUNT) == L"7 applications are using Pellix."; }, "the label")
        .Then([&] {
            // Clearing it lets the next wait see only the event that the new thread registers.
            m_spy->kitEvent = 0;
            SelectItem(Dialog(), IDC_COMBO_KIT_CAMERA, 0);
        })
        .WaitFor([&] { return m_spy->kitEvent != 0; }, "the new thread's event")
        .Then([&] {
            secondCalls = m_spy->Calls();
            EXPECT_NE(Dialog().m_notifyThread, nullptr);
            EXPECT_NE(Dialog().m_notifyThread, firstThread);
            Click(Dialog(), IDOK);
        });
    RunDialog(script);

    EXPECT_EQ(listed, (std::vector<std::wstring> {L"Virtual Camera", kSecondKitDevice}));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(shownAtStart, L"Virtual Camera");
    EXPECT_TRUE(runningAfterSame);
    EXPECT_EQ(firstCalls, std::vector<std::wstring> {});
    EXPECT_EQ(shownAfter, kSecondKitDevice);
    // Each switch clears the notify event, selects the device, then registers the new thread's
    // event; there is one triple for index 1 and one for the return to index 0.
    EXPECT_EQ(secondCalls, (std::vector<std::wstring> {L"SetNotifyEvent 0", L"SelectDevice Virtual Camera 2", L"SetNotifyEvent event",
                               L"SetNotifyEvent 0", L"SelectDevice Virtual Camera", L"SetNotifyEvent event"}));
    EXPECT_EQ(m_clock.slept, 2000);
    // Shut down with the thread running: it ended before the kit's interface was let go.
    EXPECT_TRUE(m_spy->released);
    // The thread is checked at the moment the kit interface is released, so this proves the thread
    // ended first.
    EXPECT_TRUE(m_spy->threadGoneAtRelease);
}

TEST_F(KitDemoCommandsTest, LabelModeAndCheckBoxes)
{
    struct Count {
        int made;
        std::wstring label;
    };
    // Zero, negative counts and kKitCount all give the "No application" wording; only 1 takes the
    // singular.
    const Count counts[] = {
        {0, L"No application is using Pellix."},
        {1, L"1 application is using Pellix."},
        {7, L"7 applications are using Pellix."},
        {-2, L"No application is using Pellix."},
        {RecordingControl::kKitCount, L"No application is using Pellix."}, // the real kit: none
    };
    std::vector<std::wstring> labels, calls;
    int mirrorSetting = -1;
    Script script;
    Started(script).Then([&] {
        for (const Count& count : counts) {
            m_spy->madeUpCount = count.made;
            Dialog().UpdateApplicationCount();
            labels.push_back(Text(IDC_STATIC_APPLICATION_COUNT));
        }
        for (const wchar_t* mode : {L"0", L"1", L"2", L"3", L"4", L"5"})
            List(IDC_COMBO_MODE).AddString(mode);
        SelectItem(Dialog(), IDC_COMBO_MODE, 5);
        SelectItem(Dialog(), IDC_COMBO_MODE, 1);
        mirrorSetting = Dialog().m_settings.bMirror;
        // OPTION_C is clicked twice, so it is toggled on and then off again, giving SetOptionC 1
        // and then SetOptionC 0.
        for (int id : {IDC_CHECK_KIT_MIRROR, IDC_CHECK_OPTION_B, IDC_CHECK_OPTION_C, IDC_CHECK_OPTION_C})
            Click(Dialog(), id);
        calls = m_spy->Calls();
        Click(Dialog(), IDOK);
    });
    RunDialog(script);
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(labels.at(i), counts[i].label) << counts[i].made;
    EXPECT_EQ(calls, (std::vector<std::wstring> {L"SetMode 2", L"SetMode 1", L"SetMirror 1", L"SetOptionB 1",
                         L"SetOptionC 1", L"SetOptionC 0"}));
    // The kit's mirror check box sends SetMirror 1 but leaves the saved bMirror as it was.
    EXPECT_EQ(Dialog().m_settings.bMirror, mirrorSetting) << "the kit's mirror is not the setting";
    EXPECT_TRUE(m_spy->released);
}

TEST_F(KitDemoCommandsTest, AFailingSetNotifyEventEndsTheNotificationThread)
{
    RegisterSecondKitDevice();
    DWORD exitCode = STILL_ACTIVE;
    std::vector<std::wstring> calls;
    Script script;
    Started(script)
        .Then([&] {
            // With events refused, the thread's SetNotifyEvent fails and the thread is expected to
            // end by itself.
            m_spy->refuseEvents = true;
            SelectItem(Dialog(), IDC_COMBO_KIT_CAMERA, 1);
        })
        .WaitFor([&] { return WaitForSingleObject(Dialog().m_notifyThread, 0) == WAIT_OBJECT_0; },
            "the thread's end")
        .Then([&] {
            // Read only after the wait has seen the handle signalled, so the exit code is final
            // rather than STILL_ACTIVE.
            GetExitCodeThread(Dialog().m_notifyThread, &exitCode);
            calls = m_spy->Calls();
            Click(Dialog(), IDOK);
        });
    RunDialog(script);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(calls,
        (std::vector<std::wstring> {
            L"SetNotifyEvent 0", L"SelectDevice Virtual Camera 2", L"SetNotifyEvent event failed"}));
    EXPECT_TRUE(m_spy->released);
}

// Pixels are packed three bytes each with no row padding, since CameraFrame copies exactly width ×
// height × 3 bytes.
struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;
};

// The newest frame of "Virtual Camera" after sequence `after` when it shows the camera (not the
// kit's dark idle picture); its sequence number, else 0.
uint64_t CameraFrame(kit::FrameChannelReader& reader, uint64_t after, Frame& frame)
{
    bool camera = false;
    // Judging by its use here, ReadNewest passes the newest frame after `after` to the callback
    // and returns that frame's sequence.
    const uint64_t sequence = reader.ReadNewest(after, [&](const uint8_t* bytes, uint32_t width, uint32_t height) {
        frame = {width, height, std::vector<uint8_t>(bytes, bytes + size_t(width) * height * 3)};
        // The kit's dark idle picture has no sample above 128; one bright sample is enough to
        // count the frame as camera output.
        camera = std::any_of(frame.bytes.begin(), frame.bytes.end(), [](uint8_t sample) { return sample > 128; });
    });
    return camera ? sequence : 0;
}

// The mean difference of a's samples from b's, b mirrored left to right when asked.
double Difference(const Frame& a, const Frame& b, bool mirrored)
{
    // 255 is the largest possible mean, so size mismatches and empty frames always lose the
    // comparison in the mirror test.
    if (a.width != b.width || a.height != b.height || a.bytes.empty())
        return 255;
    double sum = 0;
    for (uint32_t y = 0; y < a.height; ++y) {
        for (uint32_t x = 0; x < a.width; ++x) {
            const size_t at = (size_t(y) * a.width + x) * 3;
            // When mirrored, pixel x of a is compared with pixel width−1−x of b; at width 320, x 0
            // meets x 319.
            const size_t from = (size_t(y) * a.width + (mirrored ? a.width - 1 - x : x)) * 3;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.bytes[at + c] - b.bytes[from + c]);
        }
    }
    // The sum is divided by the sample count (width × height × 3), giving a mean per sample in the
    // range 0–255.
    return sum / a.bytes.size();
}

// The saved mirror reaches the kit and the check box at start-up; the check box reaches the kit
// and the webcam's file; every output size goes to the kit as bottom-up RGB24 at 25 frames.
TEST_F(KitDemoCommandsTest, MirrorAndOutputSizeReachTheKit)
{
    // Format index 1 in the output combo is expected to be the camera's second format, 160 × 120.
    InstallCamera("wide.txt", "name Wide Camera\nformat YUY2 320 240 30\nformat YUY2 160 120 30\n");
    // The camera's scene is symmetric; the background keyed in is not.
    WriteSettings(L"WebcamDefaultSettings", L"Wide Camera", L"", [](CSettings& settings) {
        settings.bMirror = 1;
        settings.bUseGreenScreenEffect = 1;
        settings.iRemoveGreen = 40;
        settings.iRestoreWhite = 50;
        settings.iBackgroundZoom = settings.iBackgroundUpDown = settings.iBackgroundRightLeft = 100;
    });
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    Frame atStart, unmirrored;
    uint64_t clicked = 0;
    int checkedAtStart = -1;
    std::vector<std::optional<std::string>> saved;
    std::vector<std::wstring> calls;
    Script script;
    Started(script)
        .Then([&] { checkedAtStart = Dialog().m_checkMirror.GetCheck(); })
        .WaitFor([&] { return CameraFrame(reader, 0, atStart) != 0; }, "a camera frame")
        .Then([&] {
            Click(Dialog(), IDC_CHECK_MIRROR);
            saved.push_back(SettingsValue(L"Wide Camera", "bMirror"));
            // The empty callback only fetches the newest sequence, which marks the moment of the
            // click.
            clicked = reader.ReadNewest(0, [](const uint8_t*, uint32_t, uint32_t) { });
        })
        // A frame that may have been composed before the click has gone by.
        .WaitFor([&] { return CameraFrame(reader, clicked + 1, unmirrored) != 0; }, "a frame after the click")
        .Then([&] {
            Click(Dialog(), IDC_CHECK_MIRROR);
            saved.push_back(SettingsValue(L"Wide Camera", "bMirror"));
            SelectItem(Dialog(), IDC_COMBO_OUTPUT_FORMAT, 1);
            Click(Dialog(), IDC_BUTTON_APPLY_OUTPUT_SIZE);
            calls = m_spy->Calls();
            Click(Dialog(), IDOK);
        });
    RunDialog(script);

    EXPECT_EQ(checkedAtStart, BST_CHECKED);
    // The start-up size reached the kit, and the picture was mirrored until the click.
    EXPECT_EQ(atStart.width, 320u);
    EXPECT_EQ(atStart.height, 240u);
    // atStart was mirrored and the later frame is not, so the frames match far better once one is
    // flipped; the factor of 10 gives a margin against noise.
    EXPECT_GT(Difference(atStart, unmirrored, false), 10 * Difference(atStart, unmirrored, true));
    // The settings file holds "0" after the first click and "1" after the second.
    EXPECT_EQ(saved, (std::vector<std::optional<std::string>> {"0", "1"}));
    EXPECT_EQ(Dialog().m_settings.bMirror, 1);
    // Each mirror click reaches the kit, and after them the kit gets the same 160 × 120 output
    // format twice.
    EXPECT_EQ(calls, (std::vector<std::wstring> {L"SetMirror 0", L"SetMirror 1", L"SetOutputFormat 160 120 25 0 1",
                         L"SetOutputFormat 160 120 25 0 1"}));
}

// The background picture is stored and saved for the next graph build; nothing reaches the
// running keying filter, and cancelling changes nothing.
TEST_F(KitDemoCommandsTest, BackgroundPictureIsSavedForTheNextBuild)
{
    // The name has a space in it, so the shown file name and the stored path must keep it whole.
    const std::filesystem::path picture = Root() / "Holiday Beach.jpg";
    std::filesystem::copy_file(TW_DEFAULT_BACKGROUND, picture);
    const std::wstring path = platform::FromUtf8(picture.string());
    const std::wstring savedPath = platform::FromUtf8(DefaultBackground().string());
    WriteSettings(L"WebcamDefaultSettings", L"Studio Camera", L"",
        [&](CSettings& settings) { settings.sBackgroundFilePath = savedPath; });
    const ComPtr<FakeKeyingFilter> recording = FakeKeyingFilter::Create();
    ComPtr<IBaseFilter> realKeying;
    std::vector<std::wstring> shown;
    std::vector<std::wstring> pathsSet;
    std::vector<BYTE> changeFlags;
    std::vector<std::string> keyingCalls;
    Script script;
    Started(script).Then([&] {
        realKeying = Dialog().m_dsRender.m_pKeyingFilter;
        // A recording filter stands in for the keying filter while pictures are picked; the real
        // one is put back before OK so shutdown works on it.
        Dialog().m_dsRender.m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(recording.Get());
        // Cleared so that any change flag raised by a pick would show up in changeFlags.
        Dialog().m_settings.bBackgroundChanged = 0;
        Dialog().m_settings.bMessageChanged = 0;
    });
    const auto note = [&] {
        shown.push_back(Text(IDC_STATIC_BACKGROUND_FILE));
        pathsSet.push_back(Dialog().m_settings.sBackgroundFilePath);
        // A fresh record loaded from disk shows what was saved, as opposed to what is held in
        // memory.
        CSettings file;
        file.sSettingsName = L"Studio Camera";
        file.Load();
        pathsSet.push_back(file.sBackgroundFilePath);
        changeFlags.push_back(Dialog().m_settings.bBackgroundChanged | Dialog().m_settings.bMessageChanged);
    };
    // A cancelled choice (nullopt) must leave the label, the held path and the saved path as they
    // were.
    Choose(script, IDC_BUTTON_PICK_IMAGE, std::nullopt).Then(note);
    Choose(script, IDC_BUTTON_PICK_IMAGE, picture).Then(note).Then([&] {
        keyingCalls = recording->m_calls;
        Dialog().m_dsRender.m_pKeyingFilter = realKeying;
        Click(Dialog(), IDOK);
    });
    RunDialog(script);

    EXPECT_EQ(shown, (std::vector<std::wstring> {L"defaultBackground.jpg", L"Holiday Beach.jpg"}));
    // Each note adds two entries, the path held in memory and then the saved one: first both
    // unchanged, then both the new picture.
    EXPECT_EQ(pathsSet, (std::vector<std::wstring> {savedPath, savedPath, path, path}));
    EXPECT_EQ(changeFlags, (std::vector<BYTE> {0, 0}));
    EXPECT_EQ(keyingCalls, std::vector<std::string> {});
}

TEST_F(KitDemoCommandsTest, IdlePictureFilesAndCancelling)
{
    const std::filesystem::path data = Home() / ".local/share";
    std::filesystem::create_directories(data);
    const std::filesystem::path idle = data / "Quillon/PellixSDK/pellix_idle.bmp";
    struct Case {
        int width;
        uintmax_t size;
    };
    // Expected file sizes are the 54 header bytes plus rows padded to 4 bytes: width 1 gives 3→4
    // bytes × 1 row = 58; width 2 gives 6→8 bytes × 2 rows = 70; width 3 gives 9→12 bytes × 2 rows
    // = 78.
    const Case cases[] = {{1, 58}, {2, 54 + 8 * 2}, {3, 54 + 12 * 2}};
    std::vector<uintmax_t> sizes;
    std::vector<std::wstring> shown, calls;
    std::vector<std::vector<uint8_t>> pixels, expectedPixels;
    Script script;
    Started(script);
    for (const Case& row : cases) {
        const std::filesystem::path picture = Root() / ("idle" + std::to_string(row.width) + ".png");
        const int height = row.width == 1 ? 1 : 2;
        // Pixel i (rows top first) is red 200, green 100, blue i.
        std::vector<uint8_t> samples;
        for (int i = 0; i < row.width * height; ++i)
            samples.insert(samples.end(), {200, 100, static_cast<uint8_t>(i)});
        testpictures::WriteFile(picture, testpictures::Png(row.width, height, testpictures::PngKind::Rgb, samples));
        // The file's rows bottom-up, blue, green, red; the padding is left out.
        std::vector<uint8_t> expected;
        // The loop starts at the last row because the file stores rows bottom-up, each pixel
        // written blue, green, red.
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < row.width; ++x)
                expected.insert(expected.end(), {static_cast<uint8_t>(y * row.width + x), 100, 200});
        }
        expectedPixels.push_back(expected);
        // height is a local of this loop pass and the lambda runs later, during RunDialog, so it
        // is captured by value.
        Choose(script, IDC_BUTTON_IDLE_IMAGE, picture).Then([&, width = row.width, height] {
            sizes.push_back(std::filesystem::file_size(idle));
            shown.push_back(Text(IDC_STATIC_IDLE_FILE));
            std::ifstream in(idle, std::ios::binary);
            const std::vector<uint8_t> bytes(
                (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Row bytes are rounded up to a multiple of 4: width 2 gives 6 + 3 = 9, masked down to
            // 8; width 3 gives 12.
            const size_t rowSize = (size_t(width) * 3 + 3) & ~size_t {3};
            std::vector<uint8_t> read;
            // The size check stops at a short file instead of reading past its end.
            for (int y = 0; y < height && bytes.size() >= 54 + rowSize * (y + 1); ++y)
                read.insert(read.end(), bytes.begin() + 54 + rowSize * y,
                    bytes.begin() + 54 + rowSize * y + width * 3);
            pixels.push_back(read);
        });
    }
    // Cancelling sends SetIdleImage with an empty path, which is the fourth expected call.
    Choose(script, IDC_BUTTON_IDLE_IMAGE, std::nullopt).Then([&] {
        calls = m_spy->Calls();
        Click(Dialog(), IDOK);
    });
    RunDialog(script);
    EXPECT_EQ(sizes, (std::vector<uintmax_t> {58, 70, 78}));
    EXPECT_EQ(pixels, expectedPixels);
    EXPECT_EQ(shown, (std::vector<std::wstring> {L"idle1.png", L"idle2.png", L"idle3.png"}));
    const std::wstring set = L"SetIdleImage " + platform::FromUtf8(idle.string());
    EXPECT_EQ(calls, (std::vector<std::wstring> {set, set, set, L"SetIdleImage "}));
}

// The idle file's bytes: headers, rows bottom-up and padded; a failed write leaves no file.
TEST(WriteBmp24Test, WritesHeadersAndPaddedRowsBottomUpAndNothingOnFailure)
{
    // The process id keeps concurrent runs from sharing a folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bmp24-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "idle.bmp";
    const std::wstring path = platform::FromUtf8(file.string());
    // 3 x 2, stride 12: top row 1 2 3 ..., bottom row 11 12 13 ...
    std::vector<BYTE> rows(24, 0xEE);
    // Only the 9 pixel bytes of each row are set; bytes 9–11 and 21–23 keep 0xEE as stride
    // padding.
    for (int i = 0; i < 9; ++i)
        rows[i] = BYTE(1 + i), rows[12 + i] = BYTE(11 + i);
    // 1 means the file was written.
    ASSERT_EQ(WriteBmp24(path.c_str(), rows.data(), 3, 2, 12), 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 header bytes plus 2 rows of 12 bytes.
    ASSERT_EQ(bytes.size(), 78u);
    // BMP header fields are little-endian 32-bit values.
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // File size at offset 2, pixel data offset at 10, info header size at 14, width and height at
    // 18 and 22, bit count at 28, image size at 34 (2 rows × 12).
    EXPECT_EQ(u32(2), 78u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(u32(34), 24u);
    // The file's first row is the source's bottom row, with the source's own padding bytes
    // included.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 54, bytes.begin() + 66),
        std::vector<BYTE>(rows.begin() + 12, rows.end()));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 66, bytes.end()), std::vector<BYTE>(rows.begin(), rows.begin() + 12));

    // Refused before anything is written.
    EXPECT_EQ(WriteBmp24(path.c_str(), rows.data(), 0, 2, 12), 0);
    // Width 5 needs 15 bytes per row, more than the stride of 12.
    EXPECT_EQ(WriteBmp24(path.c_str(), rows.data(), 5, 2, 12), 0); // stride shorter than a row
    EXPECT_EQ(WriteBmp24(L"/nonexistent-folder/idle.bmp", rows.data(), 3, 2, 12), 0);

    // Only a regular file is written: a FIFO in its place is neither waited for nor written,
    // with or without a reader at its other end.
    const std::filesystem::path fifo = folder / "fifo.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring fifoPath = platform::FromUtf8(fifo.string());
    const auto writeFifo = [&] { return WriteBmp24(fifoPath.c_str(), rows.data(), 3, 2, 12); };
    EXPECT_EQ(testsupport::WithoutWaiting(fifo, writeFifo), 0);
    // A non-blocking reader is opened so the second attempt faces a FIFO that has something at its
    // other end.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(testsupport::WithoutWaiting(fifo, writeFifo), 0);
    char byte = 0;
    // With no writer attached and no data, read returns 0, showing nothing was written.
    EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing written into it";
    close(reader);

    // A write that fails half-way (the file size limit) leaves no partial file behind.
    std::filesystem::remove(file);
    // SIGXFSZ is ignored, so going over the size limit makes the write fail instead of killing the
    // test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // 60 bytes lets the 54-byte headers through but not the 78-byte file, so the write fails
    // part-way.
    const rlimit small {60, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = WriteBmp24(path.c_str(), rows.data(), 3, 2, 12);
    // The limit and the signal handler are restored before any assertion, so later writes in the
    // process are unaffected.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Removes the folder along with the FIFO left in it.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace testapp
