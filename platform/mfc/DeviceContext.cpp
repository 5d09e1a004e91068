/*
 * Draws icons through a QPainter that a paint context opens on a dialog widget only while that
 * widget is painting; otherwise the context has no painter and drawing returns FALSE.
 */
#include "platform/mfc/DeviceContext.h"

#include "platform/mfc/DialogWidget.h"
#include "platform/mfc/WindowIcons.h"

#include <QPainter>

CDC::CDC() = default;

CDC::~CDC() = default;

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_painter || icon == nullptr)
        return FALSE;
    m_painter->drawImage(QPoint(x, y), mfc::RenderImage(*icon));
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* window)
{
    auto* dialog = qobject_cast<mfc::DialogWidget*>(window != nullptr ? window->Widget() : nullptr);
    if (dialog != nullptr && dialog->IsPainting())
        m_painter = std::make_unique<QPainter>(dialog);
}

CPaintDC::~CPaintDC() = default;
