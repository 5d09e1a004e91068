// The preview renderer in a graph fed by a push source: its pin, its window control, the
// window it shows under Qt's offscreen platform, and its frame count without a window.
#include "platform/vmr/VideoMixingRenderer.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/Graph.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/TestPushSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using testfilters::TestPushSource;
using testfilters::TestSourceOptions;

constexpr LONG kWidth = 64;
constexpr LONG kHeight = 48;

// Frame index: the picture's top half blue, its bottom half red, green the frame's index.
void FillHalves(int index, BYTE* frame)
{
    for (LONG y = 0; y < kHeight; ++y) {
        const bool bottom = y < kHeight / 2; // bottom-up rows
        for (LONG x = 0; x < kWidth; ++x) {
            BYTE* pixel = frame + (y * kWidth + x) * 3;
            pixel[0] = bottom ? 0 : 255;
            pixel[1] = static_cast<BYTE>(index);
            pixel[2] = bottom ? 255 : 0;
        }
    }
}

// A dark disc on a light ground, 640 x 480, its outline (hard, as keying leaves it) at every
// angle.
constexpr LONG kDiscWidth = 640;
constexpr LONG kDiscHeight = 480;
void FillDisc(int, BYTE* frame)
{
    for (LONG y = 0; y < kDiscHeight; ++y) {
        for (LONG x = 0; x < kDiscWidth; ++x) {
            const LONG dx = 2 * x + 1 - kDiscWidth, dy = 2 * y + 1 - kDiscHeight;
            const bool inside = dx * dx + dy * dy < 360 * 360;
            BYTE* pixel = frame + (y * kDiscWidth + x) * 3;
            pixel[0] = inside ? 40 : 230;
            pixel[1] = inside ? 60 : 230;
            pixel[2] = inside ? 120 : 230;
        }
    }
}

// Counts the queued calls and the paints a window receives.
class QueuedCallCounter final : public QObject {
public:
    int count = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::MetaCall ? 1 : 0;
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class VideoMixingRendererTest : public testsupport::ServerEnvironment {
protected:
    VideoMixingRendererTest()
        : ServerEnvironment({TW_GRAPH_SERVER})
    {
    }
    void TearDown() override
    {
        if (m_graph)
            m_graph.As<IMediaControl>()->Stop();
        m_graph.Reset();
        m_renderer.Reset();
        m_source.Reset();
        m_application.reset();
        ServerEnvironment::TearDown();
    }

    void StartApplication()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }

    // Push source -> renderer in a graph, connected, not yet run; the source's allocator has
    // buffers buffers, its frames of width x height are filled by fill.
    void Build(int frames, LONG buffers = 2, std::function<void(int, BYTE*)> fill = FillHalves, LONG width = kWidth,
        LONG height = kHeight)
    {
        HRESULT hr = S_OK;
        CUnknown* renderer = vmr::VideoMixingRenderer::CreateInstance(nullptr, &hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(renderer->NonDelegatingQueryInterface(IID_IBaseFilter, m_renderer.ReceiveVoid()), S_OK);
        TestSourceOptions options;
        options.width = width;
        options.height = height;
        options.frameCount = frames;
        options.fill = std::move(fill);
        options.buffers = buffers;
        m_source = TestPushSource::Create(options);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, m_graph), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source"), S_OK);
        ASSERT_EQ(m_graph->AddFilter(m_renderer.Get(), L"Video Renderer2"), S_OK);
        ComPtr<IPin> input;
        ASSERT_EQ(m_renderer->FindPin(L"VMR Input0", input.Receive()), S_OK);
        ASSERT_EQ(m_graph->ConnectDirect(m_source->OutputPin(), input.Get(), nullptr), S_OK);
    }
    void RunToTheEnd()
    {
        ASSERT_TRUE(SUCCEEDED(m_graph.As<IMediaControl>()->Run()));
        ASSERT_TRUE(m_source->WaitForStreamingEnd());
    }
    int FramesDrawn()
    {
        int frames = -1;
        m_renderer.As<IQualProp>()->get_FramesDrawn(&frames);
        return frames;
    }
    // Lets the user-interface thread work until the window's picture at point is not black.
    static QImage PumpUntilPainted(QWidget* window, QPoint point)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QImage shown;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            shown = window->grab().toImage();
        } while (shown.pixelColor(point) == QColor(Qt::black) && std::chrono::steady_clock::now() < deadline);
        return shown;
    }
    static QWidget* PreviewWindow()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return windows.size() == 1 ? windows[0] : nullptr;
    }

    int m_argc = 1;
    char m_name[16] = "vmr_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<TestPushSource> m_source;
    ComPtr<IBaseFilter> m_renderer;
};

TEST_F(VideoMixingRendererTest, WithoutAWidgetApplicationItConnectsRunsAndCounts)
{
    Build(12);
    RunToTheEnd();
    EXPECT_EQ(FramesDrawn(), 12);
    // The window control answers, through the graph too, with no window behind it.
    const auto window = m_graph.As<IVideoWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->SetWindowPosition(0, 0, 100, 50), S_OK);
    EXPECT_EQ(window->put_Visible(OATRUE), S_OK);
}

