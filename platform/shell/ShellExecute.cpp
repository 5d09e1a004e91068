/*
 * Handles only the explorer "/e,/select,<path>" request. It asks the session bus's file manager to
 * show the item and, when that fails, opens the file's parent folder with xdg-open as a detached
 * process.
 */
#include "platform/shell/ShellExecute.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string_view>

namespace {

constexpr std::wstring_view kSelectPrefix = L"/e,/select,";
// The desktop's file manager answers at once; a bus without one answers at once too.
constexpr int kBusTimeoutMs = 5000;

QString FromWide(std::wstring_view text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool ShowItemOverDBus(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is given empty here.
    call << QStringList {QUrl::fromLocalFile(path).toString()} << QString();
    // The call blocks for at most kBusTimeoutMs; an error or timeout reply counts as failure, so
    // the caller falls back to xdg-open.
    return bus.call(call, QDBus::Block, kBusTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool OpenFolder(const QString& path)
{
    // absolutePath is the folder that holds the file, for example "/a/b.txt" gives "/a".
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
}

} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info)
        return FALSE;
    // hInstApp is cleared first, so every FALSE return leaves it null.
    info->hInstApp = nullptr;
    // A null verb counts as "open", while a null file or null parameters become empty and then
    // fail the check below.
    const std::wstring_view verb = info->lpVerb ? info->lpVerb : L"open";
    const std::wstring_view file = info->lpFile ? info->lpFile : L"";
    const std::wstring_view parameters = info->lpParameters ? info->lpParameters : L"";
    if (verb != L"open" || file != L"explorer.exe" || !parameters.starts_with(kSelectPrefix))
        return FALSE;
    // The path is everything after the prefix: "/e,/select,/a/b.txt" gives "/a/b.txt", and an
    // empty remainder fails.
    const QString path = FromWide(parameters.substr(kSelectPrefix.size()));
    if (path.isEmpty() || !(ShowItemOverDBus(path) || OpenFolder(path)))
        return FALSE;
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
    return TRUE;
}
