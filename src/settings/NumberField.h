#pragma once
// A number field with its up-down: the text the user typed against the position the up-down
// holds. The up-down's range binds what is used and stored.
#include "Settings.h"

#include <QString>

namespace qm::settings {

struct NumberRange {
    qint32 min = 0;
    qint32 max = 0;
};

// The range of a stored integer, as its field offers it.
constexpr NumberRange rangeOf(const IntegerSetting& s) { return {s.min, s.max}; }

// The up-down's position once its field gives up the focus: a decimal number in the text (sign
// and surrounding blanks allowed), brought to the nearest bound when outside the range; the
// position it had when the text is no decimal number.
qint32 positionAfterEdit(const QString& text, qint32 position, NumberRange range);

} // namespace qm::settings
