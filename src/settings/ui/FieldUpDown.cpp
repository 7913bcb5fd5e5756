/*
 * Pairs a line edit with two stacked arrow buttons that step a bounded number. Button clicks and
 * the Up and Down keys, caught by an event filter on the edit, both end in step(), which takes
 * over the typed text before moving. After construction position_ changes only in setPosition(),
 * which also rewrites the text, so the two agree until the user types again. The edit is held by
 * reference and must exist whenever these methods run.
 */
#include "FieldUpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

FieldUpDown::FieldUpDown(QLineEdit& buddy, settings::NumberRange range, QWidget* parent)
    : QWidget(parent), buddy_(buddy), range_(range), position_(range.min)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int height = std::max(buddy.sizeHint().height(), 16);
    // Loops over the addresses of the members so that it can fill them in. The buttons take no
    // focus, so clicking one leaves the focus in the edit.
    for (QToolButton** button : {&up_, &down_}) {
        *button = new QToolButton(this);
        (*button)->setArrowType(button == &up_ ? Qt::UpArrow : Qt::DownArrow);
        (*button)->setAutoRepeat(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setFixedSize(16, height / 2);
        layout->addWidget(*button);
    }
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy_.installEventFilter(this);
    // Replaces whatever text the edit held with the minimum of the range.
    setPosition(position_);
}

void FieldUpDown::setPosition(qint32 position)
{
    position_ = std::clamp(position, range_.min, range_.max);
    buddy_.setText(QString::number(position_));
}

void FieldUpDown::takeEditText() { setPosition(settings::positionAfterEdit(buddy_.text(), position_, range_)); }

void FieldUpDown::step(int delta)
{
    // What was typed counts as where the step starts.
    takeEditText();
    // Added in 64 bits, so that a step up from 2147483647 cannot overflow before it is clamped.
    const qint64 next = static_cast<qint64>(position_) + delta;
    setPosition(static_cast<qint32>(std::clamp<qint64>(next, range_.min, range_.max)));
    buddy_.selectAll();
}

bool FieldUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &buddy_) {
        if (event->type() == QEvent::FocusOut) {
            takeEditText();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up ? 1 : -1);
                // Keeps the arrow key from the edit. The focus-out case falls through instead, so
                // that the edit still handles its own loss of focus.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
