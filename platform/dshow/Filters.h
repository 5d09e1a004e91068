#pragma once
// Filters, their states, the clock they may follow, and what filters say about themselves.
#include "platform/com/Stream.h"
#include "platform/dshow/Pins.h"

struct IFilterGraph;

inline constexpr IID IID_IReferenceClock{0xe9634ef9, 0xf755, 0x495c, {0x82, 0x94, 0x20, 0xc3, 0xde, 0x20, 0x1f, 0x94}};
inline constexpr IID IID_IMediaFilter{0xed85df91, 0x415c, 0x47f5, {0xab, 0x2b, 0x9a, 0x56, 0xf4, 0x1a, 0xc4, 0x5d}};
inline constexpr IID IID_IBaseFilter{0xf4b0d0c3, 0xb859, 0x4145, {0x85, 0xae, 0x67, 0x01, 0x19, 0x61, 0xb4, 0x19}};
inline constexpr IID IID_IAMovieSetup{0x07ad23f6, 0x4202, 0x4298, {0x97, 0xe1, 0x11, 0x4f, 0xa1, 0x80, 0x6e, 0x3f}};
inline constexpr IID IID_ISpecifyPropertyPages{0xd752909d, 0x23ce, 0x4188, {0x9d, 0x09, 0xec, 0xb5, 0x07, 0x93, 0x56, 0x9a}};
inline constexpr IID IID_IMediaEventSink{0xb5e63f58, 0xdad6, 0x4a21, {0x81, 0xdc, 0x77, 0x19, 0x66, 0x05, 0x72, 0x20}};

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph; // a reference the caller releases, or NULL
};

struct IReferenceClock : IUnknown {
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
};
TW_INTERFACE_ID(IReferenceClock, IID_IReferenceClock);

struct IMediaFilter : IPersist {
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    // VFW_S_STATE_INTERMEDIATE while a transition is still under way.
    virtual HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};
TW_INTERFACE_ID(IMediaFilter, IID_IMediaFilter);

struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    // VFW_E_NOT_FOUND for an unknown name.
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // graph NULL: the filter leaves its graph. The filter does not hold a reference on graph.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;
};
TW_INTERFACE_ID(IBaseFilter, IID_IBaseFilter);

// Events a filter reports to the graph (a source that stops with an error, the end of a
// stream).
inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;
inline constexpr LONG EC_DEVICE_LOST = 0x1F;

struct IMediaEventSink : IUnknown {
    virtual HRESULT Notify(LONG eventCode, intptr_t param1, intptr_t param2) = 0;
};
TW_INTERFACE_ID(IMediaEventSink, IID_IMediaEventSink);

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;
};
TW_INTERFACE_ID(IAMovieSetup, IID_IAMovieSetup);

// A counted array of class identifiers in task memory.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};
TW_INTERFACE_ID(ISpecifyPropertyPages, IID_ISpecifyPropertyPages);
