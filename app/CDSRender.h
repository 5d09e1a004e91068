#pragma once
// The graph object: the control application's filter graph. The chosen webcam feeds the keying
// filter, the keying filter feeds the kit's renderer, and while the preview is wanted a second
// chain shows the kit's "Virtual Camera" in the preview window. It lists the webcam's frame
// sizes, chooses its capture format, hands the settings to the keying filter and the camera,
// runs the automatic white-paper setup, and tears the graph down again.
//
// User-interface thread only, every operation. The main dialog writes m_pSettings,
// m_pPellixControl, m_nOutputWidth and m_nOutputHeight, reads the size table and runs and
// stops the graph through m_pMediaControl.
#include "app/CDeviceEnumerator.h"
#include "platform/dshow/Graph.h"
#include "platform/dshow/VideoWindow.h"

#include <array>
#include <cstdint>

class CSettings;
class SetupClock;
struct IPellixControl;

class CDSRender {
public:
    static constexpr int kMaxFormats = 600;

    CDSRender() = default;
    // Releases m_pWebcamOutPin; the owner closes the graph before.
    virtual ~CDSRender() = default;
    CDSRender(const CDSRender&) = delete;
    CDSRender& operator=(const CDSRender&) = delete;

    // Builds the graph for the entry's webcam: with no output size chosen it only adds the
    // webcam and the renderer and lists the sizes; with one it builds the whole graph. false
    // on the first failing step, leaving what was made for Close. The caller closes any
    // previous graph first.
    bool BuildGraph(CDeviceEnumerator::CDevice* device);
    // The build after both filters are in the graph: sizes, capture format, keying filter,
    // settings, connections, preview.
    bool ConnectFilters(IBaseFilter* webcamFilter);
    // The graph's IMediaPosition and IMediaControl.
    bool GetControls();
    // The distinct frame sizes of m_pWebcamOutPin in first-met order, at most kMaxFormats.
    void CollectFormats(int32_t* widths, int32_t* heights, int32_t* count);
    // Stops the graph, removes the webcam and everything downstream of it and releases every
    // interface but m_pWebcamOutPin. The result of IMediaControl::Stop, or S_OK without one.
    HRESULT Close();
    // Disconnects and removes every filter downstream of filter, deepest first.
    void RemoveDownstream(IGraphBuilder* graph, IBaseFilter* filter);
    // Adds the preview chain: "Virtual Camera" into the preview renderer, and sets up its
    // window. Always true; a missing piece leaves the preview out.
    bool ShowPreview();

    // Pushes the record into the keying filter (background and message when changed, the
    // keying always) and the eleven camera properties into the webcam.
    void ApplySettings(CSettings* settings);
    // Tunes exposure, brightness, contrast and white balance on a sheet of white paper, then
    // applies and saves the record. Waits through m_pSetupClock.
    void AutoSetup(CSettings* settings);

    CSettings* m_pSettings = nullptr; // borrowed: the main dialog's record
    IPellixControl* m_pPellixControl = nullptr; // borrowed: the main dialog's kit control
    ComPtr<IGraphBuilder> m_pGraph;
    ComPtr<IMediaControl> m_pMediaControl;
    ComPtr<IMediaPosition> m_pMediaPosition;
    ComPtr<IBaseFilter> m_pRendererFilter;
    ComPtr<IBaseFilter> m_pWebcamFilter;
    ComPtr<IPin> m_pWebcamOutPin; // kept by Close, released by the next ConnectFilters
    ComPtr<IVideoWindow> m_pVideoWindow;
    int32_t m_nOutputWidth = 0; // 0: no size chosen yet
    int32_t m_nOutputHeight = 0;
    ComPtr<IPin> m_pKeyingInPin;
    ComPtr<IPin> m_pKeyingOutPin;
    ComPtr<IBaseFilter> m_pKeyingFilter;
    std::array<int32_t, kMaxFormats> m_aFormatHeights {};
    std::array<int32_t, kMaxFormats> m_aFormatWidths {};
    int32_t m_nFormatCount = 0;
    // What the automatic setup waits with; null means the real clock, whose waits go on
    // painting but take no user input. Tests set their own.
    SetupClock* m_pSetupClock = nullptr;
};

// The filter's first pin of that direction, as a new reference into *pin; *pin is left
// untouched when there is none.
void GetPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin);
// Sets the pin's capture format to its first type of the size nearest to width x height,
// when that type states a bit rate; otherwise the pin keeps its format.
HRESULT SelectCaptureFormat(int32_t width, int32_t height, IPin* pin);
// The first video input device named exactly "Virtual Camera", or empty.
ComPtr<IBaseFilter> FindVirtualCameraFilter();
// The filter's first pin of that name, letter case aside, or empty after the line
// "Pin not found!" on the standard output.
ComPtr<IPin> FindPinByName(IBaseFilter* filter, const wchar_t* name);
