#pragma once
// [framework] The Qt widgets behind the controls of a template: a slider that keeps the
// platform's page size and key directions and reports the slider codes, radio buttons that
// check themselves (automatic) or wait to be checked (plain), and the factory that makes the
// widget of a template row.
#include "platform/mfc/DialogTemplate.h"

#include <QRadioButton>
#include <QSlider>

#include <functional>

class CWnd;

namespace mfc {

class SliderWidget : public QSlider {
    Q_OBJECT
public:
    explicit SliderWidget(QWidget* parent);

    // Keeps the page a fifth of the range until SetPageSize fixes it.
    void SetRangeKeepingPage(int minimum, int maximum);
    void FixPageStep(int step);

signals:
    // A slider code (TB_*) and the thumb's position.
    void scrolled(unsigned code, int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnAction(int action);

    bool m_pageFixed = false;
    bool m_dragging = false;
    // The position last reported while the thumb is held.
    int m_trackedPosition = 0;
};

class RadioWidget : public QRadioButton {
    Q_OBJECT
public:
    RadioWidget(const QString& text, bool automatic, QWidget* parent);
    // The radio buttons of the same group, which an automatic button unchecks.
    std::function<void(RadioWidget*)> uncheckGroup;

protected:
    void nextCheckState() override;

private:
    bool m_automatic;
};

// The widget of one template row, placed at rect in the dialog's coordinates, wired so that
// its notifications reach dialog as WM_COMMAND or WM_HSCROLL.
QWidget* CreateControlWidget(const ControlTemplate& control, const QRect& rect, QWidget* parent, CWnd* dialog);

// The text a static or button shows for a template text: '&' marks a mnemonic ("&&" is one
// '&') unless the row has SS_NOPREFIX.
QString DisplayText(const ControlTemplate& control);

} // namespace mfc
