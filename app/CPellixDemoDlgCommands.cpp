// The commands of the main dialog's controls.
#include "app/CPellixDemoDlg.h"

#include "app/HtmlDialog.h"
#include "app/WebcamSettings.h"
#include "app/dlgBackgroundSettings.h"
#include "app/dlgMessageSettings.h"

// The settings dialogs work on a built graph: after a failure, or with no size to offer,
// the buttons do nothing.
bool CPellixDemoDlg::SettingsDialogsAvailable() const
{
    return !m_bWebcamFailed && !m_bNoOutputSizes && m_comboOutputFormat.GetCurSel() != CB_ERR;
}

template <class Dialog>
void CPellixDemoDlg::RunSettingsDialog()
{
    if (!SettingsDialogsAvailable())
        return;
    ApplyOutputSize();
    Dialog dialog;
    dialog.m_pDSRender = &m_dsRender;
    dialog.m_pSettings = &m_settings;
    dialog.DoModal();
}

void CPellixDemoDlg::OnBnClickedWebcamSettings()
{
    RunSettingsDialog<WebcamSettings>();
}

void CPellixDemoDlg::OnBnClickedBackgroundSettings()
{
    if (!SettingsDialogsAvailable())
        return;
    m_settings.bMessageChanged = 1;
    m_settings.bBackgroundChanged = 1;
    RunSettingsDialog<dlgBackgroundSettings>();
}

void CPellixDemoDlg::OnBnClickedMessageSettings()
{
    RunSettingsDialog<dlgMessageSettings>();
}

void CPellixDemoDlg::OnCbnSelchangeOutputFormat()
{
    StopGraph();
    m_dsRender.Close();
    CString size;
    m_comboOutputFormat.GetLBText(m_comboOutputFormat.GetCurSel(), size);
    m_settings.sWebcamResolution = size.Str();
    m_settings.Save();
    StartVirtualCamera();
}

void CPellixDemoDlg::OnCbnSelchangeWebcam()
{
    StopGraph();
    m_dsRender.Close();
    // A webcam without a file of its own starts from the settings in effect so far.
    LoadSelectedWebcamSettings();

    // After an open failure the size list keeps the previous webcam's items.
    if (m_comboWebcam.GetCurSel() != CB_ERR && !ListSelectedWebcamSizes())
        return;
    SelectByText(m_comboOutputFormat, m_settings.sWebcamResolution);
    StartVirtualCamera();
}

void CPellixDemoDlg::OnBnClickedHelp()
{
    HtmlDialog dialog;
    dialog.m_url = CString(kHelpSite) + kHelpIndexPath;
    dialog.DoModal();
}

void CPellixDemoDlg::OnBnClickedWhitePaperSetup()
{
    HtmlDialog dialog;
    dialog.m_url = CString(kHelpSite) + kWhitePaperSetupHelpPath;
    dialog.DoModal();
}

void CPellixDemoDlg::SwitchPreview(bool open)
{
    if (m_bWebcamFailed || m_bNoOutputSizes)
        return;
    StopGraph();
    m_settings.bPreviewOpen = open ? 1 : 0;
    StartVirtualCamera();
    m_btnOpenPreview.EnableWindow(open ? FALSE : TRUE);
    m_btnClosePreview.EnableWindow(open ? TRUE : FALSE);
}

void CPellixDemoDlg::OnBnClickedOpenPreview()
{
    SwitchPreview(true);
}

void CPellixDemoDlg::OnBnClickedClosePreview()
{
    SwitchPreview(false);
}

void CPellixDemoDlg::OnBnClickedMirror()
{
    const int state = m_checkMirror.GetCheck();
    if (m_pPellixControl)
        m_pPellixControl->SetMirror(state);
    m_settings.bMirror = state != 0 ? 1 : 0;
    m_settings.Save();
}

void CPellixDemoDlg::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    CDialogEx::OnHScroll(code, position, scrollBar);
}

void CPellixDemoDlg::OnTimer(UINT_PTR id)
{
    CDialogEx::OnTimer(id);
}
