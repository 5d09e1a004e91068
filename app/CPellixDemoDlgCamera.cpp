// The main dialog's core operations: the selected webcam's settings, the output size, starting
// the virtual camera, stopping everything, and the lists they work on.
#include "app/CPellixDemoDlg.h"

void CPellixDemoDlg::LoadSelectedWebcamSettings()
{
    CString name;
    m_comboWebcam.GetLBText(m_comboWebcam.GetCurSel(), name);
    m_settings.sWebcamName = name.Str();
    m_settings.sSettingsName = CSettings::kDefaultSettingsName;
    m_settings.Save();
    m_settings.sSettingsName = m_settings.sWebcamName;
    m_settings.Load();
}

void CPellixDemoDlg::ApplyOutputSize()
{
    if (!m_pPellixControl)
        return;
    const int selected = m_comboOutputFormat.GetCurSel();
    if (selected == CB_ERR)
        return;
    CString size;
    m_comboOutputFormat.GetLBText(selected, size);
    // "  640W,  480H": the width ends before the "W" that precedes the comma.
    const int comma = size.Find(L',');
    if (comma < 0)
        return;
    const int width = _wtoi(size.Left(comma - 1));
    const int height = _wtoi(size.Mid(comma + 1));
    if (width <= 0 || height <= 0)
        return;
    m_pPellixControl->SetOutputFormat(width, height, 25, 0, 1);
    m_dsRender.m_nOutputWidth = width;
    m_dsRender.m_nOutputHeight = height;
}

void CPellixDemoDlg::StartVirtualCamera()
{
    if (m_bNoOutputSizes)
        return;
    ApplyOutputSize();
    m_dsRender.Close();
    m_settings.bMessageChanged = 1;
    m_settings.bBackgroundChanged = 1;
    // No size to offer (every size of the webcam is 3000 pixels wide or more): the virtual
    // camera stays stopped.
    if (m_comboWebcam.GetCurSel() == CB_ERR || m_comboOutputFormat.GetCurSel() == CB_ERR)
        return;
    m_bWebcamFailed = 0;
    if (!m_dsRender.BuildGraph(SelectedWebcam())) {
        WebcamFailed();
        return;
    }
    const HRESULT run = m_dsRender.m_pMediaControl ? m_dsRender.m_pMediaControl->Run() : E_POINTER;
    if (run != S_OK && run != S_FALSE)
        ShowError(L"Webcan is in use. Close other applications that are using this webcam or choose another webcam.");
    m_dsRender.ApplySettings(&m_settings);
}

void CPellixDemoDlg::StopAll()
{
    // The notification thread uses the kit's interface: it ends before the interface goes.
    EndNotifyThread();
    m_pRenderer.Reset();
    m_pPellixControl.Reset();
    // The graph object's copy was only lent; its own references keep the renderer until Close.
    m_dsRender.m_pPellixControl = nullptr;
    // The list keeps its items, but none leads to a deleted entry.
    for (int item = 0; item < m_comboWebcam.GetCount(); ++item)
        m_comboWebcam.SetItemDataPtr(item, nullptr);
    for (auto& webcam : m_devices.m_webcams)
        webcam.reset();
    m_dsRender.Close();
}

void CPellixDemoDlg::StopGraph()
{
    if (m_pPellixControl && m_dsRender.m_pMediaControl)
        m_dsRender.m_pMediaControl->Stop();
}

bool CPellixDemoDlg::ListSelectedWebcamSizes()
{
    m_bWebcamFailed = 0;
    // No output size chosen yet, or the previous webcam's: the graph is built, not run.
    if (!m_dsRender.BuildGraph(SelectedWebcam())) {
        WebcamFailed();
        return true;
    }
    m_comboOutputFormat.ResetContent();
    m_bNoOutputSizes = 0;
    if (m_dsRender.m_nFormatCount == 0) {
        ShowError(L"Selected webcam does not report any output sizes, please choose another webcam.");
        m_bNoOutputSizes = 1;
        return false;
    }
    for (int32_t i = 0; i < m_dsRender.m_nFormatCount; ++i) {
        if (m_dsRender.m_aFormatWidths[i] >= 3000)
            continue;
        CString item;
        item.Format(L" % dW, % dH", m_dsRender.m_aFormatWidths[i], m_dsRender.m_aFormatHeights[i]);
        m_comboOutputFormat.AddString(item);
    }
    return true;
}

void CPellixDemoDlg::WebcamFailed()
{
    ShowError(L"Could not open selected webcam, please choose another webcam.");
    m_bWebcamFailed = 1;
    m_bNoOutputSizes = 1;
}

void CPellixDemoDlg::SelectByText(CComboBox& list, const std::wstring& text)
{
    const int found = list.FindStringExact(0, text.c_str());
    list.SetCurSel(found != CB_ERR ? found : 0);
}

CDeviceEnumerator::CDevice* CPellixDemoDlg::SelectedWebcam() const
{
    const int selected = m_comboWebcam.GetCurSel();
    return selected == CB_ERR ? nullptr : static_cast<CDeviceEnumerator::CDevice*>(m_comboWebcam.GetItemDataPtr(selected));
}
