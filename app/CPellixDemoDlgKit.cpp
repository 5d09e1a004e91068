// The kit demo commands: the kit device, mode and options, the background and idle pictures,
// the snapshot, and the label that counts the programs using the kit's device, kept current by
// a notification thread. Their controls (1002 to 1031) are not on template 102.
#include "app/CPellixDemoDlg.h"

#include "app/SetupClock.h"
#include "app/WriteBmp24.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/kernel/Kernel.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellFolders.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

std::wstring KnownFolder(int folder)
{
    WCHAR path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

// Writes the picture in file as the idle picture's file; true when it was written.
bool WriteIdlePicture(const std::wstring& file, const std::wstring& idlePath)
{
    Gdiplus::Bitmap picture(file.c_str());
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(picture.GetWidth()), static_cast<INT>(picture.GetHeight()));
    Gdiplus::BitmapData locked;
    if (picture.LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat24bppRGB, &locked) != Gdiplus::Ok)
        return false;
    const int written = WriteBmp24(idlePath.c_str(), static_cast<const BYTE*>(locked.Scan0),
        static_cast<int>(locked.Width), static_cast<int>(locked.Height), locked.Stride);
    picture.UnlockBits(&locked);
    return written == 1;
}

} // namespace

void CPellixDemoDlg::ListKitCameras()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMBO_KIT_CAMERA));
    for (const auto& kitCamera : m_devices.m_virtualCameras) {
        if (m_selectedKitCamera == nullptr)
            m_selectedKitCamera = kitCamera.get();
        if (list)
            list->SetItemDataPtr(list->AddString(kitCamera->m_name.c_str()), kitCamera.get());
    }
    if (list) {
        list->SetCurSel(0);
        list->EnableWindow(m_devices.m_virtualCameras.size() >= 2);
    }
    if (m_selectedKitCamera)
        SetDlgItemText(IDC_STATIC_KIT_CAMERA, m_selectedKitCamera->m_name.c_str());
}

void CPellixDemoDlg::OnCbnSelchangeVirtualCamera()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMBO_KIT_CAMERA));
    if (!list || list->GetCurSel() == CB_ERR)
        return;
    auto* chosen = static_cast<CDeviceEnumerator::CDevice*>(list->GetItemDataPtr(list->GetCurSel()));
    if (chosen == nullptr || chosen == m_selectedKitCamera)
        return;
    m_dsRender.Close();
    (m_dsRender.m_pSetupClock ? *m_dsRender.m_pSetupClock : RealSetupClock()).Sleep(1000);
    if (m_selectedKitCamera)
        EndNotifyThread();
    m_selectedKitCamera = chosen;
    if (m_pPellixControl)
        m_pPellixControl->SelectDevice(chosen->m_name.c_str());
    SetDlgItemText(IDC_STATIC_KIT_CAMERA, chosen->m_name.c_str());
    UpdateApplicationCount();

    // The thread's event is made here, so that its end can always wake it.
    m_notifyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_notifyRunning = 1;
    m_notifyThread = CreateThread(nullptr, 0, &CPellixDemoDlg::NotifyThreadProc, this, 0, nullptr);
}

void CPellixDemoDlg::EndNotifyThread()
{
    m_notifyRunning = 0;
    if (m_pPellixControl)
        m_pPellixControl->SetNotifyEvent(0);
    if (m_notifyEvent)
        SetEvent(m_notifyEvent);
    if (m_notifyThread) {
        WaitForSingleObject(m_notifyThread, INFINITE);
        CloseHandle(m_notifyThread);
        m_notifyThread = nullptr;
    }
    // The kit holds the event by a reference of its own until it lets go of it.
    if (m_notifyEvent) {
        CloseHandle(m_notifyEvent);
        m_notifyEvent = nullptr;
    }
}

