#pragma once
// The file-open (and save) dialog. The filter is the framework's text form: pairs of a name
// and its patterns separated by '|', patterns by ';', ended by "||"
// ("Image files|*.jpg; *.jpeg;||"). OFN_FILEMUSTEXIST accepts only an existing file. Unless the
// initial file name names a folder, the dialog opens in the user's Pictures folder, else
// Documents, else the home folder. User-interface thread only.
#include "platform/mfc/CWnd.h"

#include <QStringList>

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog : public CWnd {
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
        CWnd* pParentWnd = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);

    // IDOK with a chosen file, IDCANCEL otherwise. Owned by the active modal dialog when no
    // parent is given.
    virtual INT_PTR DoModal();
    // The chosen file's full path.
    CString GetPathName() const;
    // Its name with extension, without folder.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

private:
    bool m_open;
    std::wstring m_defaultExtension;
    std::wstring m_fileName;
    DWORD m_flags;
    std::wstring m_filter;
    CWnd* m_pParentWnd;
    std::wstring m_path;
};

namespace mfc {
// The Qt name filters of a filter text ("Image files (*.jpg *.jpeg)").
QStringList FileDialogFilters(const std::wstring& filter);
// The folder a dialog opens in when it is given none.
QString DefaultFileDialogFolder();
} // namespace mfc
