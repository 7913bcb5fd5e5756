/*
 * Moves a number in a text field that it watches but does not own. Arrow clicks and the Up and
 * Down keys both end in stepBy(), which reads the field, steps, clamps and writes the text back.
 * Typed text is read only at the next step, so position() can lag behind the field.
 */
#include "UpDown.h"

#include "search/CriteriaFields.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

UpDown::UpDown(QLineEdit* buddy, int min, int max, int step, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), step_(step), position_(min)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto arrow = [&](Qt::ArrowType type, int steps) {
        auto* button = new QToolButton(this);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        layout->addWidget(button);
    };
    arrow(Qt::UpArrow, 1);
    arrow(Qt::DownArrow, -1);
    if (buddy_) {
        setPosition(fieldInteger(buddy_->text()).value_or(min));
        buddy_->installEventFilter(this);
    }
}

// std::clamp needs min_ <= max_, so the constructor has to be given an ordered range.
void UpDown::setPosition(int position) { position_ = std::clamp(position, min_, max_); }

void UpDown::stepBy(int steps)
{
    // The typed number is clamped before the step: in 1 to 12 with step 1, Down on 40 gives 11,
    // not 12.
    if (buddy_)
        setPosition(fieldInteger(buddy_->text()).value_or(position_));
    // Computed in 64 bits, as the product or sum could overflow an int before the clamp.
    setPosition(int(std::clamp<qint64>(qint64(position_) + qint64(steps) * step_, min_, max_)));
    if (buddy_)
        buddy_->setText(QString::number(position_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