DWORD CPellixDemoDlg::NotifyThreadProc(LPVOID parameter)
{
    auto* dialog = static_cast<CPellixDemoDlg*>(parameter);
    HANDLE event = dialog->m_notifyEvent;
    // Without an event (none could be made) there is nothing to wait for: 0 would end the
    // kit's notifications rather than start them.
    if (!event || !dialog->m_pPellixControl
        || FAILED(dialog->m_pPellixControl->SetNotifyEvent(
            static_cast<LONGLONG>(reinterpret_cast<intptr_t>(event)))))
        return 0;
    while (dialog->m_notifyRunning) {
        if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0 || !dialog->m_notifyRunning)
            return 0;
        dialog->UpdateApplicationCount();
    }
    return 0;
}

void CPellixDemoDlg::UpdateApplicationCount()
{
    if (!m_pPellixControl)
        return;
    int count = 0;
    m_pPellixControl->GetApplicationCount(&count);
    CString text;
    if (count == 1)
        text = L"1 application is ";
    else if (count > 1)
        text.Format(L"%d applications are ", count);
    else
        text = L"No application is ";
    text += L"using Pellix.";
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        SetDlgItemText(IDC_STATIC_APPLICATION_COUNT, text);
        return;
    }
    // Never waits for the UI thread, which may be waiting for this thread to end: the text is
    // left under the lock and the UI thread woken to show it.
    {
        std::lock_guard lock(m_labelLock);
        m_pendingLabel = text;
    }
    QMetaObject::invokeMethod(m_labelWakeup.get(), "Wake", Qt::QueuedConnection);
}

void CPellixDemoDlg::OnCbnSelchangeMode()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMBO_MODE));
    if (!m_pPellixControl || !list || list->GetCurSel() == CB_ERR)
        return;
    m_pPellixControl->SetMode(std::clamp(list->GetCurSel(), 0, 2));
}

int CPellixDemoDlg::KitCheckState(int id)
{
    return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
}

void CPellixDemoDlg::OnBnClickedKitMirror()
{
    if (m_pPellixControl)
        m_pPellixControl->SetMirror(KitCheckState(IDC_CHECK_KIT_MIRROR));
}

void CPellixDemoDlg::OnBnClickedOptionB()
{
    if (m_pPellixControl)
        m_pPellixControl->SetOptionB(KitCheckState(IDC_CHECK_OPTION_B));
}

void CPellixDemoDlg::OnBnClickedOptionC()
{
    if (m_pPellixControl)
        m_pPellixControl->SetOptionC(KitCheckState(IDC_CHECK_OPTION_C));
}

void CPellixDemoDlg::OnBnClickedPickImage()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg;||");
    if (dialog.DoModal() != IDOK)
        return;
    m_settings.sBackgroundFilePath = dialog.GetPathName().Str();
    SetDlgItemText(IDC_STATIC_BACKGROUND_FILE, dialog.GetFileName());
    m_settings.Save();
}

void CPellixDemoDlg::OnBnClickedIdleImage()
{
    if (!m_pPellixControl)
        return;
    std::wstring idlePath;
    if (const std::wstring data = KnownFolder(CSIDL_LOCAL_APPDATA); !data.empty()) {
        const std::wstring folder = data + L"/Quillon/PellixSDK";
        SHCreateDirectory(nullptr, folder.c_str());
        idlePath = folder + L"/pellix_idle.bmp";
    }
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Image files|*.jpg; *.jpeg; *.png; *.bmp||");
    if (dialog.DoModal() != IDOK) {
        m_pPellixControl->SetIdleImage(L"");
        return;
    }
    SetDlgItemText(IDC_STATIC_IDLE_FILE, dialog.GetFileName());
    if (WriteIdlePicture(dialog.GetPathName().Str(), idlePath))
        m_pPellixControl->SetIdleImage(idlePath.c_str());
}

void CPellixDemoDlg::OnBnClickedSnapshot()
{
    const std::wstring pictures = KnownFolder(CSIDL_MYPICTURES);
    const std::wstring path = pictures.empty() ? std::wstring() : pictures + L"/snapshot.bmp";
    // The file manager is shown the file only once the kit has written it.
    if (!m_pPellixControl || FAILED(m_pPellixControl->SaveSnapshot(path.c_str())))
        return;
    const std::wstring parameters = L"/e,/select," + path;
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = L"explorer.exe";
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWDEFAULT;
    ShellExecuteExW(&info);
}
