/*
 * Shows a Qt file dialog set up from the framework's open or save arguments and keeps the chosen
 * path for the getters. The constructor only stores its arguments, with null texts turned into
 * empty ones. DoModal converts the filter text through FileDialogFilters, picks the start folder
 * through DefaultFileDialogFolder, and writes m_path only when the user accepts. GetFileName,
 * GetFileExt and GetFileTitle split m_path with std::filesystem, so they describe the last
 * accepted choice and are empty before there is one.
 */
#include "platform/mfc/CFileDialog.h"

#include "platform/com/Text.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/QtText.h"
#include "platform/shell/ShellFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <filesystem>

IMPLEMENT_DYNAMIC(CFileDialog, CWnd)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
    LPCTSTR filter, CWnd* pParentWnd, DWORD, BOOL)
    : m_open(openFileDialog != FALSE)
    , m_defaultExtension(defaultExtension != nullptr ? defaultExtension : L"")
    , m_fileName(fileName != nullptr ? fileName : L"")
    , m_flags(flags)
    , m_filter(filter != nullptr ? filter : L"")
    , m_pParentWnd(pParentWnd)
{
}

namespace mfc {

QStringList FileDialogFilters(const std::wstring& filter)
{
    // Names sit at even positions and patterns at odd ones: "All|*.*||" splits into "All", "*.*",
    // "", "".
    const QStringList parts = ToQt(filter).split(u'|');
    QStringList filters;
    // The condition i + 1 < size skips a trailing name that has no pattern part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name ends the list, which is what the closing "||" produces; in the example the
        // loop stops at i = 2.
        if (parts[i].isEmpty())
            break;
        QStringList patterns;
        // Blank pieces, such as the one after a trailing ';', are dropped and the rest are
        // trimmed, so "*.a; *.b;" becomes "*.a *.b".
        for (const QString& pattern : parts[i + 1].split(u';')) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' ')));
    }
    return filters;
}

QString DefaultFileDialogFolder()
{
    // The first folder the lookup resolves wins; CSIDL_PERSONAL is tried only when the pictures
    // lookup fails.
    for (const int folder : {CSIDL_MYPICTURES, CSIDL_PERSONAL}) {
        WCHAR path[MAX_PATH];
        if (SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
            return ToQt(path);
    }
    // Reached only when both lookups fail.
    return QDir::homePath();
}

} // namespace mfc

INT_PTR CFileDialog::DoModal()
{
    // The owner is the given parent, else the most recent modal dialog, else the main window, else
    // none.
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && !mfc::ModalDialogs().empty())
        owner = mfc::ModalDialogs().back();
    if (owner == nullptr)
        owner = AfxGetMainWnd();
    QFileDialog dialog(owner != nullptr ? owner->Widget() : nullptr);
    // The framework's own dialog: the same everywhere, and drivable in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file; every other
    // combination accepts a name that does not exist yet.
    dialog.setFileMode(m_open && (m_flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the prompt is switched off only for a save dialog
    // without OFN_OVERWRITEPROMPT.
    if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) == 0)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = mfc::FileDialogFilters(m_filter);
    // An empty or malformed filter text leaves Qt's own filter setting untouched.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Qt appends this suffix when the typed name has none.
    if (!m_defaultExtension.empty())
        dialog.setDefaultSuffix(mfc::ToQt(m_defaultExtension));
    // Not the program's working folder, which means nothing to the user.
    if (m_fileName.find(L'/') == std::wstring::npos)
        dialog.setDirectory(mfc::DefaultFileDialogFolder());
    // This runs after setDirectory, so a name without '/' is offered inside the default folder.
    if (!m_fileName.empty())
        dialog.selectFile(mfc::ToQt(m_fileName));
    // A rejected dialog, or an accepted one with nothing selected, leaves m_path as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    // Only the first selected file is kept.
    m_path = mfc::FromQt(dialog.selectedFiles().first());
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_path);
}

namespace {

// The path's parts through UTF-8, which file names on this system are, whatever the locale.
std::filesystem::path FileSystemPath(const std::wstring& path)
{
    return platform::ToUtf8(path);
}

CString WideText(const std::filesystem::path& part)
{
    return CString(platform::FromUtf8(part.native()));
}

} // namespace

CString CFileDialog::GetFileName() const
{
    // For "/home/u/a.tar.gz" this gives "a.tar.gz"; an empty m_path gives an empty name.
    return WideText(FileSystemPath(m_path).filename());
}

CString CFileDialog::GetFileExt() const
{
    // extension() covers only the last dot and includes it: ".gz" for "a.tar.gz", and empty for
    // ".profile", whose leading dot is not an extension.
    const std::string extension = FileSystemPath(m_path).extension().native();
    // The leading dot is cut off, giving "gz"; substr is never called on an empty extension.
    return WideText(extension.empty() ? extension : extension.substr(1));
}

CString CFileDialog::GetFileTitle() const
{
    // The name without its last extension: "a.tar" for "a.tar.gz", ".profile" for ".profile".
    return WideText(FileSystemPath(m_path).stem());
}
