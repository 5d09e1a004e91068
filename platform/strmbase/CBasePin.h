#pragma once
// The base of every pin: connection and media-type negotiation. A pin lives inside its filter:
// its references count on the filter, while it answers QueryInterface for itself. A connected
// pin holds a reference on its peer, so on the peer's filter: both pins are disconnected before
// the filters are released, as a graph does when it removes a filter.
//
// Threads: connections and state changes come on the control thread under the filter lock;
// streaming calls (Receive, EndOfStream, NewSegment) come on the upstream streaming thread.
#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CMediaType.h"

#include <string>

class CBasePin : public CUnknown, public IPin {
public:
    CBasePin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR pinName,
        PIN_DIRECTION direction);
    ~CBasePin() override;

    // The pin's own interfaces; references go to the filter. [any thread]
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // [control thread]
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    // [any thread]
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    // Keeps the segment; derived pins pass it on. [streaming thread]
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // Negotiation hooks. [control thread]
    // S_OK when the pin can take type.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // The pin's preferred types in order: S_OK, or VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int position, CMediaType* type);
    // Records the agreed type.
    virtual HRESULT SetMediaType(const CMediaType* type);
    // Can this pin talk to pin at all (before any type is tried)?
    virtual HRESULT CheckConnect(IPin* pin);
    // Both sides agreed; a failure undoes the connection.
    virtual HRESULT CompleteConnect(IPin* receivePin);
    // Releases what the connection held.
    virtual HRESULT BreakConnect();

    // State changes of the filter, for connected pins. [control thread, filter lock held]
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    bool IsConnected() const { return static_cast<bool>(m_connected); }
    IPin* GetConnected() const { return m_connected.Get(); }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    const std::wstring& Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_direction; }
    CBaseFilter* Filter() const { return m_filter; }
    bool IsStopped() const { return m_filter->IsStopped(); }

protected:
    CBaseFilter* m_filter;
    CCritSec* m_lock;
    ComPtr<IPin> m_connected;
    CMediaType m_mt;
    REFERENCE_TIME m_segmentStart = 0;
    REFERENCE_TIME m_segmentStop = 0;
    double m_segmentRate = 1.0;

private:
    HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* type);
    HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType* type);
    void ForgetConnection();

    std::wstring m_name;
    PIN_DIRECTION m_direction;
};
