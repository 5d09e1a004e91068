#pragma once
// "XForm In": takes what the filter's CheckInputType accepts (and, once the output is
// connected, what CheckTransform allows with the output type) and hands samples to the
// filter's Receive under its receive lock.
#include "platform/strmbase/CBaseInputPin.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
public:
    CTransformInputPin(LPCWSTR objectName, CTransformFilter* filter, HRESULT* hr, LPCWSTR pinName);

    // [control thread]
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    // [streaming thread]
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    CTransformFilter* m_transform;
};
