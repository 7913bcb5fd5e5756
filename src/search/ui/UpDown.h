#pragma once
// The arrows beside a number field: a position within [min, max] moved in steps, written into
// the field as plain digits (no thousands separator). The field stays free text, as the user
// may type anything into it; the arrows start from its number when it holds one.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qm {

class UpDown final : public QWidget {
    Q_OBJECT
public:
    // `buddy` is the field the arrows write into; Up and Down in the field move them too.
    UpDown(QLineEdit* buddy, int min, int max, int step, QWidget* parent = nullptr);

    int position() const { return position_; }
    // Sets the position (brought into range) without touching the field.
    void setPosition(int position);
    // Moves by `steps` steps from the field's number (or the position when it holds none)
    // and writes the new position into the field.
    void stepBy(int steps);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int singleStep() const { return step_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    int min_;
    int max_;
    int step_;
    int position_;
};

} // namespace qm
