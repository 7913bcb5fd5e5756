/*
 * Keeps a clamped position in step with a text field: arrow clicks and the field's Up and Down
 * keys both end in stepBy(), which reads the field first, so typed text counts before the step.
 * The owner's reading turns text into a number, and setPosition() holds the result in range.
 */
#include "NumberUpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

NumberUpDown::NumberUpDown(QLineEdit& buddy, qint32 min, qint32 max, qint32 step, FieldReading reading, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      min_(min),
      max_(max),
      step_(step),
      reading_(std::move(reading)),
      position_(min)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The pair stands as tall as the field beside it.
    const int height = std::max(buddy_.sizeHint().height(), 16);
    const auto arrow = [&](Qt::ArrowType type, const QString& name, int steps) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        // A click leaves the focus in the field, so it sets off no FocusOut there.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, height / 2);
        connect(button, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        layout->addWidget(button);
    };
    arrow(Qt::UpArrow, QStringLiteral("Up"), 1);
    arrow(Qt::DownArrow, QStringLiteral("Down"), -1);
    // The minimum is the fallback for a field without a number; the field's text stays as it is.
    setPosition(reading_(buddy_.text(), min_));
    buddy_.installEventFilter(this);
}

void NumberUpDown::setPosition(qint32 position) { position_ = std::clamp(position, min_, max_); }

void NumberUpDown::showPosition(qint32 position)
{
    setPosition(position);
    buddy_.setText(QString::number(position_));
}

void NumberUpDown::stepBy(int steps)
{
    setPosition(reading_(buddy_.text(), position_));
    // The sum is made in 64 bits, since near the qint32 limits it could overflow before the clamp.
    // With range 1 to 99 and step 5, 97 goes up to 102 and is held at 99.
    showPosition(qint32(std::clamp<qint64>(qint64(position_) + qint64(steps) * step_, min_, max_)));
    buddy_.selectAll();
}

void NumberUpDown::takeFieldText() { showPosition(reading_(buddy_.text(), position_)); }

bool NumberUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &buddy_) {
        if (event->type() == QEvent::FocusOut && takesOnFocusOut_) {
            takeFieldText();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                stepBy(key == Qt::Key_Up ? 1 : -1);
                // Consumes the key, so the line edit does not handle it too.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
