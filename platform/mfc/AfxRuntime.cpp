/*
 * Process-wide set-up and teardown of the Qt user interface, and an immediate process exit.
 */
#include "platform/mfc/AfxRuntime.h"

#include "platform/mfc/QtMessageBoxPresenter.h"

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

#include <clocale>
#include <cstdio>
#include <cstdlib>

void AfxStartUserInterface()
{
    // QApplication sets the user's locale, under which printf would write "0,5".
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own number formatting follows the C locale too, not only printf.
    QLocale::setDefault(QLocale::c());
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    mfc::QtMessageBoxPresenter::Register();
}

void AfxEndUserInterface()
{
    mfc::QtMessageBoxPresenter::Unregister();
}

void ExitProcess(UINT code)
{
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or destructors, which is why the streams are flushed first.
    std::_Exit(static_cast<int>(code));
}
