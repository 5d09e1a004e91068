#pragma once
// The About box: the program's name and version, closed with OK, Esc or the close box.
#include "platform/mfc/CDialog.h"

class CAboutDlg : public CDialogEx {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    enum { IDD = 100 };

    CAboutDlg();

protected:
    DECLARE_MESSAGE_MAP()
};