TEST_F(VideoMixingRendererTest, ThePinTakesUncompressedRgbVideoOnly)
{
    Build(0);
    ComPtr<IPin> input;
    ASSERT_EQ(m_renderer->FindPin(L"VMR Input0", input.Receive()), S_OK);
    AM_MEDIA_TYPE type {};
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(input->QueryAccept(&type), S_OK);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
    const GUID subtype = type.subtype;
    type.subtype = MEDIASUBTYPE_YUY2;
    EXPECT_EQ(input->QueryAccept(&type), S_FALSE);
    type.subtype = subtype;
    info->bmiHeader.biWidth = 0;
    EXPECT_EQ(input->QueryAccept(&type), S_FALSE);
    FreeMediaType(type);
}

TEST_F(VideoMixingRendererTest, TheWindowShowsOnceTheGraphRunsWithTheLatestFrameScaledIntoIt)
{
    StartApplication();
    // Two buffers upstream: the renderer copies each frame for the window. Three: it keeps the
    // sample itself until the window has painted it, and upstream still never waits.
    for (const LONG buffers : {2, 3}) {
        SCOPED_TRACE(buffers);
        Build(30, buffers);
        auto control = m_graph.As<IVideoWindow>();
        ASSERT_TRUE(control);
        EXPECT_EQ(control->SetWindowPosition(10, 20, 320, 200), S_OK);
        EXPECT_EQ(control->SetWindowPosition(0, 0, 0, 200), E_INVALIDARG);
        BSTR caption = SysAllocString(L"Preview Window");
        EXPECT_EQ(control->put_Caption(caption), S_OK);
        SysFreeString(caption);
        EXPECT_EQ(control->put_WindowStyle(static_cast<LONG>(0x90C000C0u)), S_OK);
        EXPECT_EQ(control->put_Owner(0), S_OK);

        QWidget* window = PreviewWindow();
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible()) << "nothing shows before the graph runs";
        EXPECT_EQ(window->windowTitle(), "Preview Window");
        EXPECT_EQ(window->size(), QSize(320, 200));
        EXPECT_EQ(window->pos(), QPoint(10, 20));
        EXPECT_FALSE(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
        EXPECT_TRUE(window->windowFlags() & Qt::WindowTitleHint);

        // All frames arrive while the user-interface thread is busy; it then shows the last, told
        // of it by one notice only.
        QueuedCallCounter notices;
        window->installEventFilter(&notices);
        RunToTheEnd();
        EXPECT_EQ(FramesDrawn(), 30);
        const QImage shown = PumpUntilPainted(window, {160, 20});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(notices.count, 1);
        window->removeEventFilter(&notices);
        std::filesystem::create_directories(TW_PICTURE_FOLDER);
        shown.save(QString(TW_PICTURE_FOLDER) + "/vmr_preview_window.png");
        EXPECT_EQ(shown.pixelColor(160, 20), QColor(0, 29, 255)) << "the picture's top is blue";
        EXPECT_EQ(shown.pixelColor(160, 180), QColor(255, 29, 0)) << "its bottom red";

        // With no newer frame, the picture stays through a resize and through hiding and
        // showing again.
        EXPECT_EQ(control->SetWindowPosition(10, 20, 160, 100), S_OK);
        QCoreApplication::processEvents();
        QImage again = window->grab().toImage();
        EXPECT_EQ(again.pixelColor(80, 10), QColor(0, 29, 255));
        EXPECT_EQ(again.pixelColor(80, 90), QColor(255, 29, 0));
        EXPECT_EQ(control->put_Visible(OAFALSE), S_OK);
        EXPECT_EQ(control->put_Visible(OATRUE), S_OK);
        QCoreApplication::processEvents();
        again = window->grab().toImage();
        EXPECT_EQ(again.pixelColor(80, 10), QColor(0, 29, 255));
        EXPECT_EQ(again.pixelColor(80, 90), QColor(255, 29, 0));

        // Without a system menu the window cannot be closed by the user.
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_EQ(control->put_Visible(OAFALSE), S_OK);
        EXPECT_FALSE(window->isVisible());

        m_graph.As<IMediaControl>()->Stop();
        control.Reset();
        m_graph.Reset();
        m_source.Reset();
        m_renderer.Reset();
        ASSERT_EQ(PreviewWindow(), nullptr) << "the window goes with its renderer";
    }
}

