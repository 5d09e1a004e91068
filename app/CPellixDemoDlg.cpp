// The main dialog's start-up, its message map, the system menu, painting and the ways out.
#include "app/CPellixDemoDlg.h"

#include "app/CAboutDlg.h"

#include "platform/com/ComApi.h"
#include "platform/gdiplus/GdiplusStartup.h"
#include "platform/mfc/AfxRuntime.h"
#include "platform/mfc/QtMessageBoxPresenter.h"

BEGIN_MESSAGE_MAP(CPellixDemoDlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_WEBCAM_SETTINGS, &CPellixDemoDlg::OnBnClickedWebcamSettings)
ON_BN_CLICKED(IDC_BUTTON_BACKGROUND_SETTINGS, &CPellixDemoDlg::OnBnClickedBackgroundSettings)
ON_BN_CLICKED(IDC_BUTTON_MESSAGE_SETTINGS, &CPellixDemoDlg::OnBnClickedMessageSettings)
ON_CBN_SELCHANGE(IDC_COMBO_OUTPUT_FORMAT, &CPellixDemoDlg::OnCbnSelchangeOutputFormat)
ON_CBN_SELCHANGE(IDC_COMBO_WEBCAM, &CPellixDemoDlg::OnCbnSelchangeWebcam)
ON_BN_CLICKED(IDC_BUTTON_HELP, &CPellixDemoDlg::OnBnClickedHelp)
ON_BN_CLICKED(IDC_BUTTON_WHITE_PAPER_SETUP, &CPellixDemoDlg::OnBnClickedWhitePaperSetup)
ON_BN_CLICKED(IDC_BUTTON_OPEN_PREVIEW, &CPellixDemoDlg::OnBnClickedOpenPreview)
ON_BN_CLICKED(IDC_BUTTON_CLOSE_PREVIEW, &CPellixDemoDlg::OnBnClickedClosePreview)
ON_BN_CLICKED(IDC_CHECK_MIRROR, &CPellixDemoDlg::OnBnClickedMirror)
ON_BN_CLICKED(IDC_BUTTON_APPLY_OUTPUT_SIZE, &CPellixDemoDlg::ApplyOutputSize)
ON_CBN_SELCHANGE(IDC_COMBO_KIT_CAMERA, &CPellixDemoDlg::OnCbnSelchangeVirtualCamera)
ON_CBN_SELCHANGE(IDC_COMBO_MODE, &CPellixDemoDlg::OnCbnSelchangeMode)
ON_BN_CLICKED(IDC_BUTTON_PICK_IMAGE, &CPellixDemoDlg::OnBnClickedPickImage)
ON_BN_CLICKED(IDC_BUTTON_IDLE_IMAGE, &CPellixDemoDlg::OnBnClickedIdleImage)
ON_BN_CLICKED(IDC_BUTTON_SNAPSHOT, &CPellixDemoDlg::OnBnClickedSnapshot)
ON_BN_CLICKED(IDC_CHECK_KIT_MIRROR, &CPellixDemoDlg::OnBnClickedKitMirror)
ON_BN_CLICKED(IDC_CHECK_OPTION_B, &CPellixDemoDlg::OnBnClickedOptionB)
ON_BN_CLICKED(IDC_CHECK_OPTION_C, &CPellixDemoDlg::OnBnClickedOptionC)
END_MESSAGE_MAP()

CPellixDemoDlg::CPellixDemoDlg(CWnd* pParent)
    : CDialogEx(IDD_PELLIXDEMO_DIALOG, pParent)
    , m_labelWakeup(std::make_unique<mfc::MessageBoxWakeup>([this] {
        // Runs on the UI thread once the notification thread queues a wake-up: the text is copied
        // under the lock and the label set outside it, so the lock is never held across a window
        // call.
        CString text;
        {
            std::lock_guard lock(m_labelLock);
            text = m_pendingLabel;
        }
        SetDlgItemText(IDC_STATIC_APPLICATION_COUNT, text);
    }))
{
    // Without an application object, the icon is found through mfc::FindImage rather than
    // CWinApp::LoadIcon.
    m_hIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : mfc::FindImage(IDR_MAINFRAME);
}

CPellixDemoDlg::~CPellixDemoDlg() = default;

void CPellixDemoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // Attaches the controls to these members; the exchange runs inside CDialogEx::OnInitDialog, so
    // the members are usable only after that call.
    DDX_Control(pDX, IDC_COMBO_OUTPUT_FORMAT, m_comboOutputFormat);
    DDX_Control(pDX, IDC_COMBO_WEBCAM, m_comboWebcam);
    DDX_Control(pDX, IDC_BUTTON_OPEN_PREVIEW, m_btnOpenPreview);
    DDX_Control(pDX, IDC_BUTTON_CLOSE_PREVIEW, m_btnClosePreview);
    DDX_Control(pDX, IDC_CHECK_MIRROR, m_checkMirror);
}

