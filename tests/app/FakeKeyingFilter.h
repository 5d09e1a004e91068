#pragma once
// A keying filter for tests of the graph object: no pins, an IIPEffect that records every
// call as a line of text and answers measurements from the test's script. One thread.
#include "filter/IIPEffect.h"
#include "platform/strmbase/CBaseFilter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testapp {

struct FakeMeasurement {
    int32_t entropy = 0;
    int32_t red = 0;
    int32_t blue = 0;
};

class FakeKeyingFilter final : public CBaseFilter, public IIPEffect {
public:
    // What a measurement started now gives; nothing: every poll answers S_FALSE.
    using Script = std::function<std::optional<FakeMeasurement>()>;

    static ComPtr<FakeKeyingFilter> Create(Script script = {});

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

    HRESULT GetEffect(int32_t* effect) override;
    HRESULT SetEffect(int32_t) override { return S_OK; }
    HRESULT SetBackground(BSTR path, BSTR fallbackPath, uint8_t scroll, uint8_t showOnlyBackground, int32_t zoom,
        int32_t upDown, int32_t rightLeft) override;
    HRESULT SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror) override;
    HRESULT StartMeasurement() override;
    HRESULT GetMeasurement(int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved) override;
    HRESULT SetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen, int32_t removeGreenSpill,
        uint8_t useKey, uint8_t showSelectedAreas, int32_t clipLeft, int32_t clipRight, uint8_t deNoise) override;

    // "SetBackground <path> <fallback> ...", "SetMessage <text> ...", "SetKeying ...", in order.
    std::vector<std::string> m_calls;
    // Told each call as it is recorded, while the caller still waits for it.
    std::function<void(const std::string&)> m_onCall;
    int m_measurementsStarted = 0;

private:
    explicit FakeKeyingFilter(Script script);
    void Record(std::string call);

    CCritSec m_lock;
    Script m_script;
    std::optional<FakeMeasurement> m_pending;
};

} // namespace testapp
