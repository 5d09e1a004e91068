#pragma once
// The keying filter's control interface, shared by the filter and the control application.
// The setters only store values; the work they cause happens at the next frame.
#include "platform/com/Unknown.h"

// {FD5010A3-8EBE-11CE-8183-00AA00577DA1}
inline constexpr IID IID_IIPEffect{0xfd5010a3, 0x8ebe, 0x11ce, {0x81, 0x83, 0x00, 0xaa, 0x00, 0x57, 0x7d, 0xa1}};
// {8B498501-1218-11CF-ADC4-00A0D100041B}
inline constexpr CLSID CLSID_KeyingFilter{0x8b498501, 0x1218, 0x11cf, {0xad, 0xc4, 0x00, 0xa0, 0xd1, 0x00, 0x04, 0x1b}};
// {8B498502-1218-11CF-ADC4-00A0D100041B}
inline constexpr CLSID CLSID_KeyingFilterPropertyPage{
    0x8b498502, 0x1218, 0x11cf, {0xad, 0xc4, 0x00, 0xa0, 0xd1, 0x00, 0x04, 0x1b}};

// Called on the control application's UI thread (GetEffect and SetEffect also from a property
// page's thread) while frames flow on the streaming thread. The strings are copied; the
// caller may free them after the call.
struct IIPEffect : IUnknown {
    virtual HRESULT GetEffect(int32_t* effect) = 0;
    virtual HRESULT SetEffect(int32_t effect) = 0;
    virtual HRESULT SetBackground(BSTR path, BSTR fallbackPath, uint8_t scroll, uint8_t showOnlyBackground,
                                  int32_t zoom, int32_t upDown, int32_t rightLeft) = 0;
    virtual HRESULT SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror) = 0;
    virtual HRESULT StartMeasurement() = 0;
    // S_FALSE, nothing written, until the measurement has completed.
    virtual HRESULT GetMeasurement(int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue,
                                   double* reserved) = 0;
    virtual HRESULT SetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen,
                              int32_t removeGreenSpill, uint8_t useKey, uint8_t showSelectedAreas,
                              int32_t clipLeft, int32_t clipRight, uint8_t deNoise) = 0;
};
TW_INTERFACE_ID(IIPEffect, IID_IIPEffect);