// A source repeating its picture (as "Virtual Camera" does while the camera stalls) costs the
// user-interface thread nothing: only a changed picture reaches the window and is painted.
TEST_F(VideoMixingRendererTest, AFrameRepeatingThePictureShownIsNotHandedToTheWindow)
{
    StartApplication();
    // Frames 0 to 4 the same picture, 5 to 9 another; each frame waits for the test's go.
    std::mutex mutex;
    std::condition_variable changed;
    int allowed = -1;
    const auto fill = [&](int index, BYTE* frame) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return allowed >= index; });
        FillHalves(index < 5 ? 1 : 2, frame);
    };
    Build(10, 3, fill);
    m_graph.As<IVideoWindow>()->SetWindowPosition(0, 0, 64, 48);
    m_graph.As<IVideoWindow>()->put_Visible(OATRUE);
    QWidget* window = PreviewWindow();
    ASSERT_TRUE(window);
    QueuedCallCounter notices;
    window->installEventFilter(&notices);
    ASSERT_TRUE(SUCCEEDED(m_graph.As<IMediaControl>()->Run()));
    std::vector<int> noticesAfter, paintsAfter;
    for (int index = 0; index < 10; ++index) {
        {
            std::lock_guard lock(mutex);
            allowed = index;
        }
        changed.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (FramesDrawn() <= index && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        noticesAfter.push_back(notices.count);
        paintsAfter.push_back(notices.paints);
    }
    ASSERT_TRUE(m_source->WaitForStreamingEnd());
    window->removeEventFilter(&notices);
    EXPECT_EQ(FramesDrawn(), 10) << "every frame is counted";
    EXPECT_EQ(noticesAfter, (std::vector<int> {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(paintsAfter[4], paintsAfter[1]) << "no paint for a repeated picture";
    EXPECT_EQ(paintsAfter[9], paintsAfter[6]);
    EXPECT_GT(paintsAfter[5], paintsAfter[4]) << "a changed one is painted";
    EXPECT_EQ(window->grab().toImage().pixelColor(32, 5), QColor(0, 2, 255));
}

// Enlarged as the preview shows 640 x 480 (1000 x 750), a hard outline is filtered: across it
// the picture passes through shades between its two sides, where the nearest pixel jumped
// from one to the other in steps of one or two pixels.
TEST_F(VideoMixingRendererTest, AnEnlargedOutlineIsSmooth)
{
    StartApplication();
    Build(1, 3, FillDisc, kDiscWidth, kDiscHeight);
    m_graph.As<IVideoWindow>()->SetWindowPosition(0, 0, 1000, 750);
    m_graph.As<IVideoWindow>()->put_Visible(OATRUE);
    RunToTheEnd();
    const QImage shown = PumpUntilPainted(PreviewWindow(), {5, 5});
    std::filesystem::create_directories(TW_PICTURE_FOLDER);
    shown.save(QString(TW_PICTURE_FOLDER) + "/vmr_preview_enlarged_outline.png");
    // Along the middle row and down the middle column, from the ground into the disc: one
    // shade between, at least, where the sides meet.
    const auto shadesBetween = [&](QPoint from, QPoint step) {
        int shades = 0;
        for (QPoint at = from; at.x() <= 500 && at.y() <= 375; at += step)
            shades += shown.pixelColor(at) != QColor(230, 230, 230) && shown.pixelColor(at) != QColor(120, 60, 40) ? 1 : 0;
        return shades;
    };
    EXPECT_GE(shadesBetween({0, 375}, {1, 0}), 1);
    EXPECT_GE(shadesBetween({500, 0}, {0, 1}), 1);
    // Along the outline's diagonal stretch, the edge pixels take many shades, not two.
    std::set<int> diagonal;
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 500; ++x)
            if (shown.pixelColor(x, y) != QColor(230, 230, 230) && shown.pixelColor(x, y) != QColor(120, 60, 40))
                diagonal.insert(shown.pixelColor(x, y).red());
    EXPECT_GE(diagonal.size(), 20u);
    EXPECT_EQ(shown.pixelColor(5, 375), QColor(230, 230, 230));
    EXPECT_EQ(shown.pixelColor(500, 375), QColor(120, 60, 40));
}

// Enlarged with no newer frame (a stalled camera), the picture kept is stretched filtered too:
// across the outline, several shades rather than the few of a small picture's blocks.
TEST_F(VideoMixingRendererTest, APictureKeptThroughAnEnlargementIsStretchedSmoothly)
{
    StartApplication();
    Build(1, 3, FillDisc, kDiscWidth, kDiscHeight);
    const auto window = m_graph.As<IVideoWindow>();
    window->SetWindowPosition(0, 0, 200, 150);
    window->put_Visible(OATRUE);
    RunToTheEnd();
    PumpUntilPainted(PreviewWindow(), {5, 5});
    window->SetWindowPosition(0, 0, 1000, 750);
    QCoreApplication::processEvents();
    const QImage stretched = PreviewWindow()->grab().toImage();
    std::set<int> across;
    for (int x = 0; x <= 500; ++x)
        across.insert(stretched.pixelColor(x, 375).blue());
    EXPECT_GE(across.size(), 6u) << "the two sides and shades between";
}

TEST_F(VideoMixingRendererTest, ARendererReleasedWithoutRunningShowsNothingAndLeavesNoWindow)
{
    StartApplication();
    Build(0);
    m_graph.As<IVideoWindow>()->put_WindowStyle(static_cast<LONG>(0x90C000C0u));
    EXPECT_FALSE(PreviewWindow()->isVisible());
    m_graph.Reset();
    m_renderer.Reset();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

} // namespace
