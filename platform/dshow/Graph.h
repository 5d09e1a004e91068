#pragma once
// The filter graph manager: building graphs, running them, and the class identifiers of the
// platform's pipeline servers.
#include "platform/dshow/Filters.h"

inline constexpr IID IID_IFilterGraph{0xb37e745c, 0x97ff, 0x4041, {0xbc, 0xaf, 0x5c, 0xe6, 0x37, 0xda, 0xf4, 0xf6}};
inline constexpr IID IID_IGraphBuilder{0xa66a4667, 0x2a2b, 0x4cfe, {0x98, 0xd9, 0x2a, 0x54, 0xee, 0xc0, 0xc9, 0xbc}};
inline constexpr IID IID_IEnumFilters{0x6f923b73, 0x67cb, 0x404a, {0x87, 0x69, 0x57, 0x6b, 0x94, 0xd6, 0x40, 0x83}};
inline constexpr IID IID_IMediaControl{0x16509ff3, 0x6d06, 0x4afb, {0xb1, 0x55, 0x10, 0xd3, 0xc4, 0xfe, 0xf3, 0xc0}};
inline constexpr IID IID_IMediaPosition{0x9d82c490, 0x03b4, 0x4a27, {0xa2, 0x1e, 0x85, 0x4f, 0xb0, 0xf9, 0x18, 0x87}};

inline constexpr CLSID CLSID_FilterGraph{0x50a6c1dd, 0x1c94, 0x4dec, {0x90, 0x5c, 0xdc, 0xa6, 0xfb, 0xbc, 0xbd, 0x20}};

struct IEnumFilters : IUnknown {
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** clone) = 0;
};
TW_INTERFACE_ID(IEnumFilters, IID_IEnumFilters);

struct IFilterGraph : IUnknown {
    // The graph holds a reference on each filter it contains. A name already in use gets a
    // suffix (VFW_S_DUPLICATE_NAME-like success).
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    // Connects exactly these two pins, with type (NULL: the pins negotiate).
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    // Disconnects one pin (its peer stays connected until it is disconnected too).
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};
TW_INTERFACE_ID(IFilterGraph, IID_IFilterGraph);

struct IGraphBuilder : IFilterGraph {
    // Intelligent connect: directly, else through registered filters inserted by merit
    // (never one of merit MERIT_DO_NOT_USE or less).
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Completes the graph downstream of an output pin with registered filters.
    virtual HRESULT Render(IPin* output) = 0;
};
TW_INTERFACE_ID(IGraphBuilder, IID_IGraphBuilder);

using OAFilterState = LONG;

struct IMediaControl : IUnknown {
    // S_FALSE while the graph is still on its way to the new state.
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG milliseconds, OAFilterState* state) = 0;
};
TW_INTERFACE_ID(IMediaControl, IID_IMediaControl);

// Positions in seconds. A live graph has no duration.
struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(double* length) = 0;
    virtual HRESULT put_CurrentPosition(double time) = 0;
    virtual HRESULT get_CurrentPosition(double* time) = 0;
};
TW_INTERFACE_ID(IMediaPosition, IID_IMediaPosition);
