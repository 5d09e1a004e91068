#pragma once
// Pins: connection points of filters, and the enumerators over pins and media types.
#include "platform/dshow/Samples.h"

struct IBaseFilter;

inline constexpr IID IID_IPin{0x7f824989, 0xb6b4, 0x4129, {0x8f, 0xaa, 0x63, 0x3d, 0x5a, 0x57, 0x1b, 0xd4}};
inline constexpr IID IID_IMemInputPin{0x8d0973a3, 0xf99a, 0x4bec, {0x93, 0x7d, 0xae, 0x61, 0xa8, 0x84, 0xf0, 0x29}};
inline constexpr IID IID_IEnumPins{0x14618883, 0x01f8, 0x4179, {0xaa, 0x89, 0x2d, 0x22, 0x83, 0xf7, 0x03, 0x6f}};
inline constexpr IID IID_IEnumMediaTypes{0x2219e27c, 0xd0f1, 0x478d, {0xb6, 0x99, 0xea, 0x47, 0x1e, 0xb4, 0x45, 0x59}};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

inline constexpr int MAX_PIN_NAME = 128;
inline constexpr int MAX_FILTER_NAME = 128;

struct PIN_INFO {
    IBaseFilter* pFilter; // a reference the caller releases
    PIN_DIRECTION dir;
    WCHAR achName[MAX_PIN_NAME];
};

struct IEnumMediaTypes;

struct IPin : IUnknown {
    // Output pins: connect to receivePin, with type (may be partial or NULL) as a hint.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) = 0;
    // Input pins: accept a connection from connector with exactly this type.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
    // S_FALSE when not connected.
    virtual HRESULT Disconnect() = 0;
    // VFW_E_NOT_CONNECTED and *pin = NULL when not connected.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // A task-memory copy of the pin's name.
    virtual HRESULT QueryId(LPWSTR* id) = 0;
    // S_OK or S_FALSE.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};
TW_INTERFACE_ID(IPin, IID_IPin);

struct IMemInputPin : IUnknown {
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    // E_NOTIMPL when the pin has no requirements.
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};
TW_INTERFACE_ID(IMemInputPin, IID_IMemInputPin);

struct IEnumPins : IUnknown {
    // S_FALSE when fewer than count were fetched.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** clone) = 0;
};
TW_INTERFACE_ID(IEnumPins, IID_IEnumPins);

struct IEnumMediaTypes : IUnknown {
    // Each type from CreateMediaType; the caller frees it with DeleteMediaType.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** clone) = 0;
};
TW_INTERFACE_ID(IEnumMediaTypes, IID_IEnumMediaTypes);
