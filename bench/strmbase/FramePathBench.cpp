// What the base classes add to a frame on its way through a transform filter: a sample from
// the upstream allocator, Receive, an output buffer, the copy, delivery to a renderer that
// does nothing. Reported beside BM_FrameCopy of the same size.
#include "bench/FrameCopy.h"
#include "platform/strmbase/CBaseInputPin.h"
#include "platform/strmbase/CTransformFilter.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"
#include "tests/support/filters/CopyTransform.h"
#include "tests/support/filters/TestPushSource.h"


namespace {

constexpr CLSID CLSID_BenchRenderer {
    0x1e2d3c4b, 0x5a69, 0x4788, {0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0, 0x02}};

class NullRenderer : public CBaseFilter {
public:
    NullRenderer()
        : CBaseFilter(L"Null renderer", nullptr, &m_lock, CLSID_BenchRenderer)
        , m_pin(this)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

private:
    struct Pin : CBaseInputPin {
        explicit Pin(NullRenderer* filter)
            : CBaseInputPin(L"In", filter, &filter->m_lock, nullptr, L"In")
        {
        }
        HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    };
    CCritSec m_lock;
    Pin m_pin;
};

void BM_TransformFramePath(benchmark::State& state)
{
    const auto width = static_cast<LONG>(state.range(0));
    const auto height = static_cast<LONG>(state.range(1));
    testfilters::TestSourceOptions options;
    options.width = width;
    options.height = height;
    auto source = testfilters::TestPushSource::Create(options);
    auto transform = ComPtr<testfilters::CopyTransform>::AddRef(new testfilters::CopyTransform);
    auto renderer = ComPtr<NullRenderer>::AddRef(new NullRenderer);
    IPin* rendererPin = renderer->GetPin(0);
    if (source->OutputPin()->Connect(transform->InputPin(), nullptr) != S_OK
        || transform->OutputPin()->Connect(rendererPin, nullptr) != S_OK) {
        state.SkipWithError("connection failed");
        return;
    }
    renderer->Pause();
    transform->Pause();
    // The source's thread is not started: this loop plays the upstream streaming thread.
    ComPtr<IMemAllocator> upstream;
    transform->InputPin()->GetAllocator(upstream.Receive());
    upstream->Commit();
    for (auto _ : state) {
        IMediaSample* sample = nullptr;
        upstream->GetBuffer(&sample, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(transform->InputPin()->Receive(sample));
        sample->Release();
    }
    upstream->Decommit();
    transform->Stop();
    renderer->Stop();
    for (IPin* pin : {source->OutputPin(), static_cast<IPin*>(transform->InputPin()),
             static_cast<IPin*>(transform->OutputPin()), rendererPin})
        pin->Disconnect();
}

} // namespace

BENCHMARK(BM_FrameCopy)->Apply(FrameSizes);
BENCHMARK(BM_TransformFramePath)->Apply(FrameSizes);
