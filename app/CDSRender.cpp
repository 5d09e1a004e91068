// Building the graph: webcam, keying filter and the kit's renderer, connected through
// intelligent connect, with the preview chain beside them.
#include "app/CDSRender.h"

#include "app/CSettings.h"
#include "filter/IIPEffect.h"
#include "kit/PellixControl.h"
#include "platform/com/ComApi.h"

bool CDSRender::BuildGraph(CDeviceEnumerator::CDevice* device)
{
    // A missing entry or moniker fails before anything is created, so Close has nothing to undo.
    if (!device || !device->m_pMoniker)
        return false;
    ComPtr<IBindCtx> context;
    CreateBindCtx(0, context.Receive());
    // The bind result is not checked; the null test below decides.
    device->m_pMoniker->BindToObject(context.Get(), nullptr, IID_IBaseFilter, m_pWebcamFilter.ReceiveVoid());
    if (!m_pWebcamFilter)
        return false;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
            m_pGraph.ReceiveVoid()))
        || !m_pGraph)
        return false;
    if (FAILED(m_pGraph->AddFilter(m_pWebcamFilter.Get(), L"Source Filter")))
        return false;
    // The renderer comes from the kit's control object, so m_pPellixControl must be set before the
    // build.
    if (FAILED(QueryTo(m_pPellixControl, m_pRendererFilter)) || !m_pRendererFilter)
        return false;
    // The renderer is released when it could not join the graph, so m_pRendererFilter never names
    // a filter outside it.
    if (FAILED(m_pGraph->AddFilter(m_pRendererFilter.Get(), L"Pellix Renderer Filter"))) {
        m_pRendererFilter.Reset();
        return false;
    }
    if (!ConnectFilters(m_pWebcamFilter.Get()))
        return false;
    // Success needs both the graph's position and control interfaces.
    return GetControls();
}

bool CDSRender::ConnectFilters(IBaseFilter* webcamFilter)
{
    // Releases the pin that the last Close kept before fetching the new webcam's pin.
    m_pWebcamOutPin.Reset();
    GetPinByDirection(webcamFilter, PINDIR_OUTPUT, m_pWebcamOutPin.Receive());
    if (!m_pWebcamOutPin)
        return false;
    // The size table is filled even before a size is chosen, so the dialog can offer sizes.
    CollectFormats(m_aFormatWidths.data(), m_aFormatHeights.data(), &m_nFormatCount);
    // With no size chosen the build ends here: webcam and renderer sit unconnected and the call
    // counts as success.
    if (m_nOutputWidth == 0)
        return true;
    SelectCaptureFormat(m_nOutputWidth, m_nOutputHeight, m_pWebcamOutPin.Get());

    ComPtr<IPin> rendererInput;
    GetPinByDirection(m_pRendererFilter.Get(), PINDIR_INPUT, rendererInput.Receive());
    if (!rendererInput)
        return false;
    // The creation result is checked only after the settings have been pushed.
    const HRESULT created = CoCreateInstance(
        CLSID_KeyingFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, m_pKeyingFilter.ReceiveVoid());
    // The new filter gets every setting before it joins the graph, with or without it.
    if (m_pSettings) {
        m_pSettings->Load();
        ApplySettings(m_pSettings);
    }
    // A keying filter that cannot be made or added still returns true; the webcam then stays
    // unconnected.
    if (FAILED(created) || !m_pKeyingFilter)
        return true;
    if (FAILED(m_pGraph->AddFilter(m_pKeyingFilter.Get(), L"Transform Filter")))
        return true;

    ComPtr<IEnumPins> pins;
    if (FAILED(m_pKeyingFilter->EnumPins(pins.Receive())) || !pins || FAILED(pins->Reset()))
        return true;
    // Only the first two pins are taken, each stored by its direction; with fewer than two nothing
    // is connected.
    for (int taken = 0; taken < 2; ++taken) {
        ComPtr<IPin> pin;
        if (pins->Next(1, pin.Receive(), nullptr) != S_OK || !pin)
            return true;
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        (direction == PINDIR_INPUT ? m_pKeyingInPin : m_pKeyingOutPin) = pin;
    }
    // Both Connect results are ignored, so a failed link still returns true.
    m_pGraph->Connect(m_pWebcamOutPin.Get(), m_pKeyingInPin.Get());
    m_pGraph->Connect(m_pKeyingOutPin.Get(), rendererInput.Get());
    if (m_pSettings && m_pSettings->bPreviewOpen)
        ShowPreview();
    return true;
}

bool CDSRender::GetControls()
{
    if (FAILED(QueryTo(m_pGraph.Get(), m_pMediaPosition)) || !m_pMediaPosition)
        return false;
    return SUCCEEDED(QueryTo(m_pGraph.Get(), m_pMediaControl)) && m_pMediaControl;
}
