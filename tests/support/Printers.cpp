/*
 * Builds the one-line form of a byte string that the PrintTo overloads for byte types put into
 * failure messages.
 */
#include "Printers.h"

#include "platform/Cp932.h"

namespace qm::test {

std::string describeBytes(QByteArrayView bytes)
{
    std::string out = "bytes[" + std::to_string(bytes.size()) + ']';
    // Empty input gets no hex part and gives `bytes[0] ""`.
    if (!bytes.isEmpty())
        out += ' ' + bytes.toByteArray().toHex(' ').toStdString();
    QString text;
    for (const QChar c : cp932::toUnicode(bytes)) {
        switch (c.unicode()) {
        case '\r': text += u"\\r"; break;
        case '\n': text += u"\\n"; break;
        case '\t': text += u"\\t"; break;
        case '"': text += u"\\\""; break;
        case '\\': text += u"\\\\"; break;
        default:
            // Two padded hex digits: 0x01 becomes `\x01`, 0x7F becomes `\x7f`.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
    return out + " \"" + text.toStdString() + '"';
}

} // namespace qm::test
