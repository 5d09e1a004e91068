// Tearing the graph down: stop, remove the webcam chain, release every interface, hide the
// preview window. Every pointer released is cleared, so a second Close finds nothing.
#include "app/CDSRender.h"

void GetPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.Receive())) || !pins)
        return;
    ComPtr<IPin> candidate;
    while (pins->Next(1, candidate.Receive(), nullptr) == S_OK && candidate) {
        PIN_DIRECTION found = PINDIR_INPUT;
        if (SUCCEEDED(candidate->QueryDirection(&found)) && found == direction) {
            *pin = candidate.Detach();
            return;
        }
    }
}

HRESULT CDSRender::Close()
{
    HRESULT result = S_OK;
    // Stop's result is what Close returns; every later step's result is ignored.
    if (m_pMediaControl)
        result = m_pMediaControl->Stop();
    if (m_pWebcamFilter) {
        // Everything downstream goes first, while the webcam's connections still lead to it.
        RemoveDownstream(m_pGraph.Get(), m_pWebcamFilter.Get());
        if (m_pGraph)
            m_pGraph->RemoveFilter(m_pWebcamFilter.Get());
    }
    m_pWebcamFilter.Reset();
    m_pRendererFilter.Reset();
    m_pKeyingFilter.Reset();
    m_pKeyingInPin.Reset();
    m_pKeyingOutPin.Reset();
    m_pMediaPosition.Reset();
    m_pMediaControl.Reset();
    m_pGraph.Reset();
    // The window is hidden and loses its owner before release, so it does not stay on screen after
    // the graph is gone.
    if (m_pVideoWindow) {
        m_pVideoWindow->put_Visible(OAFALSE);
        m_pVideoWindow->put_Owner(0);
        m_pVideoWindow.Reset();
    }
    return result;
}

void CDSRender::RemoveDownstream(IGraphBuilder* graph, IBaseFilter* filter)
{
    if (!graph || !filter)
        return;
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Receive())) || !pins || FAILED(pins->Reset()))
        return;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Receive(), nullptr) == S_OK && pin) {
        ComPtr<IPin> peer;
        pin->ConnectedTo(peer.Receive());
        if (!peer)
            continue;
        PIN_INFO info {};
        // A peer whose information cannot be read ends the walk over this filter's remaining pins.
        if (FAILED(peer->QueryPinInfo(&info)))
            return;
        // Adopt takes over the reference QueryPinInfo added, releasing it at the end of each pass.
        const ComPtr<IBaseFilter> peerFilter = ComPtr<IBaseFilter>::Adopt(info.pFilter);
        // Only peers with input pins lie downstream; upstream connections are left alone.
        if (info.dir != PINDIR_INPUT)
            continue;
        // Recursing before disconnecting removes the deepest filters first.
        RemoveDownstream(graph, peerFilter.Get());
        graph->Disconnect(peer.Get());
        graph->Disconnect(pin.Get());
        graph->RemoveFilter(peerFilter.Get());
    }
}
