/*
 * Pads and joins byte fields into listing lines, ends them with CR LF and hands the result to
 * writeSandboxFile.
 */
#include "ListingLines.h"

#include "support/TestEnv.h"

namespace qm::test {

namespace {
// Width counts bytes, so a two-byte CP932 character fills two columns.
QByteArray rightAligned(QByteArrayView field, qsizetype width)
{
    return field.toByteArray().rightJustified(width, ' ');
}
} // namespace

QByteArray listingLine(int number, QByteArrayView uploader, QByteArrayView date, qint32 size, qint32 refs,
                       QByteArrayView name, QByteArrayView kind, bool starred)
{
    // Number 7 with a star begins the line as `   7* `.
    QByteArray line = QByteArray::number(number).rightJustified(4, ' ');
    line += starred ? "* " : "  ";
    line += rightAligned(uploader, 8) + ' ' + rightAligned(date, 8) + ' ';
    line += QByteArray::number(size).rightJustified(7, ' ') + ' ';
    line += QByteArray::number(refs).rightJustified(4, ' ') + ' ';
    // Kind goes before name here, the reverse of the parameter order.
    line += kind.toByteArray() + ' ' + name.toByteArray();
    return line;
}

QByteArray crlf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

QString writeListing(const QString& name, const QList<QByteArray>& lines)
{
    return writeSandboxFile(name, crlf(lines));
}

} // namespace qm::test
