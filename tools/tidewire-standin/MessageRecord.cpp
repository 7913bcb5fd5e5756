/*
 * Writes bus messages as tab-separated lines to a file or standard output; with an empty path the
 * file stays closed and write() does nothing.
 */
#include "MessageRecord.h"

#include "platform/Cp932.h"
#include "platform/Errors.h"

#include <cstdio>

namespace qm::standin {

MessageRecord::MessageRecord(const QString& path)
{
    if (path.isEmpty())
        return;
    // The comma expression sets the file name before opening; "-" attaches to the C stdout
    // instead.
    const bool ok = path == u"-" ? file_.open(stdout, QIODevice::WriteOnly)
                                 : (file_.setFileName(path), file_.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!ok)
        throw FileError(QStringLiteral("cannot write the record %1: %2").arg(path, file_.errorString()));
}

QByteArray MessageRecord::formatLine(const BusMessage& m)
{
    QByteArray line = QByteArray::number(m.number) + '\t' + QByteArray::number(m.wParam) + '\t'
        + QByteArray::number(m.lParam) + '\t' + QByteArray::number(m.senderPid);
    if (m.text) {
        line += '\t';
        // Escaping runs on UTF-8, where bytes of multibyte characters are all 0x80 or above. In
        // CP932 a second byte can equal a backslash and would be escaped by mistake.
        for (const char c : cp932::toUnicode(*m.text).toUtf8()) {
            switch (c) {
            case '\\': line += "\\\\"; break;
            case '\t': line += "\\t"; break;
            case '\r': line += "\\r"; break;
            case '\n': line += "\\n"; break;
            default: line += c;
            }
        }
    }
    return line;
}

void MessageRecord::write(const BusMessage& message)
{
    if (!file_.isOpen())
        return;
    file_.write(formatLine(message) + '\n');
    file_.flush();
}

} // namespace qm::standin
