// The preview chain: the kit's "Virtual Camera" read back into the preview renderer's window,
// under Qt's offscreen platform, from test cameras through the keying filter and the kit.
#include "app/CDSRender.h"

#include "app/PreviewWindowSize.h"
#include "kit/PellixControl.h"
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "tests/app/GraphObjectEnvironment.h"
#include "tests/app/TypeListFilter.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <malloc.h>

namespace testapp {
namespace {

// The cases expect the long side set to 1000 and the short side scaled by the same factor and
// truncated: 1280 x 720 gives 720*1000/1280 = 562.5, so 562, and 640 x 480 gives 750. A zero or
// negative side on either axis yields no size at all.
TEST(PreviewWindowSizeTest, TheLongSideIsAThousandPixels)
{
    struct Case {
        int32_t width, height;
        std::optional<std::pair<int32_t, int32_t>> window;
    };
    const Case cases[] = {
        {1280, 720, std::make_pair(1000, 562)},
        {640, 480, std::make_pair(1000, 750)},
        {720, 1280, std::make_pair(562, 1000)},
        {1000, 1000, std::make_pair(1000, 1000)},
        {0, 480, std::nullopt},
        {640, 0, std::nullopt},
        {-640, 480, std::nullopt},
        {640, -480, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto size = PreviewWindowSizeFor(c.width, c.height);
        // Presence is asserted before the sizes are compared, so a case that expects nullopt never
        // dereferences an empty optional.
        ASSERT_EQ(size.has_value(), c.window.has_value()) << c.width << " x " << c.height;
        if (size) {
            EXPECT_EQ(std::make_pair(size->width, size->height), *c.window) << c.width << " x " << c.height;
        }
    }
}

TEST(FindPinByNameTest, NamesCompareWithoutRegardToCaseAndAMissingPinIsReported)
{
    auto filter = TypeListFilter::Create();
    // Stdout is captured around both lookups because a failed lookup prints its report there;
    // exactly one report line is expected, from the missing pin only.
    testing::internal::CaptureStdout();
    // The output pin's name is written here in another letter case, so this lookup succeeds only
    // if names compare without regard to case.
    const ComPtr<IPin> found = FindPinByName(filter.Get(), L"cAPTURE");
    const ComPtr<IPin> missing = FindPinByName(filter.Get(), L"VMR Input0");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pin not found!\n");
    EXPECT_EQ(found.Get(), filter->OutputPin());
    EXPECT_FALSE(missing);
}

// Each description has a name line and one format line giving the subtype and the picture size the
// test camera offers.
constexpr const char* kYuy2Camera = "name Studio YUY2\nformat YUY2 1280 720 30\n";
constexpr const char* kMjpgCamera = "name Studio MJPG\nformat MJPG 1280 720 30\n";

class CDSRenderPreviewTest : public GraphObjectEnvironment {
protected:
    void SetUp() override
    {
        GraphObjectEnvironment::SetUp();
        // The platform variable must be set before QApplication is constructed, because Qt picks
        // its platform plugin then; offscreen lets windows be created and grabbed without a
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, which is why both are members that live
        // longer than m_application.
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        ASSERT_EQ(CoCreateInstance(CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IPellixControl,
                      m_kitControl.ReceiveVoid()),
            S_OK);
        // The render object is given only the raw pointer; m_kitControl holds the reference, so it
        // must stay alive until the render object is closed.
        m_render->m_pPellixControl = m_kitControl.Get();
        m_settings->bPreviewOpen = 1;
        m_settings->iClipRight = 100; // no margin keyed away on the right
    }
    void TearDown() override
    {
        // The graph is closed while the kit and QApplication still exist; the kit reference is
        // dropped next and QApplication last, after the preview window that belongs to the graph
        // has gone.
        m_render->Close();
        m_kitControl.Reset();
        m_application.reset();
        GraphObjectEnvironment::TearDown();
    }

    // Tells the kit the size and builds for it, as the main dialog starts the virtual camera.
    bool Start(const std::wstring& webcam, int32_t width, int32_t height)
    {
        m_render->m_nOutputWidth = width;
        m_render->m_nOutputHeight = height;
        m_kitControl->SetOutputFormat(width, height, 25, 0, 1);
        // Raising both change flags makes ApplySettings send background and message again to the
        // newly built keying filter instead of treating them as already sent.
        m_settings->bBackgroundChanged = 1;
        m_settings->bMessageChanged = 1;
        // Closing first makes each call build a fresh graph rather than add to the old one.
        m_render->Close();
        return m_render->BuildGraph(Webcam(webcam).get());
    }
    // Finds the preview window among the top-level widgets by its title; null when no graph has
    // one.
    static QWidget* Window()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == "Preview Window")
                return widget;
        }
        return nullptr;
    }
    int FramesDrawn() const
    {
        // Reads the drawn-frame counter of the filter named "Video Renderer2" through IQualProp;
        // the result stays 0 when the graph has no such filter.
        ComPtr<IBaseFilter> renderer;
        int frames = 0;
        if (SUCCEEDED(m_render->m_pGraph->FindFilterByName(L"Video Renderer2", renderer.Receive())))
            renderer.As<IQualProp>()->get_FramesDrawn(&frames);
        return frames;
    }
    // Lets the user-interface thread work until the preview has received count frames.
    bool PumpUntilFrames(int count) const
    {
        // The 20-second limit keeps a stalled graph from hanging the test; each pass lets Qt
        // handle events for up to 20 ms and then sleeps 5 ms so the graph's threads can deliver
        // frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (FramesDrawn() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last unbounded pass lets the window paint the latest frame before it is grabbed.
        QCoreApplication::processEvents();
        return true;
    }
    bool Contains(const std::wstring& name) const
    {
        // Whole names are compared exactly, letter case included.
        const std::vector<std::wstring> names = FilterNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    int m_argc = 1;
    char m_name[16] = "preview_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
    ComPtr<IPellixControl> m_kitControl;
};

// Share of the picture that is still plainly green-screen green.
double GreenShare(const QImage& picture)
{
    // A pixel counts as green when its green channel exceeds both red and blue by more than 60;
    // the result is the fraction of all pixels that do.
    int green = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            green += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        }
    }
    return static_cast<double>(green) / (picture.width() * picture.height());
}

