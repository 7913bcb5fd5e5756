#pragma once
// The write-back writes a listing in its own layout (ListingFile.h), which drops what the
// capture held beyond the records: blank lines, the "＞" quotes, the column layout, the "*" of
// a marked item whose state has moved on. Before it first replaces a capture with different
// bytes, the capture is kept as it was, once, in the user's state folder.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qm {

// recoveryFolder() + "/originals".
QString originalsFolder();

// The name a listing's original is kept under: the GO word, the library number and the log's
// own name, "FSAMPLE-3-LIB03.LOG". Characters of the GO word (CP932) other than ASCII letters,
// digits, "_" and "-" become "_" (an empty one "_"), so the name never leaves the folder.
QString originalFileName(QByteArrayView forum, qint32 library, const QString& logFile);

// Keeps the file at `logFile` as the original of its listing when its bytes differ from
// `written` and no original of this capture is kept yet: a new file in originalsFolder() (made
// 0700 when missing) with the capture's bytes and modification time; an original once kept is
// never replaced. The original records the capture's path, so a capture elsewhere with the same
// name (another copy of the log folder) is kept beside it as "FSAMPLE-3-LIB03-2.LOG". Returns
// the path kept, or nothing when there was nothing to keep (no such file, the same bytes, an
// original already kept). Throws FileError when the capture cannot be read or kept: the
// write-back must not replace it then.
std::optional<QString> keepOriginalListing(const QString& logFile, QByteArrayView written, QByteArrayView forum,
                                           qint32 library);

} // namespace qm
