#pragma once
// A source for tests of the size table, the capture-format choice and the camera rows: one
// output pin offering exactly the given media types, in order, whose IAMStreamConfig records
// the type set on it, and camera controls over the ranges the test gives, which record every
// value set, even those a camera would refuse. Streams nothing. One thread.
#include "app/CameraPercent.h"
#include "platform/dshow/Capture.h"
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CMediaType.h"

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace testapp {

// A video type: FORMAT_VideoInfo of that size and bit rate, or FORMAT_None when videoInfo is
// false.
CMediaType VideoType(LONG width, LONG height, DWORD bitRate = 1000, bool videoInfo = true);

class TypeListFilter final : public CBaseFilter, public IAMCameraControl {
public:
    static ComPtr<TypeListFilter> Create(std::vector<CMediaType> types = {});

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetRange(LONG property, LONG* minimum, LONG* maximum, LONG* step, LONG* defaultValue,
        LONG* capsFlags) override;
    HRESULT Set(LONG property, LONG value, LONG flags) override;
    HRESULT Get(LONG, LONG*, LONG*) override { return E_PROP_ID_UNSUPPORTED; }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override;
    IPin* OutputPin();

    // Which read of the capabilities fails, if any.
    enum class CapsFailure { None, Count, LastFetch };
    CapsFailure m_capsFailure = CapsFailure::None;
    // The type the last SetFormat received, if any.
    std::optional<CMediaType> m_setFormat;
    // Camera-control ranges by property; a property not here has none.
    std::map<LONG, CameraRange> m_ranges;
    // (property, value, flags) of every camera-control Set.
    std::vector<std::tuple<LONG, LONG, LONG>> m_cameraSets;

private:
    class Pin;
    explicit TypeListFilter(std::vector<CMediaType> types);
    ~TypeListFilter() override;

    CCritSec m_lock;
    std::vector<CMediaType> m_types;
    std::unique_ptr<Pin> m_pin;
};

} // namespace testapp
