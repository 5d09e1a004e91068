#pragma once
// A source filter whose output pins (CSourceStream) push samples from threads of their own.
// The filter owns its pins: each CSourceStream adds itself on construction.
#include "platform/strmbase/CBaseFilter.h"

#include <memory>
#include <vector>

class CSourceStream;

class CSource : public CBaseFilter {
public:
    CSource(LPCWSTR name, IUnknown* outer, REFCLSID clsid, HRESULT* hr = nullptr);
    // Stops the streams of a filter released without being stopped.
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

    // Called by CSourceStream's constructor; the filter takes ownership. [control thread]
    void AddPin(CSourceStream* pin);

    CCritSec* StateLock() { return &m_stateLock; }

protected:
    CCritSec m_stateLock;

private:
    std::vector<std::unique_ptr<CSourceStream>> m_streams;
};
