// What the kit's renderer costs per frame, beside a frame copy: a frame of the output size
// into the channel, the same with the YUYV conversion and write for the loopback device, and a
// frame of another size scaled into the channel. Targets at 1920 x 1080: the same size within
// three frame copies, with YUYV within 1.5 ms, with scaling within 4 ms. Then a frame handed to
// the renderer's pin as a graph hands it: upstream taking a sample and writing the frame into
// it, the pin receiving it; the sample from an allocator of upstream's own, or from the one the
// pin offers, whose samples point into the channel.
#include "bench/FrameCopy.h"
#include "kit/LoopbackOutput.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitClasses.h"
#include "kit/KitDevices.h"
#include "kit/PellixRenderer.h"
#include "kit/VirtualCameraSource.h"
#include "tests/support/filters/RecordingSink.h"
#include "tests/support/filters/TestPushSource.h"

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using namespace kit;

// A loopback node that takes every frame and keeps none.
class DiscardingLoopback final : public LoopbackDevice {
public:
    int QueryCapabilities(v4l2_capability& c) override
    {
        c.capabilities = V4L2_CAP_VIDEO_OUTPUT;
        return 0;
    }
    int SetFormat(v4l2_format&) override { return 0; }
    int SetStreamParameters(v4l2_streamparm&) override { return 0; }
    int Write(const uint8_t* bytes, size_t size) override
    {
        benchmark::DoNotOptimize(bytes[size - 1]);
        return 0;
    }
};

// A platform state directory of the benchmark's own, removed afterwards.
class StateFolder {
public:
    StateFolder()
    {
        char folder[] = "/tmp/tarnwick-bench-XXXXXX";
        m_folder = mkdtemp(folder);
        setenv("TARNWICK_STATE_DIR", m_folder.c_str(), 1);
    }
    ~StateFolder() { std::filesystem::remove_all(m_folder); }

private:
    std::filesystem::path m_folder;
};

// A renderer in a state directory of its own, running, with no loopback node of its own.
class BenchRenderer {
public:
    BenchRenderer(int width, int height)
    {
        HRESULT hr = S_OK;
        auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<LoopbackDevice>(); };
        m_renderer = new PellixRenderer(nullptr, &hr, KitTiming {}, none);
        m_renderer->NonDelegatingAddRef();
        m_renderer->SetOutputFormat(width, height, 25, 0, 1);
        m_renderer->Run(0);
    }
    ~BenchRenderer()
    {
        m_renderer->Stop();
        m_renderer->NonDelegatingRelease();
    }
    PellixRenderer* operator->() { return m_renderer; }

private:
    StateFolder m_folder;
    PellixRenderer* m_renderer;
};

std::vector<uint8_t> Frame(int width, int height)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    return frame;
}

void BM_RendererSameSize(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    BenchRenderer renderer(width, height);
    const std::vector<uint8_t> frame = Frame(width, height);
    for (auto _ : state)
        renderer->RenderFrame(frame.data(), width, height);
}

void BM_RendererSameSizeWithYuyv(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    BenchRenderer renderer(width, height);
    const std::vector<uint8_t> frame = Frame(width, height);
    LoopbackOutput loopback(std::make_unique<DiscardingLoopback>());
    for (auto _ : state) {
        renderer->RenderFrame(frame.data(), width, height);
        renderer->FeedLoopback(loopback);
    }
}

void BM_RendererScaled(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // A webcam frame of two thirds the size, fitted into the output picture.
    const int frameWidth = width * 2 / 3;
    const int frameHeight = height * 2 / 3;
    BenchRenderer renderer(width, height);
    renderer->SetMirror(1);
    const std::vector<uint8_t> frame = Frame(frameWidth, frameHeight);
    for (auto _ : state)
        renderer->RenderFrame(frame.data(), frameWidth, frameHeight);
}