TEST_F(CDSRenderPreviewTest, TheKeyedPictureComesBackThroughVirtualCameraIntoThePreviewWindow)
{
    struct Case {
        const char* file;
        const char* description;
        const wchar_t* name;
    };
    // One YUY2 and one MJPG camera are run in turn, so the chain is checked from each input
    // subtype.
    for (const Case& c : {Case {"yuy2.txt", kYuy2Camera, L"Studio YUY2"}, Case {"mjpg.txt", kMjpgCamera, L"Studio MJPG"}}) {
        SCOPED_TRACE(c.file);
        InstallCamera(c.file, c.description);
        ASSERT_TRUE(Start(c.name, 1280, 720));
        EXPECT_TRUE(Contains(L"Virtual Camera") && Contains(L"Video Renderer2"));
        ASSERT_TRUE(m_render->m_pVideoWindow);
        QWidget* window = Window();
        ASSERT_TRUE(window);
        // A 1280 x 720 output gives the 1000 x 562 window computed in PreviewWindowSizeTest.
        EXPECT_EQ(window->geometry().size(), QSize(1000, 562));
        EXPECT_EQ(window->pos(), QPoint(0, 0));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(window->isVisible()) << "it shows once the graph runs";

        ASSERT_TRUE(SUCCEEDED(m_render->m_pMediaControl->Run()));
        // ApplySettings hands the keying values and the flagged background and message to the new
        // keying filter, so the frames counted below can be keyed ones.
        m_render->ApplySettings(m_settings.get());
        // The first frames of the channel may come before the keyed ones.
        ASSERT_TRUE(PumpUntilFrames(8));
        EXPECT_TRUE(window->isVisible());
        const QImage shown = window->grab().toImage();
        std::filesystem::create_directories(TW_PICTURE_FOLDER);
        // The first four characters of the file name, "yuy2" or "mjpg", name the saved picture so
        // the two runs do not overwrite each other.
        const std::string subtype = std::string(c.file).substr(0, 4);
        shown.save(QString::fromStdString(std::string(TW_PICTURE_FOLDER) + "/preview_" + subtype + ".png"));
        EXPECT_LT(GreenShare(shown), 0.02) << "the green screen is keyed out";
        // (500, 281) is the middle of the 1000 x 562 window.
        EXPECT_GT(shown.pixelColor(500, 281).lightness(), 0) << "a picture, not black";

        EXPECT_EQ(m_render->Close(), S_OK);
        EXPECT_FALSE(Window()) << "the window goes with its renderer";
    }
}

