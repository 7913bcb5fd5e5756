#pragma once
// The ways quillmap-find prints one hit, each a line ending with LF:
//  - terminal: the listing line as the listing writer writes it (number, uploader ID, date,
//    size, reference count, kind, name), a TAB, the GO word, a TAB, the library number, in the
//    locale's encoding (TerminalText);
//  - raw: the same line with the data bytes as stored (CP932);
//  - JSON: one object with every field decoded (UTF-8), and for a hit found through its
//    explanation the first matching line and its byte offset in the explanation file.
#include "core/DataRecord.h"

#include <QByteArray>
#include <QString>

namespace qm::find {

class TerminalText;

void appendRawHit(QByteArray& out, const DataRecord& hit);
void appendTerminalHit(QByteArray& out, const DataRecord& hit, TerminalText& text);
// `logPath` is the listing log the hit was read from.
void appendJsonHit(QByteArray& out, const DataRecord& hit, const QString& logPath);

// The ISO 8601 day ("1995-01-01") of a listed "YY/MM/DD", the century chosen as the date
// criterion chooses it; empty when the listed text is no day of the calendar.
QByteArray isoDateOfListed(QByteArrayView listed);

} // namespace qm::find
