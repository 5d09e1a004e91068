/*
 * Pushes Qt's application-wide busy cursor on construction and pops it on destruction.
 */
#include "platform/mfc/CWaitCursor.h"

#include <QApplication>

CWaitCursor::CWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
