/*
 * Builds the Qt widget for each row of a dialog template and turns Qt's signals into the
 * platform's messages to the dialog. Buttons, check boxes, radio buttons, edits and drop-down
 * lists send WM_COMMAND through Command, carrying the row's id and a notification code. The slider
 * emits scrolled with a TB_* code, which CreateSlider forwards as WM_HSCROLL. SliderWidget tracks
 * the slider's actions and drag state so that keys, clicks, the wheel and drags each give the code
 * the platform would send. CreateControlWidget then places the widget, sets its focus policy from
 * WS_TABSTOP and enables or disables it from WS_DISABLED.
 */
#include "platform/mfc/ControlWidgets.h"

#include "platform/mfc/CWnd.h"
#include "platform/mfc/QtText.h"
#include "platform/mfc/WindowIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace mfc {

SliderWidget::SliderWidget(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // The default slider has a range of 0 to 100 and a page of 20, which is a fifth of that range,
    // the same rule SetRangeKeepingPage applies later.
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(20);
    // Every step, page, jump or move of the thumb passes through OnAction, which picks the TB_*
    // code to report.
    connect(this, &QAbstractSlider::actionTriggered, this, &SliderWidget::OnAction);
    // Holding the thumb starts a drag, and the position at the press becomes the base that
    // OnAction compares moves against, so only real moves give TB_THUMBTRACK.
    connect(this, &QAbstractSlider::sliderPressed, this, [this] {
        m_dragging = true;
        m_trackedPosition = sliderPosition();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        m_dragging = false;
        // Release reports the final position first and the end of tracking second, in that order.
        emit scrolled(TB_THUMBPOSITION, sliderPosition());
        emit scrolled(TB_ENDTRACK, sliderPosition());
    });
}

void SliderWidget::SetRangeKeepingPage(int minimum, int maximum)
{
    setRange(minimum, maximum);
    // Only a page not set by FixPageStep follows the range: a range of 0 to 12 gives 12 / 5 = 2,
    // and 0 to 3 gives 0, which is raised to 1.
    if (!m_pageFixed)
        setPageStep(std::max(1, (maximum - minimum) / 5));
}

void SliderWidget::FixPageStep(int step)
{
    // From here on, range changes keep this page.
    m_pageFixed = true;
    setPageStep(step);
}

// The platform's directions: Left, Up and Page Up move toward the minimum.
void SliderWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // triggerAction runs OnAction, which reports the line or page code; the TB_ENDTRACK after
        // the switch then closes each key's step.
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        // Keys not handled here go to Qt and return before any TB_ENDTRACK is sent.
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
    emit scrolled(TB_ENDTRACK, sliderPosition());
}

// Qt sets the thumb straight to a middle click and holds it there, which the platform's slider
// has no code for: it is reported as grabbing the thumb at the click, the thumb then dragged
// (one TB_THUMBTRACK for the jump, more while it moves, the end of the drag on release).
void SliderWidget::mousePressEvent(QMouseEvent* event)
{
    const auto absoluteSet = static_cast<Qt::MouseButtons>(
        style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, nullptr, this));
    // The drag flag is set before Qt moves the thumb so that OnAction reports the jump as
    // TB_THUMBTRACK; the tracked position is the one before the jump, so the jump differs from it.
    if ((event->button() & absoluteSet) != 0) {
        m_dragging = true;
        m_trackedPosition = sliderPosition();
    }
    QSlider::mousePressEvent(event);
    // A press that does not leave the thumb held clears the drag state again, so later moves are
    // not taken for a drag.
    m_dragging = isSliderDown();
}

// Runs before the new position becomes the value: value() is still the old one.
void SliderWidget::OnAction(int action)
{
    switch (action) {
    case SliderSingleStepAdd:
        emit scrolled(TB_LINEDOWN, sliderPosition());
        break;
    case SliderSingleStepSub:
        emit scrolled(TB_LINEUP, sliderPosition());
        break;
    case SliderPageStepAdd:
        emit scrolled(TB_PAGEDOWN, sliderPosition());
        break;
    case SliderPageStepSub:
        emit scrolled(TB_PAGEUP, sliderPosition());
        break;
    case SliderToMinimum:
        emit scrolled(TB_TOP, sliderPosition());
        break;
    case SliderToMaximum:
        emit scrolled(TB_BOTTOM, sliderPosition());
        break;
    case SliderMove:
        // During a drag each new position gives one TB_THUMBTRACK, and the comparison drops a
        // repeat of the same position.
        if (m_dragging) {
            // Qt reports a jump to a middle click twice.
            if (sliderPosition() != m_trackedPosition)
                emit scrolled(TB_THUMBTRACK, sliderPosition());
            m_trackedPosition = sliderPosition();
        } else { // the mouse wheel steps like the arrow keys
            // Outside a drag the new position is compared with the old value: a wheel step from
            // value 40 to position 37 gives TB_LINEUP.
            emit scrolled(sliderPosition() < value() ? TB_LINEUP : TB_LINEDOWN, sliderPosition());
        }
        break;
    default:
        break;
    }
}

RadioWidget::RadioWidget(const QString& text, bool automatic, QWidget* parent)
    : QRadioButton(text, parent), m_automatic(automatic)
{
    // Qt's own exclusivity is turned off; which buttons uncheck each other is left to whoever sets
    // uncheckGroup.
    setAutoExclusive(false);
}

// Qt calls this on a click before it emits clicked, so a plain radio button still sends BN_CLICKED
// while its state stays unchanged.
void RadioWidget::nextCheckState()
{
    if (!m_automatic)
        return; // a plain radio button changes only when the program checks it
    // Checking sets the state to checked even when it already is, so clicking a checked radio
    // button never clears it.
    setChecked(true);
    // Without a callback, the other buttons keep their state.
    if (uncheckGroup)
        uncheckGroup(this);
}

