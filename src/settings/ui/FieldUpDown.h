#pragma once
// An up-down control bound to a line edit: two arrow buttons (and the arrow keys in the edit)
// step its position within its range without wrapping, and the edit shows the position as a
// plain number. The edit's text is free; takeEditText() turns it into the position.
#include "settings/NumberField.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qm {

class FieldUpDown final : public QWidget {
    Q_OBJECT
public:
    FieldUpDown(QLineEdit& buddy, settings::NumberRange range, QWidget* parent = nullptr);

    qint32 position() const { return position_; }
    settings::NumberRange range() const { return range_; }
    // Moves to `position` brought into the range and shows it in the edit.
    void setPosition(qint32 position);
    // The edit's rule when it loses the focus: a decimal number becomes the position (at the
    // nearest bound when outside the range), any other text is replaced by the position.
    void takeEditText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);

    QLineEdit& buddy_;
    settings::NumberRange range_;
    qint32 position_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

} // namespace qm
