/*
 * Builds the About box on its dialog template and registers the help and about resources.
 */
#include "app/CAboutDlg.h"

#include "app/HelpAndAboutResources.h"

IMPLEMENT_DYNAMIC(CAboutDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialogEx(IDD)
{
    RegisterHelpAndAboutResources();
}