TEST_F(CDSRenderPreviewTest, NoPreviewWithoutTheFlagOrWithoutADeviceNamedExactlyVirtualCamera)
{
    // A 64 x 48 camera keeps the graph small and quick to build.
    InstallCamera("yuy2.txt", "name Small\nformat YUY2 64 48 30\n");
    m_settings->bPreviewOpen = 0;
    ASSERT_TRUE(Start(L"Small", 64, 48));
    // With bPreviewOpen cleared, neither the virtual-camera source nor the preview renderer is
    // added.
    EXPECT_FALSE(Contains(L"Virtual Camera") || Contains(L"Video Renderer2"));
    EXPECT_FALSE(m_render->m_pVideoWindow);

    // Without the kit, a device whose name differs only in letter case is not the kit's.
    m_settings->bPreviewOpen = 1;
    m_render->Close();
    // Registering with true takes the kit's server away, so the kit offers no device and the
    // lower-case "virtual camera" is the only candidate, which must be ignored.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_KIT_SERVER, true), S_OK);
    InstallCamera("other.txt", "name virtual camera\nformat RGB24 64 48 30\n");
    const ComPtr<StandInKitRenderer> standIn = StandInKitRenderer::Create();
    m_render->m_pPellixControl = standIn.Get();
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Small").get()));
    // The keying chain itself is still built and its output connected; only the preview branch is
    // left out.
    EXPECT_TRUE(m_render->m_pKeyingFilter && Connected(m_render->m_pKeyingOutPin.Get()));
    EXPECT_FALSE(Contains(L"Virtual Camera") || Contains(L"Video Renderer2"));
    EXPECT_FALSE(m_render->m_pVideoWindow);
    m_render->Close();
}

TEST_F(CDSRenderPreviewTest, AVirtualCameraThePreviewRendererRefusesStaysUnconnectedWithoutAWindow)
{
    ASSERT_EQ(platform::RegisterServerLibrary(TW_KIT_SERVER, true), S_OK);
    InstallCamera("yuy2.txt", "name Small\nformat YUY2 64 48 30\n");
    // The preview renderer takes RGB only, and no converter is put between them.
    InstallCamera("virtual.txt", "name Virtual Camera\nformat YUY2 64 48 30\n");
    const ComPtr<StandInKitRenderer> standIn = StandInKitRenderer::Create();
    m_render->m_pPellixControl = standIn.Get();
    m_render->m_nOutputWidth = 64;
    m_render->m_nOutputHeight = 48;
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Small").get()));
    EXPECT_TRUE(Connected(m_render->m_pKeyingOutPin.Get()));
    ComPtr<IBaseFilter> camera, renderer;
    // Both filters must still be in the graph, showing that the branch was added and left
    // unconnected rather than removed.
    ASSERT_EQ(m_render->m_pGraph->FindFilterByName(L"Virtual Camera", camera.Receive()), S_OK);
    ASSERT_EQ(m_render->m_pGraph->FindFilterByName(L"Video Renderer2", renderer.Receive()), S_OK);
    EXPECT_FALSE(Connected(FindPinByName(camera.Get(), L"Capture").Get()));
    EXPECT_FALSE(Connected(FindPinByName(renderer.Get(), L"VMR Input0").Get()));
    EXPECT_FALSE(m_render->m_pVideoWindow);
    EXPECT_FALSE(Window());
    m_render->Close();
}

