#pragma once
// Where a listing's explanation file lies, and the bytes of one record's explanation in it.
#include "DataRecord.h"

#include <QByteArray>
#include <QString>

namespace qm {

// `path` with the extension of its file name replaced by `extension` (".lfd"); a name
// without an extension gets it appended.
QString replaceExtension(const QString& path, const QString& extension);

// The explanation file of the listing log at `listingPath`: the log's name with the extension
// ".lfd" in any letter case (Tidewire writes ".lfd", the organizer ".LFD"). An existing file is
// preferred in the order ".lfd", ".LFD", then any other case; when none exists, the ".lfd" name.
QString ExplanationPathFor(const QString& listingPath);

enum class ExplanationLoad {
    Loaded,     // `bytes` holds the range (empty for a record without explanation)
    NoFile,     // there is no explanation file: the viewer is left alone
    CannotOpen, // the file exists but does not open: the caller gives the default beep
};

struct ExplanationText {
    ExplanationLoad status = ExplanationLoad::NoFile;
    QByteArray bytes; // CP932, exactly the file's bytes [ExplStart, ExplEnd)
};

// The CP932 bytes [start, end) of the explanation file at `explanationPath`, read whole
// however long the range is. A range that is empty or negative (−1, −1: no explanation) gives
// no bytes; a range past the end of a file that has shrunk gives the bytes that are there.
// A read failure after opening throws FileError.
ExplanationText readExplanationRange(const QString& explanationPath, qint32 start, qint32 end);

// The viewer's text for `record` of the listing log at `listingPath` (LoadExplanation).
ExplanationText LoadExplanation(const QString& listingPath, const DataRecord& record);

} // namespace qm
