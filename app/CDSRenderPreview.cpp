// The preview chain: the kit's "Virtual Camera" read back into the preview renderer's window,
// so the user sees what other programs receive. Every failure leaves the preview out, silently.
#include "app/CDSRender.h"

#include "app/DeviceFriendlyName.h"
#include "app/PreviewWindowSize.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/Capture.h"
#include "platform/dshow/FilterMapper.h"

#include <cstdio>
#include <cwctype>
#include <string_view>

namespace {

// Device names are compared with this exactly, letter case included.
constexpr std::wstring_view kVirtualCameraName = L"Virtual Camera";
// A captioned pop-up, visible, without a system menu and so without a close box.
constexpr LONG kPreviewWindowStyle = static_cast<LONG>(0x90C000C0u);

// Unequal lengths never match; otherwise each pair of characters is lowered with towlower, so
// "capture" matches "Capture".
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

} // namespace

ComPtr<IBaseFilter> FindVirtualCameraFilter()
{
    ComPtr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_ICreateDevEnum,
            devices.ReceiveVoid()))
        || !devices)
        return {};
    ComPtr<IEnumMoniker> monikers;
    // Anything but S_OK counts as no devices, including S_FALSE for an empty category.
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(), 0) != S_OK || !monikers)
        return {};
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK && moniker) {
        // Unlike pin names, the friendly name must match letter for letter.
        if (ReadFriendlyName(moniker.Get()) != kVirtualCameraName)
            continue;
        ComPtr<IBaseFilter> filter;
        // The search ends at the first matching name; if binding fails the result is empty and
        // later matches are not tried.
        moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid());
        return filter;
    }
    return {};
}

ComPtr<IPin> FindPinByName(IBaseFilter* filter, const wchar_t* name)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.Receive())) || !pins)
        return {};
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Receive(), nullptr) == S_OK && pin) {
        PIN_INFO info {};
        // A pin whose information cannot be read is skipped, not treated as a failure.
        if (FAILED(pin->QueryPinInfo(&info)))
            continue;
        // QueryPinInfo adds a reference to the owning filter; it is released here because only the
        // name is needed.
        if (info.pFilter)
            info.pFilter->Release();
        // Forces a terminator so the comparison cannot run past the name buffer.
        info.achName[MAX_PIN_NAME - 1] = L'\0';
        if (EqualIgnoringCase(info.achName, name))
            return pin;
    }
    // Printed only after every pin has been tried without a match.
    std::fputs("Pin not found!\n", stdout);
    std::fflush(stdout);
    return {};
}

bool CDSRender::ShowPreview()
{
    const ComPtr<IBaseFilter> camera = FindVirtualCameraFilter();
    // Every early return gives true: the preview is left out while the graph it was added to
    // stands.
    if (!camera || FAILED(m_pGraph->AddFilter(camera.Get(), L"Virtual Camera")))
        return true;
    ComPtr<IBaseFilter> renderer;
    if (FAILED(CoCreateInstance(
            CLSID_VideoMixingRenderer9, nullptr, CLSCTX_ALL, IID_IBaseFilter, renderer.ReceiveVoid()))
        || !renderer)
        return true;
    if (FAILED(m_pGraph->AddFilter(renderer.Get(), L"Video Renderer2")))
        return true;
    // These are the pin names the two filters are searched for, letter case aside.
    const ComPtr<IPin> input = FindPinByName(renderer.Get(), L"VMR Input0");
    const ComPtr<IPin> capture = FindPinByName(camera.Get(), L"Capture");
    if (!input || !capture || FAILED(m_pGraph->ConnectDirect(capture.Get(), input.Get(), nullptr)))
        return true;

    // A window interface kept from an earlier preview is reused instead of queried again.
    if (!m_pVideoWindow && (FAILED(QueryTo(m_pGraph.Get(), m_pVideoWindow)) || !m_pVideoWindow))
        return true;
    // An output size without proportions sizes no window; the chain stands all the same.
    if (const auto size = PreviewWindowSizeFor(m_nOutputWidth, m_nOutputHeight))
        m_pVideoWindow->SetWindowPosition(0, 0, size->width, size->height);
    // The caption is freed right after the call; if allocation fails, the window keeps its default
    // caption.
    if (BSTR caption = SysAllocString(L"Preview Window")) {
        m_pVideoWindow->put_Caption(caption);
        SysFreeString(caption);
    }
    m_pVideoWindow->put_WindowStyle(kPreviewWindowStyle);
    return true;
}
