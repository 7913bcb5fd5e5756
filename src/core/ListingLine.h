#pragma once
// The layout of one library listing line, shared by the listing reader and the search engine.
#include <QByteArrayView>

namespace qm {

// Fields of a listing line as views into the line's bytes (not yet cut to field capacities).
struct ListingLine {
    qint32 number = 0;      // the data number as written (range checks are the caller's)
    bool starred = false;   // "*" after the number
    QByteArrayView uploaderID;
    QByteArrayView date;
    qint32 size = 0;
    qint32 refCount = 0;
    QByteArrayView kind;
    QByteArrayView name;    // trailing bytes 0..32 removed, not yet cut to 40 bytes
};

enum class ListingLineResult {
    Item,        // `out` holds the fields
    Blank,       // nothing but bytes 0..32 (after a leading "＞"): skipped, still counted
    FormatError, // the number, size or reference count is not a decimal integer
};

// Parses one line (without its line end).
ListingLineResult parseListingLine(QByteArrayView line, ListingLine& out);

} // namespace qm