TEST_F(CDSRenderPreviewTest, AnOutputSizeWithoutProportionsSizesNoWindowButBuildsTheChain)
{
    InstallCamera("yuy2.txt", "name Small\nformat YUY2 64 48 30\n");
    // A negative height gives PreviewWindowSizeFor no size, so the window is not resized; a valid
    // 64 x 48 would have given 48*1000/64 = 750, hence the 1000 x 750 below.
    ASSERT_TRUE(Start(L"Small", 64, -48));
    EXPECT_TRUE(Contains(L"Virtual Camera") && Contains(L"Video Renderer2"));
    ASSERT_TRUE(Window());
    EXPECT_NE(Window()->size(), QSize(1000, 750));
}

size_t ThreadCount()
{
    // Each entry below /proc/self/task is one thread of this process, so this counts threads on
    // Linux.
    return static_cast<size_t>(std::distance(
        std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// Bytes the program holds on the heap (what the allocator keeps in reserve aside).
size_t HeapBytesInUse()
{
    // mallinfo2's uordblks totals the bytes in allocated chunks, leaving out free memory the
    // allocator keeps.
    return mallinfo2().uordblks;
}

// The main dialog restarts the virtual camera this way at every change of webcam or size.
TEST_F(CDSRenderPreviewTest, TwoHundredBuildRunStopCloseCyclesLeaveNoThreadOrMemoryBehind)
{
    InstallCamera("yuy2.txt", "name Small\nformat YUY2 64 48 30\n");
    auto webcam = Webcam(L"Small");
    m_render->m_nOutputWidth = 64;
    m_render->m_nOutputHeight = 48;
    m_kitControl->SetOutputFormat(64, 48, 25, 0, 1);
    // The cycle is a lambda so that a failed ASSERT inside it ends only the current call;
    // ASSERT_NO_FATAL_FAILURE then stops the loop.
    auto cycle = [&] {
        m_settings->bBackgroundChanged = 1;
        m_settings->bMessageChanged = 1;
        m_render->Close();
        ASSERT_TRUE(m_render->BuildGraph(webcam.get()));
        ASSERT_TRUE(m_render->m_pVideoWindow);
        ASSERT_TRUE(SUCCEEDED(m_render->m_pMediaControl->Run()));
        m_render->ApplySettings(m_settings.get());
        QCoreApplication::processEvents();
        ASSERT_EQ(m_render->m_pMediaControl->Stop(), S_OK);
        ASSERT_EQ(m_render->Close(), S_OK);
        QCoreApplication::processEvents();
    };
    // Twenty cycles run before the baseline is taken, so threads and memory created once on first
    // use are not counted as growth.
    for (int i = 0; i < 20; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle());
    const size_t threads = ThreadCount();
    // The heap baseline goes unused under the sanitizers, where the comparison below is compiled
    // out.
    [[maybe_unused]] const size_t heap = HeapBytesInUse();
    for (int i = 20; i < 200; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle()) << "cycle " << i;
    // After 180 more cycles the thread count must match exactly, while the heap may grow by less
    // than 64 KiB.
    EXPECT_EQ(ThreadCount(), threads);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators keep their own books; under them LeakSanitizer checks instead.
    EXPECT_LT(HeapBytesInUse(), heap + 64 * 1024);
#endif
    EXPECT_FALSE(Window());
}

} // namespace
} // namespace testapp
