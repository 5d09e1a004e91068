// The kit demo commands on the real kit: the kit device and its notification thread, the
// label, mode and check boxes, the idle picture and its file.
#include "app/WriteBmp24.h"
#include "platform/com/Text.h"
#include "platform/kernel/Kernel.h"
#include "tests/app/KitDemoEnvironment.h"
#include "tests/platform/gdiplus/PictureWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

using namespace mfc::test;

namespace testapp {
namespace {

TEST_F(KitDemoCommandsTest, ChangingTheKitDeviceSwapsTheNotificationThreadAndShutdownEndsItFirst)
{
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
            SetEvent(reinterpret_cast<HANDLE>(static_cast<intptr_t>(m_spy->kitEvent.load())));
        })
        .WaitFor([&] { return Text(IDC_STATIC_APPLICATION_COUNT) == L"7 applications are using Pellix."; }, "the label")
        .Then([&] {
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
    EXPECT_EQ(secondCalls, (std::vector<std::wstring> {L"SetNotifyEvent 0", L"SelectDevice Virtual Camera 2", L"SetNotifyEvent event",
                               L"SetNotifyEvent 0", L"SelectDevice Virtual Camera", L"SetNotifyEvent event"}));
    EXPECT_EQ(m_clock.slept, 2000);
    // Shut down with the thread running: it ended before the kit's interface was let go.
    EXPECT_TRUE(m_spy->released);
    EXPECT_TRUE(m_spy->threadGoneAtRelease);
}

TEST_F(KitDemoCommandsTest, LabelModeAndCheckBoxes)
{
    struct Count {
        int made;
        std::wstring label;
    };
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
    EXPECT_EQ(Dialog().m_settings.bMirror, mirrorSetting) << "the kit's mirror is not the setting";
    EXPECT_TRUE(m_spy->released);
    EXPECT_TRUE(m_spy->threadGoneAtRelease);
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
    const Case cases[] = {{1, 58}, {2, 54 + 8 * 2}, {3, 54 + 12 * 2}};
    std::vector<uintmax_t> sizes;
    std::vector<std::wstring> shown, calls;
    Script script;
    Started(script);
    for (const Case& row : cases) {
        const std::filesystem::path picture = Root() / ("idle" + std::to_string(row.width) + ".png");
        const int height = row.width == 1 ? 1 : 2;
        std::vector<uint8_t> samples;
        for (int i = 0; i < row.width * height; ++i)
            samples.insert(samples.end(), {200, 100, static_cast<uint8_t>(i)});
        testpictures::WriteFile(picture, testpictures::Png(row.width, height, testpictures::PngKind::Rgb, samples));
        Choose(script, IDC_BUTTON_IDLE_IMAGE, picture).Then([&] {
            sizes.push_back(std::filesystem::file_size(idle));
            shown.push_back(Text(IDC_STATIC_IDLE_FILE));
        });
    }
    Choose(script, IDC_BUTTON_IDLE_IMAGE, std::nullopt).Then([&] {
        calls = m_spy->Calls();
        Click(Dialog(), IDOK);
    });
    RunDialog(script);
    EXPECT_EQ(sizes, (std::vector<uintmax_t> {58, 70, 78}));
    EXPECT_EQ(shown, (std::vector<std::wstring> {L"idle1.png", L"idle2.png", L"idle3.png"}));
    const std::wstring set = L"SetIdleImage " + platform::FromUtf8(idle.string());
    EXPECT_EQ(calls, (std::vector<std::wstring> {set, set, set, L"SetIdleImage "}));
}

// The idle file's bytes: headers, rows bottom-up and padded; a failed write leaves no file.
TEST(WriteBmp24Test, WritesHeadersAndPaddedRowsBottomUpAndNothingOnFailure)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bmp24-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "idle.bmp";
    const std::wstring path = platform::FromUtf8(file.string());
    // 3 x 2, stride 12: top row 1 2 3 ..., bottom row 11 12 13 ...
    std::vector<BYTE> rows(24, 0xEE);
    for (int i = 0; i < 9; ++i)
        rows[i] = BYTE(1 + i), rows[12 + i] = BYTE(11 + i);
    ASSERT_EQ(WriteBmp24(path.c_str(), rows.data(), 3, 2, 12), 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 78u);
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(2), 78u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(u32(34), 24u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 54, bytes.begin() + 66),
        std::vector<BYTE>(rows.begin() + 12, rows.end()));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 66, bytes.end()), std::vector<BYTE>(rows.begin(), rows.begin() + 12));

    // Refused before anything is written.
    EXPECT_EQ(WriteBmp24(path.c_str(), rows.data(), 0, 2, 12), 0);
    EXPECT_EQ(WriteBmp24(path.c_str(), rows.data(), 5, 2, 12), 0); // stride shorter than a row
    EXPECT_EQ(WriteBmp24(L"/nonexistent-folder/idle.bmp", rows.data(), 3, 2, 12), 0);

    // A write that fails half-way (the file size limit) leaves no partial file behind.
    std::filesystem::remove(file);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small {60, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = WriteBmp24(path.c_str(), rows.data(), 3, 2, 12);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace testapp
