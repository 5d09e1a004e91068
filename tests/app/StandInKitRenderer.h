#pragma once
// The kit's renderer as the graph object meets it, for tests that run before (or without) the
// kit: an IPellixControl whose IBaseFilter is a recording sink taking RGB24, so the tests see
// every keyed frame that would reach "Virtual Camera".
#include "kit/PellixControl.h"
#include "tests/support/filters/RecordingSink.h"

#include <atomic>

namespace testapp {

class StandInKitRenderer final : public IPellixControl {
public:
    // With a filter, IBaseFilter is answered with it instead of the sink.
    static ComPtr<StandInKitRenderer> Create(ComPtr<IBaseFilter> filter = {});

    testfilters::RecordingSink& Sink() { return *m_sink.Get(); }

    // IBaseFilter is answered with the sink. [any thread]
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT SelectDevice(LPCWSTR) override { return S_OK; }
    HRESULT SetOutputFormat(int, int, int, int, int) override { return S_OK; }
    HRESULT SetMode(int) override { return S_OK; }
    HRESULT SetMirror(int) override { return S_OK; }
    HRESULT SetOptionB(int) override { return S_OK; }
    HRESULT SetOptionC(int) override { return S_OK; }
    HRESULT SetNotifyEvent(LONGLONG) override { return S_OK; }
    HRESULT GetApplicationCount(int* count) override;
    HRESULT SaveSnapshot(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT SetIdleImage(LPCWSTR) override { return S_OK; }

private:
    explicit StandInKitRenderer(ComPtr<IBaseFilter> filter);
    ~StandInKitRenderer() = default;

    std::atomic<ULONG> m_references {1};
    ComPtr<testfilters::RecordingSink> m_sink;
    ComPtr<IBaseFilter> m_filter;
};

} // namespace testapp