BOOL CPellixDemoDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_bWebcamFailed = 0;
    m_bNoOutputSizes = 0;

    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        CString aboutMenu;
        if (aboutMenu.LoadString(IDS_ABOUTBOX) && !aboutMenu.IsEmpty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The preview is on at start.
    m_btnOpenPreview.EnableWindow(FALSE);
    m_btnClosePreview.EnableWindow(TRUE);

    const Gdiplus::GdiplusStartupInput gdiplusInput;
    // OnDestroy shuts GDI+ down only while this token is nonzero; OnClose zeroes the token as it
    // shuts GDI+ down.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);

    m_settings.sSettingsName = CSettings::kDefaultSettingsName;
    m_settings.Load();
    // Both change flags are raised after the load, overriding the file; the graph object reads
    // this record through the pointer set below.
    m_settings.bMessageChanged = 1;
    m_settings.bBackgroundChanged = 1;
    m_settings.bUseDeviceDefaults = 0;
    m_settings.bPreviewOpen = 1;
    m_dsRender.m_pSettings = &m_settings;

    // Its HRESULT goes unchecked: a failure has shown its own box and returned before listing, so
    // the webcam list stays empty and the empty-list branch below keeps the dialog open.
    CreateRenderer();
    if (m_bWebcamFailed) {
        ShowError(L"No Webcams Detected, program will stop. Please connect a Webcam and restart program.");
        // Reached only when the kit's interface was obtained but no webcam was found; the process
        // ends with code 0 once the box is dismissed.
        ExitProcess(0);
    }
    // Without the kit no webcam is listed: the dialog stays open with empty lists, and the
    // flag keeps the virtual camera, the settings and the preview buttons from acting.
    if (m_comboWebcam.GetCount() == 0) {
        m_bNoOutputSizes = 1;
        return TRUE;
    }

    SelectByText(m_comboWebcam, m_settings.sWebcamName);
    // The default file so records the selected webcam with the settings just loaded.
    LoadSelectedWebcamSettings();

    // Builds the selected webcam's graph to fill the size list; an open failure sets both flags, a
    // webcam without sizes sets m_bNoOutputSizes, and either ends start-up here.
    FillOutputFormats();
    if (m_bWebcamFailed || m_bNoOutputSizes)
        return TRUE;

    // The saved size uses the same text as the list items, so an exact match reselects it;
    // otherwise the first size is taken.
    SelectByText(m_comboOutputFormat, m_settings.sWebcamResolution);
    const std::wstring& path = m_settings.sBackgroundFilePath;
    // Shows only the part after the last slash: "C:/pics/bg.jpg" gives "bg.jpg"; with no slash,
    // rfind gives npos, npos + 1 wraps to 0 and the whole path is shown.
    SetDlgItemText(IDC_STATIC_BACKGROUND_FILE, path.substr(path.rfind(L'/') + 1).c_str());
    if (m_pPellixControl)
        m_pPellixControl->SetMirror(m_settings.bMirror ? 1 : 0);
    m_checkMirror.SetCheck(m_settings.bMirror ? BST_CHECKED : BST_UNCHECKED);
    StartVirtualCamera();
    return TRUE;
}

HRESULT CPellixDemoDlg::CreateRenderer()
{
    CoInitialize(nullptr);
    // The renderer is created in process; without its registration this fails and nothing else is
    // set up.
    HRESULT hr = CoCreateInstance(CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
        IID_IBaseFilter, m_pRenderer.ReceiveVoid());
    if (FAILED(hr) || !m_pRenderer) {
        ShowError(L"PellixRenderer filter not registered!");
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = QueryTo(m_pRenderer.Get(), m_pPellixControl);
    if (FAILED(hr) || !m_pPellixControl) {
        ShowError(L"Pellix Driver not installed!");
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // Lent as a raw pointer; StopAll clears the graph object's copy when it releases the
    // interface.
    m_dsRender.m_pPellixControl = m_pPellixControl.Get();

    m_devices.Enumerate();
    for (const auto& webcam : m_devices.m_webcams) {
        const int item = m_comboWebcam.AddString(webcam->m_name.c_str());
        // Each item's data is the entry owned by m_devices; StopAll clears these pointers before
        // it deletes the entries.
        m_comboWebcam.SetItemDataPtr(item, webcam.get());
    }
    if (m_devices.m_webcams.empty())
        m_bWebcamFailed = 1;
    else
        m_comboWebcam.SetCurSel(0);

    ListKitCameras();
    return S_OK;
}

void CPellixDemoDlg::FillOutputFormats()
{
    // The bool result is dropped: callers read m_bWebcamFailed and m_bNoOutputSizes instead.
    if (m_comboWebcam.GetCurSel() != CB_ERR)
        ListSelectedWebcamSizes();
}

void CPellixDemoDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system uses the low four bits of a system command, so they are masked off before the
    // compare.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialogEx::OnSysCommand(id, lParam);
}

void CPellixDemoDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    // Minimized: the icon background is erased first, then the icon is drawn centred; with a
    // 36-pixel client and a 32-pixel icon, the offset is (36 - 32 + 1) / 2 = 2.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    CRect client;
    GetClientRect(&client);
    dc.DrawIcon((client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2, m_hIcon);
}

HCURSOR CPellixDemoDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CPellixDemoDlg::OnClose()
{
    StopAll();
    // Zeroing the token lets OnDestroy skip a second shutdown; its second StopAll finds nothing
    // left to release.
    Gdiplus::GdiplusShutdown(std::exchange(m_gdiplusToken, 0));
    CDialogEx::OnClose();
}

// Every way out; GDI+ is shut down here when the close box has not done it.
void CPellixDemoDlg::OnDestroy()
{
    StopAll();
    if (m_gdiplusToken != 0)
        Gdiplus::GdiplusShutdown(std::exchange(m_gdiplusToken, 0));
    CDialogEx::OnDestroy();
}

void CPellixDemoDlg::ShowError(LPCTSTR text)
{
    MessageBox(text, L"Error", MB_OK | MB_ICONSTOP);
}
