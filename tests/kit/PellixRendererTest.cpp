// The renderer's control interface: every operation's bad input, the idle picture, the
// snapshot file, keeping the last frame, and what readers of the channel see.
#include "kit/BmpFile.h"
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "kit/PellixRenderer.h"
#include "kit/Rgb24ToYuyv.h"
#include "platform/kernel/Kernel.h"
#include "tests/kit/FakeLoopback.h"
#include "tests/kit/ReadChannel.h"
#include "tests/support/ServerEnvironment.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace kit;

class PellixRendererTest : public testsupport::ServerEnvironment {
protected:
    PellixRendererTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_KIT_SERVER})
    {
    }
    void SetUp() override
    {
        ServerEnvironment::SetUp();
        HRESULT hr = S_OK;
        // No loopback node here.
        auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<LoopbackDevice>(); };
        // hr is filled in by the constructor. NonDelegatingAddRef here is balanced by
        // NonDelegatingRelease in TearDown.
        m_renderer = new PellixRenderer(nullptr, &hr, KitTiming {}, none);
        m_renderer->NonDelegatingAddRef();
        ASSERT_EQ(hr, S_OK);
    }
    void TearDown() override
    {
        m_renderer->NonDelegatingRelease();
        ServerEnvironment::TearDown();
    }

    Picture Snapshot()
    {
        // The same path every time, so each snapshot overwrites the last.
        const std::filesystem::path path = Root() / "snapshot.bmp";
        Picture picture;
        EXPECT_EQ(m_renderer->SaveSnapshot(path.wstring().c_str()), S_OK);
        EXPECT_EQ(ReadBmp24(path, picture), S_OK);
        return picture;
    }

    // What a reader of the device's channel gets now.
    Picture Read() { return kittest::ReadChannel(kVirtualCameraName); }

    // The idle picture goes through a BMP file because SetIdleImage takes a path.
    std::filesystem::path WriteIdle(const Picture& picture)
    {
        const std::filesystem::path path = Root() / "idle.bmp";
        EXPECT_EQ(WriteBmp24(path, picture), S_OK);
        return path;
    }

    PellixRenderer* m_renderer = nullptr;
};

Picture Plain(int width, int height, uint8_t value)
{
    Picture p;
    p.Resize(width, height);
    std::fill(p.pixels.begin(), p.pixels.end(), value);
    return p;
}

