#pragma once
// The conversation as tidewire-standin received it, one line per message, flushed at once:
//   number TAB wParam TAB lParam TAB senderPid [TAB text]
// The text column is present only when the message carried text; it is the CP932 text as
// UTF-8 with backslash, tab, CR and LF escaped as \\ \t \r \n.
#include "platform/WindowBus.h"

#include <QFile>
#include <QString>

namespace qm::standin {

class MessageRecord final {
public:
    // "-" writes to standard output, an empty path records nothing; a file is replaced.
    // Throws FileError when the file cannot be created.
    explicit MessageRecord(const QString& path);
    void write(const BusMessage& message);
    // The line for a message, without its line end.
    static QByteArray formatLine(const BusMessage& message);
private:
    QFile file_;
};

} // namespace qm::standin
