// A program reading "Virtual Camera" as other programs do, for the kit's tests. Modes:
//   graph N FILE   finds the device through the system device enumerator, streams it into a
//                  sink until N frames have arrived and writes "W H" and the last frame's
//                  bytes to FILE
//   hold [MS]      streams the device until killed, or for MS milliseconds and then leaves
//                  (prints "streaming" once it is)
//   stress SECONDS reads the channel directly as fast as it can, checks every frame's
//                  checksum (StressFrame.h) and prints "frames torn"
//   write          takes the channel once it is free, prints "writing" and publishes checksummed
//                  frames of changing sizes as fast as it can until killed
//   render W H MS  runs a renderer at an output of W x H, feeds it frames for MS milliseconds
//                  while a reader reads, and leaves
#include "kit/FrameChannelReader.h"
#include "kit/KitClasses.h"
#include "kit/FrameChannelWriter.h"
#include "kit/KitDevices.h"
#include "kit/PellixRenderer.h"
#include "platform/com/ComApi.h"
#include "platform/com/Moniker.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/Capture.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/Graph.h"
#include "tests/kit/StressFrame.h"
#include "tests/support/filters/RecordingSink.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

ComPtr<IBaseFilter> FindVirtualCamera()
{
    ComPtr<ICreateDevEnum> devices;
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
            devices.ReceiveVoid()))
        || devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(), 0) != S_OK)
        return {};
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        VARIANT name;
        VariantInit(&name);
        const bool match = SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()))
            && SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR
            && std::wcscmp(name.bstrVal, kVirtualCameraName) == 0;
        VariantClear(&name);
        ComPtr<IBaseFilter> filter;
        if (match && SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid())))
            return filter;
    }
    return {};
}

int Stream(int frames, const char* file, int holdMs)
{
    ComPtr<IBaseFilter> camera = FindVirtualCamera();
    ComPtr<IGraphBuilder> graph;
    if (!camera || FAILED(CoCreateInstance(CLSID_FilterGraph, graph)))
        return 2;
    auto sink = testfilters::RecordingSink::Create();
    ComPtr<IPin> capture;
    if (FAILED(graph->AddFilter(camera.Get(), L"Virtual Camera")) || FAILED(graph->AddFilter(sink.Get(), L"Sink"))
        || FAILED(camera->FindPin(L"Capture", capture.Receive()))
        || FAILED(graph->ConnectDirect(capture.Get(), sink->InputPin(), nullptr)))
        return 3;
    auto control = graph.As<IMediaControl>();
    if (FAILED(control->Run()))
        return 4;
    std::puts("streaming");
    std::fflush(stdout);
    if (frames == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        control->Stop();
        return 0;
    }
    const bool got = sink->WaitForSamples(frames, std::chrono::seconds(20));
    control->Stop();
    if (!got)
        return 5;
    const CMediaType type = sink->ConnectionType();
    const BITMAPINFOHEADER& header = VideoInfoOf(type)->bmiHeader;
    const std::vector<BYTE> last = sink->Samples().back().bytes;
    std::ofstream out(file, std::ios::binary);
    out << header.biWidth << ' ' << header.biHeight << '\n';
    out.write(reinterpret_cast<const char*>(last.data()), static_cast<std::streamsize>(last.size()));
    graph->RemoveFilter(sink.Get());
    graph->RemoveFilter(camera.Get());
    return out ? 0 : 6;
}

int Stress(int seconds)
{
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    if (reader.Join() != 0)
        return 2;
    uint64_t frames = 0;
    uint64_t torn = 0;
    uint64_t last = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const uint64_t sequence = reader.ReadNewest(last, [&](const uint8_t* frame, uint32_t w, uint32_t h) {
            ++frames;
            if (!kittest::StressFrameIntact(frame, w, h))
                ++torn;
        });
        if (sequence != 0)
            last = sequence;
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(frames), static_cast<unsigned long long>(torn));
    return 0;
}

int Write()
{
    kit::FrameChannelWriter writer(kit::DeviceChannelName(kVirtualCameraName));
    while (writer.Claim() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::puts("writing");
    std::fflush(stdout);
    const uint32_t sizes[][2] = {{160, 120}, {96, 64}, {320, 240}};
    // Numbers of this writer's own, so frames of two writers never pass for each other.
    for (uint64_t number = static_cast<uint64_t>(getpid()) << 32;; ++number) {
        const auto& size = sizes[(number / 64) % std::size(sizes)];
        if (uint8_t* buffer = writer.Begin(size[0], size[1])) {
            kittest::FillStressFrame(buffer, size[0], size[1], number);
            writer.Publish();
        }
    }
}

int Render(int width, int height, int ms)
{
    HRESULT hr = S_OK;
    auto none = [](const std::string&, std::string&, std::string&) { return std::unique_ptr<kit::LoopbackDevice>(); };
    auto* renderer = new kit::PellixRenderer(nullptr, &hr, kit::KitTiming {}, none);
    renderer->NonDelegatingAddRef();
    if (FAILED(hr) || FAILED(renderer->SetOutputFormat(width, height, 25, 0, 1)) || FAILED(renderer->Run(0)))
        return 2;
    kit::FrameChannelReader reader(kit::DeviceChannelName(kVirtualCameraName));
    std::vector<uint8_t> frame(kit::FrameBytes(width, height), 0x55);
    std::vector<uint8_t> copy;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        renderer->RenderFrame(frame.data(), width, height);
        reader.ReadNewest(0, [&](const uint8_t* bytes, uint32_t w, uint32_t h) {
            copy.assign(bytes, bytes + kit::FrameBytes(w, h));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    renderer->Stop();
    renderer->NonDelegatingRelease();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string mode = argv[1];
    if (mode == "stress" && argc == 3)
        return Stress(std::atoi(argv[2]));
    if (mode == "write")
        return Write();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int result = 1;
    if (mode == "graph" && argc == 4)
        result = Stream(std::atoi(argv[2]), argv[3], 0);
    else if (mode == "render" && argc == 5)
        result = Render(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    else if (mode == "hold")
        result = Stream(0, nullptr, argc == 3 ? std::atoi(argv[2]) : 300000);
    CoUninitialize();
    return result;
}
