#pragma once
// Reading a library listing log into the DataTable and writing the table back.
#include "DataTable.h"

#include <QByteArray>
#include <QString>

namespace qm {

// What the reader takes from the listing context.
struct ListingReadOptions {
    bool IsFileFindContext = false; // file-find listing: no out-of-order marks, no forum fields
    QByteArray CurrentForumName;    // CP932 GO word; its first 10 bytes go to every record
    qint32 CurrentLibraryNo = 0;    // its low 16 bits go to every record
    friend bool operator==(const ListingReadOptions&, const ListingReadOptions&) = default;
};

struct ListingReadResult {
    qint32 count = 0;         // lines read, blank lines included; 0 after a format error
    bool formatError = false; // the file is not a listing; the table has been released
    qint32 errorLine = 0;     // 1-based line that was not a listing line (0 when none)
};

// Reads the listing log at `path` into `table` (released first when not empty: rows that refer
// to its records must be gone). CR LF, LF and a lone CR each end a line; names are kept whole. A line that does not parse, or whose number is not a slot
// (1 … 9999), fails the whole read: the table is released and formatError set, and the caller
// shows ListingFormatErrorText and clears the context. Duplicate numbers: the later line wins.
// Forum listings mark every line from the first rising number on as out of order (4, or 9
// with "*"). Opening and reading failures throw FileError and leave the table as filled so far.
// On success the caller fills the data list.
ListingReadResult ReadListing(const QString& path, DataTable& table, const ListingReadOptions& options);

// Writes `table` as a listing log in display order, replacing `path` as a whole; does nothing
// when MaxDataNo is 0. Each record's name is written whole. Before the new file replaces the
// old one, every record must have given one line that reads back as its slot; otherwise, and
// on any other failure, FileError is thrown and the old file stays as it was.
void WriteListing(const QString& path, const DataTable& table, bool fileFind);

// The two halves of WriteListing, for a caller that looks at the new bytes before they
// replace the file: the whole listing as WriteListing writes it (throwing as it does, naming
// `path`; empty when MaxDataNo is 0), and the replacement of `path` by `bytes`.
QByteArray ListingBytes(const QString& path, const DataTable& table, bool fileFind);
void WriteListingBytes(const QString& path, QByteArrayView bytes);

// Appends one written listing line (without its line end) for the record in `slot`.
void appendListingLine(QByteArray& out, int slot, const DataRecord& record, bool fileFind);

// The error box text for a file that is not a listing: the path, then
// "は、ﾗｲﾌﾞﾗﾘ形式のﾌｧｲﾙではありません".
QString ListingFormatErrorText(const QString& path);

} // namespace qm
