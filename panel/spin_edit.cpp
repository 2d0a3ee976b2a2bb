#include "panel/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <algorithm>

#include "core/experiment.h"
#include "core/parameter_display.h"
#include "windows/dialogs.h"

namespace kinora {

// The repeat delays of a held arrow reach the spin box through its style.
class SpinEdit::RepeatStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        case SH_SpinBox_ClickAutoRepeatThreshold: return delays.pause;
        case SH_SpinBox_ClickAutoRepeatRate: return delays.interval;
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    RepeatDelays delays;
};

namespace {

std::int32_t Clamped(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, SpinMinimum, SpinMaximum));
}

}  // namespace

SpinEdit::SpinEdit(Dialogs& dialogs, QWidget* parent) : QAbstractSpinBox(parent), dialogs_(dialogs)
{
    style_ = new RepeatStyle;
    style_->setParent(this);
    setStyle(style_);
    setAccelerated(false);
    setKeyboardTracking(false);
    setCorrectionMode(CorrectToPreviousValue);
    setContextMenuPolicy(Qt::NoContextMenu);  // its menu would only offer to edit the text
    lineEdit()->setReadOnly(true);
    lineEdit()->setText(QString::number(value_));
}

QString SpinEdit::ShownText() const { return lineEdit()->text(); }

bool SpinEdit::SetValueQuietly(std::int32_t value)
{
    value_ = Clamped(value);
    const QString text = QString::number(value_);
    if (text == lineEdit()->text())
        return false;
    lineEdit()->setText(text);
    return true;
}

void SpinEdit::StopRepeat()
{
    // The base class ends its repeat timers on the release of the button that started them.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QAbstractSpinBox::mouseReleaseEvent(&release);
}

void SpinEdit::SetRepeatDelays(RepeatDelays delays)
{
    style_->delays = delays;
    // The spin box reads the delays from its style when the style changes.
    QEvent styleChange(QEvent::StyleChange);
    changeEvent(&styleChange);
}

void SpinEdit::stepBy(int steps)
{
    if (arrowsLocked_) {
        dialogs_.Beep();
        return;
    }
    // One increment per step, whatever modifier the base class would let multiply it.
    const std::int64_t step = steps > 0 ? increment_ : (steps < 0 ? -std::int64_t{increment_} : 0);
    if (SetValueQuietly(Clamped(std::int64_t{value_} + step)))
        emit Stepped();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    // Both arrows always answer: a read-only editor beeps, and a step at a limit simply changes nothing.
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->ignore();
        return;
    default:
        // The text field is read-only: what remains is selecting and copying.
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void SpinEdit::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace kinora
