#pragma once
// The main dialog (template 102): lists the webcams and their output sizes, starts the virtual
// camera and keeps it running while the user switches webcam, size, preview and mirroring.
// It owns the settings record, the graph object, the device enumerator and the kit's renderer
// for the whole run; the settings dialogs borrow the record and the graph object.
//
// User-interface thread only, every member; none re-entrant. The two flags: while
// m_bNoOutputSizes is set StartVirtualCamera does nothing; while either is set the settings
// and preview buttons do nothing.
#include "app/CDSRender.h"
#include "app/CDeviceEnumerator.h"
#include "app/CSettings.h"
#include "app/res/Resource.h"
#include "kit/PellixControl.h"
#include "platform/mfc/Afx.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

class CPellixDemoDlg : public CDialogEx {
public:
    explicit CPellixDemoDlg(CWnd* pParent = nullptr);
    ~CPellixDemoDlg() override;

    // Creates the kit's renderer, lists the webcams; the HRESULT of the first failing step.
    HRESULT CreateRenderer();
    // Builds the graph of the selected webcam only to list its output sizes.
    void FillOutputFormats();
    // Tells the kit the selected output size and keeps it for the next graph build. Without a
    // selected size, or one that is not a positive "W, H" pair, tells nothing and keeps the size.
    void ApplyOutputSize();
    // Builds the whole graph for the selected webcam and size and runs it.
    void StartVirtualCamera();
    // Switches the kit's notification off, releases the kit, deletes the webcam entries and
    // closes the graph; a second run releases nothing.
    void StopAll();

    // The kit demo commands (controls 1002 to 1031, which template 102 lacks).
    // The label 1024: how many programs use the selected kit device. [UI thread; the
    // notification thread, which hands the text to the UI thread]
    void UpdateApplicationCount();
    // Waits for the kit's count to change and updates the label each time, until
    // m_notifyRunning is cleared and its event set. Exit code 0.
    static DWORD NotifyThreadProc(LPVOID dialog);

    CDeviceEnumerator::CDevice* m_selectedKitCamera = nullptr; // borrowed from m_devices
    ULONG_PTR m_gdiplusToken = 0;
    CDeviceEnumerator m_devices;
    ComPtr<IBaseFilter> m_pRenderer;
    ComPtr<IPellixControl> m_pPellixControl; // lent to m_dsRender
    CDSRender m_dsRender;
    // Keeps the kit's notification thread looping; read on that thread.
    std::atomic<int32_t> m_notifyRunning {0};
    HANDLE m_notifyThread = nullptr;
    // The event the kit sets for the notification thread; also set to wake it for its end.
    HANDLE m_notifyEvent = nullptr;
    BYTE m_bWebcamFailed = 0;
    BYTE m_bNoOutputSizes = 0;
    CSettings m_settings;
    HICON m_hIcon = nullptr;
    CComboBox m_comboOutputFormat;
    CComboBox m_comboWebcam;
    CButton m_btnOpenPreview;
    CButton m_btnClosePreview;
    CButton m_checkMirror;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnDestroy();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnTimer(UINT_PTR id);

    void OnBnClickedWebcamSettings();
    void OnBnClickedBackgroundSettings();
    void OnBnClickedMessageSettings();
    void OnCbnSelchangeOutputFormat();
    void OnCbnSelchangeWebcam();
    void OnBnClickedHelp();
    void OnBnClickedWhitePaperSetup();
    void OnBnClickedOpenPreview();
    void OnBnClickedClosePreview();
    void OnBnClickedMirror();
    void OnCbnSelchangeVirtualCamera();
    void OnCbnSelchangeMode();
    void OnBnClickedPickImage();
    void OnBnClickedIdleImage();
    void OnBnClickedSnapshot();
    void OnBnClickedKitMirror();
    void OnBnClickedOptionB();
    void OnBnClickedOptionC();

    DECLARE_MESSAGE_MAP()

private:
    // An error box owned by the dialog: caption "Error", stop icon, OK.
    void ShowError(LPCTSTR text);
    // Stops the graph when both the kit and the graph's media control are there.
    void StopGraph();
    // Builds the graph of the selected webcam and lists its sizes narrower than 3000 pixels in
    // list 1011, in table order, as " % dW, % dH". false when the webcam reports no size (the
    // caller stops there); true also after an open failure, which leaves the list as it was.
    bool ListSelectedWebcamSizes();
    // The box for a webcam that cannot be opened; sets both flags.
    void WebcamFailed();
    // Selects the item whose text equals text (letter case aside, searching from the second
    // item and wrapping), else item 0.
    static void SelectByText(CComboBox& list, const std::wstring& text);
    // The selected item of list 1014 becomes the record's webcam: the default file takes the
    // settings in effect so far under its name, then the webcam's own file (else the default
    // one) is loaded.
    void LoadSelectedWebcamSettings();
    // The webcam entry of the selected item of list 1014; null when none is selected or the
    // entry is gone.
    CDeviceEnumerator::CDevice* SelectedWebcam() const;
    bool SettingsDialogsAvailable() const;
    // A settings button: tells the kit the output size again and runs the dialog on the
    // running graph and the record.
    template <class Dialog>
    void RunSettingsDialog();
    // A preview button: rebuilds the graph with or without the preview.
    void SwitchPreview(bool open);
    // Lists the kit's devices in 1030 and names the first in 1026.
    void ListKitCameras();
    // Ends the notification thread, if one runs, and waits for it.
    void EndNotifyThread();
    // A kit check box (1028, 1029, 1031): its state, 1 when ticked.
    int KitCheckState(int id);

    // The label text the notification thread hands to the UI thread, under its lock; the
    // wake-up, queued to the UI thread, shows it (dropped once the dialog is gone).
    std::mutex m_labelLock;
    CString m_pendingLabel;
    std::unique_ptr<QObject> m_labelWakeup;
};
