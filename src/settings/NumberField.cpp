/*
 * Settles a number field's typed text into a position, keeping the old one for text that is no
 * decimal number.
 */
#include "NumberField.h"

#include <QRegularExpression>
#include <algorithm>

namespace qm::settings {

qint32 positionAfterEdit(const QString& text, qint32 position, NumberRange range)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return position;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    if (!ok) // more digits than any bound: the bound on its side
        return t.startsWith(QLatin1Char('-')) ? range.min : range.max;
    // Clamped in 64 bits before narrowing, so 3000000000 becomes range.max instead of wrapping.
    return static_cast<qint32>(std::clamp<qint64>(value, range.min, range.max));
}

} // namespace qm::settings