TEST_F(PellixRendererTest, BadInputIsRefusedAndChangesNothing)
{
    // Arguments as the cases use them: width, height, frames per second, format 0, and 1 for
    // bottom-up rows.
    ASSERT_EQ(m_renderer->SetOutputFormat(8, 4, 25, 0, 1), S_OK);
    ASSERT_EQ(m_renderer->SetIdleImage(WriteIdle(Plain(2, 2, 90)).wstring().c_str()), S_OK);
    // Kept to show that none of the refused calls below changes what is shown.
    const Picture before = Snapshot();
    std::filesystem::create_directories(Root() / "folder.bmp");
    std::ofstream(Root() / "text.bmp") << "not a picture";
    const std::wstring folder = (Root() / "folder.bmp").wstring();
    const std::wstring text = (Root() / "text.bmp").wstring();
    const std::wstring missing = (Root() / "missing.bmp").wstring();
    const std::wstring unwritable = (Root() / "no" / "snapshot.bmp").wstring();
    // Closed at once, so its value names no open handle.
    HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(closed);
    // A real handle, but a thread rather than an event, so SetNotifyEvent must refuse it too. It
    // is joined and closed after the checks.
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
    int* noCount = nullptr;

    struct Case {
        const char* call;
        HRESULT result;
        HRESULT expected;
    };
    PellixRenderer& r = *m_renderer;
    // Every call runs while the array is built, in the listed order, before any expectation is
    // checked. Device names compare case-sensitively, so 'virtual camera' is refused.
    const Case cases[] = {
        {"SelectDevice(NULL)", r.SelectDevice(nullptr), E_POINTER},
        {"SelectDevice(unknown)", r.SelectDevice(L"Webcam"), E_INVALIDARG},
        {"SelectDevice(other case)", r.SelectDevice(L"virtual camera"), E_INVALIDARG},
        {"SetOutputFormat(0, 4)", r.SetOutputFormat(0, 4, 25, 0, 1), E_INVALIDARG},
        {"SetOutputFormat(8, -1)", r.SetOutputFormat(8, -1, 25, 0, 1), E_INVALIDARG},
        {"SetOutputFormat(8193, 4)", r.SetOutputFormat(8193, 4, 25, 0, 1), E_INVALIDARG},
        {"SetOutputFormat(8, 8193)", r.SetOutputFormat(8, 8193, 25, 0, 1), E_INVALIDARG},
        {"SetOutputFormat(fps 0)", r.SetOutputFormat(8, 4, 0, 0, 1), E_INVALIDARG},
        {"SetOutputFormat(format 1)", r.SetOutputFormat(8, 4, 25, 1, 1), E_INVALIDARG},
        {"SetOutputFormat(top-down)", r.SetOutputFormat(8, 4, 25, 0, 0), E_INVALIDARG},
        {"SetMode(-1)", r.SetMode(-1), E_INVALIDARG},
        {"SetMode(3)", r.SetMode(3), E_INVALIDARG},
        {"SetMirror(2)", r.SetMirror(2), E_INVALIDARG},
        {"SetOptionB(-1)", r.SetOptionB(-1), E_INVALIDARG},
        {"SetOptionC(5)", r.SetOptionC(5), E_INVALIDARG},
        {"SetNotifyEvent(closed)", r.SetNotifyEvent(reinterpret_cast<intptr_t>(closed)), E_HANDLE},
        {"SetNotifyEvent(thread)", r.SetNotifyEvent(reinterpret_cast<intptr_t>(thread)), E_HANDLE},
        {"SetNotifyEvent(garbage)", r.SetNotifyEvent(0x7fff12345678), E_HANDLE},
        {"GetApplicationCount(NULL)", r.GetApplicationCount(noCount), E_POINTER},
        {"SaveSnapshot(NULL)", r.SaveSnapshot(nullptr), E_POINTER},
        {"SaveSnapshot(\"\")", r.SaveSnapshot(L""), E_INVALIDARG},
        {"SaveSnapshot(no folder)", r.SaveSnapshot(unwritable.c_str()), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {"SetIdleImage(NULL)", r.SetIdleImage(nullptr), E_POINTER},
        {"SetIdleImage(missing)", r.SetIdleImage(missing.c_str()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"SetIdleImage(folder)", r.SetIdleImage(folder.c_str()), HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {"SetIdleImage(text)", r.SetIdleImage(text.c_str()), HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.call;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    // Must match the snapshot from before the refused calls: 8 x 4, fit mode, and the grey idle
    // picture.
    const Picture after = Snapshot();
    EXPECT_EQ(after.width, 8);
    EXPECT_EQ(after.pixels, before.pixels) << "size, mode and idle picture as they were";
    // The real name is still accepted after all the refusals.
    EXPECT_EQ(m_renderer->SelectDevice(kVirtualCameraName), S_OK);
}

TEST_F(PellixRendererTest, IdlePictureIsScaledByTheModeAndClearedBackToDark)
{
    ASSERT_EQ(m_renderer->SetOutputFormat(8, 4, 25, 0, 1), S_OK);
    // With no idle image set, the snapshot is the dark picture, kept for later comparisons.
    const Picture dark = Snapshot();
    EXPECT_EQ(Read().pixels, dark.pixels) << "readers get the idle picture from the start";

    ASSERT_EQ(m_renderer->SetIdleImage(WriteIdle(Plain(4, 4, 200)).wstring().c_str()), S_OK);
    // 4 x 4 into 8 x 4 scales by min(8/4, 4/4) = 1, so the square covers columns 2 to 5. Only the
    // blue bytes of the bottom row are checked.
    Picture shown = Snapshot();
    EXPECT_EQ(Read().pixels, shown.pixels);
    // Fitted: a 4 x 4 square in the middle of 8 x 4, black bars beside.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(shown.pixels[static_cast<size_t>(x) * 3], x >= 2 && x < 6 ? 200 : 0) << x;
    // Mode 2 stretches, as the expectation shows; 3 is out of range.
    ASSERT_EQ(m_renderer->SetMode(2), S_OK);
    shown = Snapshot();
    EXPECT_EQ(shown.pixels, Plain(8, 4, 200).pixels) << "stretched over the whole picture";

    // An empty path clears the idle image back to dark instead of failing.
    ASSERT_EQ(m_renderer->SetIdleImage(L""), S_OK);
    EXPECT_EQ(Snapshot().pixels, dark.pixels);
}

TEST_F(PellixRendererTest, StoppingShowsTheIdlePictureUnlessTheLastFrameIsKept)
{
    ASSERT_EQ(m_renderer->SetOutputFormat(2, 2, 25, 0, 1), S_OK);
    const Picture dark = Snapshot();
    const Picture frame = Plain(2, 2, 77);
    // The same steps with SetOptionC at 0 and then 1, which decides whether Stop keeps the last
    // frame.
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        ASSERT_EQ(m_renderer->SetOptionC(keep), S_OK);
        ASSERT_EQ(m_renderer->Run(0), S_OK);
        // While running, a rendered frame of the output size is shown unchanged.
        m_renderer->RenderFrame(frame.pixels.data(), 2, 2);
        EXPECT_EQ(Snapshot().pixels, frame.pixels);
        m_renderer->Stop();
        EXPECT_EQ(Snapshot().pixels, keep ? frame.pixels : dark.pixels);
        EXPECT_EQ(Read().pixels, keep ? frame.pixels : dark.pixels);
        // After Stop, RenderFrame is ignored either way.
        m_renderer->RenderFrame(Plain(2, 2, 11).pixels.data(), 2, 2);
        EXPECT_EQ(Snapshot().pixels, keep ? frame.pixels : dark.pixels) << "a late frame is passed over";
    }
}

TEST_F(PellixRendererTest, FramesAreMirroredAndTurnedAsAsked)
{
    ASSERT_EQ(m_renderer->SetOutputFormat(2, 2, 25, 0, 1), S_OK);
    ASSERT_EQ(m_renderer->Run(0), S_OK);
    // Bottom-up: bottom row (1, 2), top row (3, 4), each pixel's bytes its number.
    Picture frame;
    frame.Resize(2, 2);
    for (int i = 0; i < 4; ++i)
        std::fill_n(&frame.pixels[static_cast<size_t>(i) * 3], 3, static_cast<uint8_t>(i + 1));
    // Renders the frame, then reads the first byte of each snapshot pixel in storage order, bottom
    // row first.
    const auto order = [&] {
        m_renderer->RenderFrame(frame.pixels.data(), 2, 2);
        const Picture p = Snapshot();
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>('0' + p.pixels[static_cast<size_t>(i) * 3]);
        return text;
    };
    EXPECT_EQ(order(), "1234");
    ASSERT_EQ(m_renderer->SetMirror(1), S_OK);
    // Mirroring swaps the pixels within each row: rows 12 and 34 become 21 and 43.
    EXPECT_EQ(order(), "2143");
    ASSERT_EQ(m_renderer->SetOptionB(1), S_OK);
    // OptionB with mirror reverses both ways. With mirror off, the next expectation shows OptionB
    // alone swaps the two rows.
    EXPECT_EQ(order(), "4321");
    ASSERT_EQ(m_renderer->SetMirror(0), S_OK);
    EXPECT_EQ(order(), "3412");
    m_renderer->Stop();
}

TEST_F(PellixRendererTest, SnapshotOfAOnePixelPictureIsA58ByteFile)
{
    // 1 x 1: a 54-byte header plus 3 pixel bytes padded to 4 makes 58 bytes.
    ASSERT_EQ(m_renderer->SetOutputFormat(1, 1, 25, 0, 1), S_OK);
    const std::filesystem::path path = Root() / "one.bmp";
    ASSERT_EQ(m_renderer->SaveSnapshot(path.wstring().c_str()), S_OK);
    EXPECT_EQ(std::filesystem::file_size(path), 58u);
}

} // namespace

namespace {

class PellixRendererLoopbackTest : public testsupport::ServerEnvironment {
protected:
    PellixRendererLoopbackTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_KIT_SERVER})
    {
    }
};

// The YUYV a loopback node should get for the picture the kit shows.
std::vector<uint8_t> Expected(const Picture& shown)
{
    // Both sides round down to even, as the node's format does: 33 x 9 gives 32 x 8, or 32 * 8 * 2
    // = 512 bytes.
    std::vector<uint8_t> yuyv(static_cast<size_t>(shown.width & ~1) * (shown.height & ~1) * 2);
    Rgb24ToYuyv(shown.pixels.data(), shown.width, shown.height, yuyv.data(), shown.width & ~1, shown.height & ~1);
    return yuyv;
}

TEST_F(PellixRendererLoopbackTest, TheNodeGetsTheIdlePictureWhileStoppedAndEachFrameConverted)
{
    // The raw pointer stays for reading recorded frames after the opener moves owned out on its
    // first call.
    kittest::FakeLoopback* fake = new kittest::FakeLoopback;
    std::unique_ptr<kittest::FakeLoopback> owned(fake);
    int opened = 0;
    // opened counts the opener's calls, showing the node is opened once for the whole test.
    auto opener = [&](const std::string& card, std::string& busInfo, std::string&) {
        EXPECT_EQ(card, "Virtual Camera");
        busInfo = "platform:v4l2loopback-000";
        ++opened;
        return std::unique_ptr<LoopbackDevice>(std::move(owned));
    };
    KitTiming timing;
    timing.loopbackSearch = std::chrono::milliseconds(10);
    HRESULT hr = S_OK;
    auto* renderer = new PellixRenderer(nullptr, &hr, timing, opener);
    renderer->NonDelegatingAddRef();
    ASSERT_EQ(renderer->SetOutputFormat(33, 9, 25, 0, 1), S_OK);

    const auto snapshot = [&] {
        const std::filesystem::path path = Root() / "shown.bmp";
        Picture picture;
        EXPECT_EQ(renderer->SaveSnapshot(path.wstring().c_str()), S_OK);
        EXPECT_EQ(ReadBmp24(path, picture), S_OK);
        return picture;
    };
    // Polls up to 300 times at 10 ms, about 3 s, until the newest written frame equals the
    // expected YUYV; earlier frames may differ.
    const auto waitFor = [&](const std::vector<uint8_t>& expected) {
        for (int i = 0; i < 300; ++i) {
            const auto frames = fake->Frames();
            if (!frames.empty() && frames.back() == expected)
                return true;
            Sleep(10);
        }
        return false;
    };
    // Before Run, the node gets the idle picture, dark here, converted at 32 x 8.
    EXPECT_TRUE(waitFor(Expected(snapshot()))) << "the idle picture, at 32 x 8";
    EXPECT_EQ(fake->format.fmt.pix.width, 32u);
    EXPECT_EQ(fake->format.fmt.pix.height, 8u);

    Picture frame;
    frame.Resize(33, 9);
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = static_cast<uint8_t>(i * 13);
    // Mirror is set before the frame, so the snapshot the expectation comes from is mirrored as
    // well.
    ASSERT_EQ(renderer->SetMirror(1), S_OK);
    renderer->Run(0);
    renderer->RenderFrame(frame.pixels.data(), 33, 9);
    // The node must get the conversion of what the snapshot shows, the mirrored 33 x 9 frame cut
    // down to 32 x 8.
    EXPECT_TRUE(waitFor(Expected(snapshot()))) << "the frame, converted while it was rendered";
    renderer->Stop();
    EXPECT_EQ(opened, 1);
    renderer->NonDelegatingRelease();
}

TEST_F(PellixRendererLoopbackTest, ANodeThatCannotBeOpenedOrIsHeldIsToldOnceOnStandardError)
{
    struct Case {
        const char* name;
        bool opens;
        const char* told;
    };
    const Case cases[] = {
        {"cannot be opened", false, "cannot be opened (/dev/video10: Device or resource busy)"},
        {"held with another format", true, "is held with another format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Atomic because the opener is called elsewhere while this thread polls the count.
        std::atomic<int> tries {0};
        auto opener = [&](const std::string&, std::string& busInfo, std::string& error) {
            busInfo = "platform:v4l2loopback-000";
            ++tries;
            if (!c.opens) {
                error = "/dev/video10: Device or resource busy";
                return std::unique_ptr<LoopbackDevice>();
            }
            auto fake = std::make_unique<kittest::FakeLoopback>();
            fake->heldWidth = 320;
            return std::unique_ptr<LoopbackDevice>(std::move(fake));
        };
        KitTiming timing;
        timing.loopbackSearch = std::chrono::milliseconds(5);
        ::testing::internal::CaptureStderr();
        HRESULT hr = S_OK;
        // Capturing stderr began before the renderer exists, so its first message is caught.
        auto* renderer = new PellixRenderer(nullptr, &hr, timing, opener);
        renderer->NonDelegatingAddRef();
        // Waits for four tries, so repeated failures have had a chance to print again.
        while (tries < 4)
            Sleep(5);
        renderer->NonDelegatingRelease();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // find equals rfind only when the prefix appears at most once.
        EXPECT_EQ(told.find("Pellix kit"), told.rfind("Pellix kit")) << "told once: " << told;
    }
}

TEST_F(PellixRendererLoopbackTest, RunningWithoutFramesShowsTheIdlePictureAndRepeatsIt)
{
    KitTiming timing;
    // The idle picture comes after 50 ms without frames and is then published every 20 ms.
    timing.idleAfter = std::chrono::milliseconds(50);
    timing.idleRepeat = std::chrono::milliseconds(20);
    auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<LoopbackDevice>(); };
    HRESULT hr = S_OK;
    auto* renderer = new PellixRenderer(nullptr, &hr, timing, none);
    renderer->NonDelegatingAddRef();
    ASSERT_EQ(renderer->SetOutputFormat(2, 2, 25, 0, 1), S_OK);
    // Joins the device's frame channel as another program would; Join returns 0 on success.
    FrameChannelReader reader(DeviceChannelName(kVirtualCameraName));
    ASSERT_EQ(reader.Join(), 0);
    Picture seen;
    // ReadNewest copies the newest frame into seen and returns its sequence; the loops below count
    // on it returning 0 when nothing newer than after is there.
    const auto read = [&](uint64_t after) {
        return reader.ReadNewest(after, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            seen.Resize(static_cast<int>(w), static_cast<int>(h));
            std::copy(frame, frame + seen.pixels.size(), seen.pixels.begin());
        });
    };
    // The idle picture is published before Run, so the first read finds a frame.
    ASSERT_NE(read(0), 0u);
    const Picture dark = seen;

    ASSERT_EQ(renderer->Run(0), S_OK);
    const Picture frame = Plain(2, 2, 99);
    renderer->RenderFrame(frame.pixels.data(), 2, 2);
    uint64_t sequence = read(0);
    EXPECT_EQ(seen.pixels, frame.pixels);
    // The webcam stops sending: the idle picture comes back, and is published again and again.
    for (int i = 0; i < 200 && seen.pixels != dark.pixels; ++i) {
        Sleep(10);
        // max keeps sequence from dropping to 0 when a read finds nothing newer.
        sequence = std::max(sequence, read(sequence));
    }
    EXPECT_EQ(seen.pixels, dark.pixels);
    uint64_t later = 0;
    // A newer sequence while nothing is rendered shows the idle picture being published again.
    for (int i = 0; i < 200 && later == 0; ++i) {
        Sleep(10);
        later = read(sequence);
    }
    EXPECT_GT(later, sequence) << "readers see the writer alive";
    renderer->Stop();
    renderer->NonDelegatingRelease();
}

} // namespace