QString DisplayText(const ControlTemplate& control)
{
    QString text = ToQt(control.text);
    // Only static text without SS_NOPREFIX loses its markers; every other kind gets the text
    // unchanged.
    if (control.kind != ControlKind::StaticText || (control.style & SS_NOPREFIX) != 0)
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each '&' is dropped and the character after it is kept as it is: "&File" shows "File"
        // and "A&&B" shows "A&B", while a lone '&' at the end stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text[i]);
    }
    return shown;
}

namespace {

void Command(CWnd* dialog, int id, UINT code, QWidget* widget)
{
    // The id goes in the low word and the notification code in the high word; an id of IDC_STATIC
    // (-1) becomes 0xFFFF in the cast.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
        reinterpret_cast<LPARAM>(widget));
}

QWidget* CreatePicture(const ControlTemplate& control, const QRect& rect, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The rect sets the top-left corner; with a registered picture the size then becomes the
    // picture's, and CreateControlWidget does not set the geometry of pictures again.
    label->setGeometry(rect);
    if (const ImageResource* image = FindImage(control.imageId)) {
        label->setPixmap(QPixmap::fromImage(RenderImage(*image)));
        // A picture control takes the size of its picture.
        label->resize(image->width, image->height);
    }
    return label;
}

QWidget* CreateSlider(const ControlTemplate& control, QWidget* parent, CWnd* dialog)
{
    auto* slider = new SliderWidget(parent);
    // Ticks are drawn only with TBS_AUTOTICKS and without TBS_NOTICKS; TBS_BOTH wins over TBS_TOP,
    // and with neither the ticks go below.
    if ((control.style & TBS_AUTOTICKS) != 0 && (control.style & TBS_NOTICKS) == 0) {
        slider->setTickPosition((control.style & TBS_BOTH) != 0 ? QSlider::TicksBothSides
                : (control.style & TBS_TOP) != 0                ? QSlider::TicksAbove
                                                                : QSlider::TicksBelow);
        // There is one tick per unit until SetTicFreq changes the interval.
        slider->setTickInterval(1);
    }
    const int id = control.id;
    // The window sent with each message is the dialog's item for the row's id, looked up at send
    // time; the code goes in the low word and the position in the high word.
    QObject::connect(slider, &SliderWidget::scrolled, slider, [dialog, id](unsigned code, int position) {
        dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
            reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)));
    });
    return slider;
}

} // namespace

QWidget* CreateControlWidget(const ControlTemplate& control, const QRect& rect, QWidget* parent, CWnd* dialog)
{
    const int id = control.id;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(DisplayText(control), parent);
        // The dialog, not Qt's default-button rules, answers Enter.
        button->setAutoDefault(false);
        // A row marked BS_DEFPUSHBUTTON is drawn as the default button.
        button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, button, [dialog, id, button] { Command(dialog, id, BN_CLICKED, button); });
        widget = button;
        break;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(DisplayText(control), parent);
        // clicked comes from the user or from click(), not from setChecked, so CButton::SetCheck
        // sends no BN_CLICKED.
        QObject::connect(box, &QCheckBox::clicked, box, [dialog, id, box] { Command(dialog, id, BN_CLICKED, box); });
        widget = box;
        break;
    }
    case ControlKind::RadioButton: {
        // The button is automatic only for BS_AUTORADIOBUTTON; its uncheckGroup is left empty
        // here.
        auto* radio = new RadioWidget(DisplayText(control), (control.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON, parent);
        QObject::connect(radio, &QRadioButton::clicked, radio, [dialog, id, radio] { Command(dialog, id, BN_CLICKED, radio); });
        widget = radio;
        break;
    }
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(DisplayText(control), parent);
        // A frame drawn behind its neighbours, never in the way of their clicks.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        widget = group;
        break;
    }
    case ControlKind::StaticText: {
        auto* label = new QLabel(DisplayText(control), parent);
        // Plain text format keeps a '<' in the text from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::Picture:
        widget = CreatePicture(control, rect, parent);
        break;
    case ControlKind::Edit: {
        // The edit keeps '&' as it is; the initial text is set before the connect, so it sends no
        // EN_CHANGE.
        auto* edit = new QLineEdit(ToQt(control.text), parent);
        // textChanged also fires for text the program sets, so EN_CHANGE follows both typing and
        // setText.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [dialog, id, edit] { Command(dialog, id, EN_CHANGE, edit); });
        widget = edit;
        break;
    }
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(parent);
        // The list starts empty; its items are added later through CComboBox.
        combo->setEditable(false);
        // activated is the user's choice only, as CBN_SELCHANGE is.
        QObject::connect(combo, &QComboBox::activated, combo, [dialog, id, combo] { Command(dialog, id, CBN_SELCHANGE, combo); });
        widget = combo;
        break;
    }
    case ControlKind::Slider:
        widget = CreateSlider(control, parent, dialog);
        break;
    }
    // For a rect 100 pixels wide and 120 high, a closed list stays 100 wide and takes the height
    // of its size hint instead of 120.
    if (control.kind == ControlKind::DropDownList)
        // The template's height is that of the dropped list; the closed box is one line.
        widget->setGeometry(rect.x(), rect.y(), rect.width(), widget->sizeHint().height());
    else if (control.kind != ControlKind::Picture)
        widget->setGeometry(rect);
    // A widget whose type takes no focus, such as the group box or a label, keeps that policy; any
    // other becomes a tab stop only with WS_TABSTOP and otherwise takes focus on a click.
    if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy((control.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // WS_DISABLED in the row's style disables the widget from the start.
    widget->setEnabled((control.style & WS_DISABLED) == 0);
    return widget;
}

} // namespace mfc