// Upstream's sample: 0 from an allocator of its own, 1 from the pin's. With a loopback node fed
// when range(3) is 1.
void BM_DeliveryToThePin(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool pinAllocator = state.range(2) == 1;
    const bool yuyv = state.range(3) == 1;
    BenchRenderer renderer(width, height);
    testfilters::TestSourceOptions options;
    options.width = width;
    options.height = height;
    options.buffers = 1;
    const ComPtr<testfilters::TestPushSource> source = testfilters::TestPushSource::Create(options);
    IPin* input = renderer->GetPin(0);
    renderer->Stop();
    source->OutputPin()->Connect(input, nullptr);
    ComPtr<IMemInputPin> memInput;
    input->QueryInterface(IID_IMemInputPin, memInput.ReceiveVoid());
    ComPtr<IMemAllocator> allocator;
    if (pinAllocator) {
        memInput->GetAllocator(allocator.Receive());
    } else {
        allocator = ComPtr<IMemAllocator>::AddRef(new CMemAllocator(L"upstream", nullptr));
        ALLOCATOR_PROPERTIES props {1, static_cast<LONG>(FrameBytes(width, height)), 1, 0};
        ALLOCATOR_PROPERTIES actual {};
        allocator->SetProperties(&props, &actual);
    }
    renderer->Run(0);
    allocator->Commit();
    LoopbackOutput loopback(std::make_unique<DiscardingLoopback>());
    const std::vector<uint8_t> frame = Frame(width, height);
    for (auto _ : state) {
        IMediaSample* sample = nullptr;
        allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        std::memcpy(bytes, frame.data(), frame.size());
        memInput->Receive(sample);
        sample->Release();
        if (yuyv)
            renderer->FeedLoopback(loopback);
    }
    renderer->Stop();
    allocator->Decommit();
    source->OutputPin()->Disconnect();
    input->Disconnect();
}

// A frame from its publish, when a reader could first take it, to a consumer of "Virtual
// Camera" in the same process: what the source adds to the channel's own time. Frames come
// every 34 ms, stamped with their number, under the offered rate of 30. Targets: at
// most 2 ms median and 5 ms p99.
void BM_CameraLatency(benchmark::State& state)
{
    using namespace std::chrono;
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    StateFolder folder;
    FrameChannelWriter writer(DeviceChannelName(kVirtualCameraName));
    writer.Claim();
    writer.Offer(width, height, 30);
    HRESULT hr = S_OK;
    ComPtr<IBaseFilter> camera;
    VirtualCameraSource::CreateInstance(nullptr, &hr)->NonDelegatingQueryInterface(
        IID_IBaseFilter, camera.ReceiveVoid());
    testfilters::RecordingSinkOptions options;
    options.recordBytes = sizeof(uint64_t);
    const ComPtr<testfilters::RecordingSink> sink = testfilters::RecordingSink::Create(options);
    ComPtr<IPin> capture;
    camera->FindPin(L"Capture", capture.Receive());
    if (FAILED(capture->Connect(sink->InputPin(), nullptr))) {
        state.SkipWithError("cannot connect");
        return;
    }
    sink->Run(0);
    camera->Run(0);
    std::vector<steady_clock::time_point> readable;
    for (auto _ : state) {
        std::this_thread::sleep_for(milliseconds(34));
        uint8_t* frame = writer.Begin(width, height);
        if (!frame)
            continue;
        const uint64_t number = readable.size();
        std::memset(frame, 0x40, FrameBytes(width, height));
        std::memcpy(frame, &number, sizeof(number));
        // Stamped before: the source may take the frame before Publish returns.
        readable.push_back(steady_clock::now());
        writer.Publish();
    }
    std::this_thread::sleep_for(milliseconds(50));
    camera->Stop();
    sink->Stop();
    std::vector<double> latencies;
    for (const auto& sample : sink->Samples()) {
        uint64_t number = 0;
        if (sample.bytes.size() < sizeof(number))
            continue;
        std::memcpy(&number, sample.bytes.data(), sizeof(number));
        if (number < readable.size() && sample.received >= readable[number]) {
            latencies.push_back(duration<double, std::milli>(sample.received - readable[number]).count());
            readable[number] = steady_clock::time_point::max(); // a repeat is no delivery
        }
    }
    capture->Disconnect();
    sink->InputPin()->Disconnect();
    std::sort(latencies.begin(), latencies.end());
    state.counters["delivered"] = static_cast<double>(latencies.size());
    if (latencies.empty())
        return;
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

void KitSizes(benchmark::internal::Benchmark* b)
{
    b->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(KitSizes);
BENCHMARK(BM_RendererSameSize)->Apply(KitSizes);
BENCHMARK(BM_RendererSameSizeWithYuyv)->Apply(KitSizes);
BENCHMARK(BM_RendererScaled)->Apply(KitSizes);
BENCHMARK(BM_DeliveryToThePin)
    ->ArgNames({"width", "height", "pin_allocator", "yuyv"})
    ->ArgsProduct({{1280}, {720}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraLatency)->Args({640, 480})->Args({1280, 720})->Iterations(150)->Unit(benchmark::kMillisecond);
