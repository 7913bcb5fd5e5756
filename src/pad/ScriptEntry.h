#pragma once
// The lines Tidewire's auto-pilot runs for one reservation (a script entry). A download entry
// addresses the file by its forum library ("*GO", "*LIB") or, in a file-find listing, by its
// place in the file-find result ("*FILEFIND"); an explanation entry fetches the item's text.
// Lines are CP932 without line ends; ScriptEntryBytes adds CR LF to each.
#include "core/DataRecord.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qm {

// "/===%5dK %-40.40s ===": the size in whole kilobytes and the name in a field of 40 bytes.
// A name cut at 40 bytes is cut before a double-byte character that would not fit whole.
QByteArray ScriptCommentLine(const DataRecord& record);

// The download entry under `fileName`. The forum form addresses the record's ForumName and
// LibraryNo and its Number; the file-find form addresses the search `forumTitle` and `number`
// (the item's number in the file-find listing). Ends with an empty line.
Reservation DownloadScriptEntry(const DataRecord& record, qint32 number, QByteArrayView fileName, bool fileFind,
                                QByteArrayView forumTitle);

// The explanation entry of data number `number`, in forum or file-find form as above.
Reservation ExplanationScriptEntry(const DataRecord& record, qint32 number, bool fileFind, QByteArrayView forumTitle);

// The lines as they are written to the script: each followed by CR LF.
QByteArray ScriptEntryBytes(const Reservation& lines);

} // namespace qm
