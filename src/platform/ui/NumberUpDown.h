#pragma once
// The arrows beside a number field: a position within [min, max] moved in steps without
// wrapping, written into the field as plain digits (no thousands separator). The field stays
// free text; what counts as its number is the owner's rule, given as the field reading.
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace qm {

class NumberUpDown final : public QWidget {
    Q_OBJECT
public:
    // The position the field's text gives; `position` when the text holds no number.
    using FieldReading = std::function<qint32(const QString& text, qint32 position)>;

    // `buddy` is the field the arrows write into; Up and Down in the field move them too. The
    // starting position is what the field holds (the minimum when nothing).
    NumberUpDown(QLineEdit& buddy, qint32 min, qint32 max, qint32 step, FieldReading reading,
                 QWidget* parent = nullptr);

    qint32 position() const { return position_; }
    qint32 minimum() const { return min_; }
    qint32 maximum() const { return max_; }
    qint32 singleStep() const { return step_; }
    // Sets the position (brought into range) without touching the field.
    void setPosition(qint32 position);
    // Sets the position (brought into range) and writes it into the field.
    void showPosition(qint32 position);
    // Moves by `steps` steps from the field's number (or the position when it holds none),
    // writes the new position into the field and selects it, so typing replaces it.
    void stepBy(int steps);
    // The field's text becomes the position, and the field shows it.
    void takeFieldText();
    // Whether the field's text is taken as soon as the field loses the focus (off by default,
    // leaving the text as typed).
    void setTakesFieldOnFocusOut(bool takes) { takesOnFocusOut_ = takes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& buddy_;
    qint32 min_;
    qint32 max_;
    qint32 step_;
    FieldReading reading_;
    qint32 position_;
    bool takesOnFocusOut_ = false;
};

} // namespace qm
