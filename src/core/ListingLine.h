#pragma once
// The layout of one library listing line, shared by the listing reader and the search engine.
#include "DataRecord.h"

#include <QByteArrayView>

namespace qm {

// Fields of a listing line as views into the line's bytes (not yet cut to field capacities).
struct ListingLine {
    qint32 number = 0;    // the data number as written (range checks are the caller's)
    bool starred = false; // "*" after the number
    QByteArrayView uploaderID;
    QByteArrayView date;
    qint32 size = 0;
    qint32 refCount = 0;
    QByteArrayView kind;
    QByteArrayView name; // trailing bytes 0..32 removed, otherwise whole
};

enum class ListingLineResult {
    Item,        // `out` holds the fields
    Blank,       // nothing but bytes 0..32 (after a leading "＞"): skipped, still counted
    FormatError, // the number, size or reference count is not a decimal integer
};

// The century of a listed date's two-digit year, as the date search reads it and the data list
// sorts it: "20" for 00..50, "19" for 51..99.
inline QByteArrayView listedDateCentury(QByteArrayView listedDate)
{
    // The first two bytes compared with "50", as texts (a shorter text comes first); by hand:
    // the search asks this for every line it reads.
    if (listedDate.isEmpty())
        return "20";
    const auto first = static_cast<unsigned char>(listedDate[0]);
    if (first != '5')
        return first < '5' ? "20" : "19";
    return listedDate.size() == 1 || static_cast<unsigned char>(listedDate[1]) <= '0' ? "20" : "19";
}

// The longest line the search reads as a listing line; longer ones are skipped as lines that
// cannot be read. A listing line is some 80 bytes and a data name seldom passes a hundred,
// so 64 KiB passes every line a host writes, while a log with no line end (or a damaged one)
// costs the search no more memory than this.
inline constexpr qsizetype SearchLineLimit = 64 * 1024;

// Parses one line (without its line end); allocates nothing, `out` views into `line`.
// A leading "＞" and then bytes 0..32 are dropped; the number ends at the first blank (an
// optional "*" before it marks the item); the rest, without leading bytes 0..32, is the
// uploader ID up to its first blank (at most 8 bytes), then the date and the other fields at
// their fixed columns. When a number was wider than its column (the separator columns after
// size or reference count are not blank), size and reference count are the words between
// blanks and kind and name follow the reference count at their usual distance.
// On FormatError the contents of `out` are unspecified.
ListingLineResult parseListingLine(QByteArrayView line, ListingLine& out);

// Where the fields that parseListingHead leaves are read from: the number's text and the line
// from its date on.
struct ListingLineRest {
    const char* number = nullptr;
    qsizetype numberSize = 0;
    const char* lineEnd = nullptr;
    const char* at = nullptr; // the date
    qsizetype size = 0;
};
// parseListingLine in two steps, for a reader that may pass over a line once it knows its
// uploader ID and date: the head ("*", uploader ID, date) and then the rest (number, size,
// reference count, kind, name). Together they give exactly what parseListingLine gives (a
// FormatError of either is the line's); `out`'s other fields are left alone by each step.
// parseListingRest only after a head that gave Item.
ListingLineResult parseListingHead(QByteArrayView line, ListingLine& out, ListingLineRest& rest);
ListingLineResult parseListingRest(const ListingLineRest& rest, ListingLine& out);

namespace detail {
// parseListingInteger for more than 9 digits, where the value may leave 32 bits.
bool parseLongListingInteger(const char* digits, const char* end, bool negative, qint32& value);
} // namespace detail

// The integers of a listing: an optional "+" or "-", then one or more ASCII digits, nothing
// else (no blanks, no hexadecimal), within 32 bits. False leaves `value` unchanged.
// Inline: the search reads two or three of these per line.
inline bool parseListingInteger(QByteArrayView text, qint32& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end)
        return false;
    if (end - p > 9)
        return detail::parseLongListingInteger(p, end, negative, value);
    // Nine digits stay below 10^9: no overflow check per digit.
    qint32 v = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9)
            return false;
        v = v * 10 + static_cast<qint32>(digit);
    }
    value = negative ? -v : v;
    return true;
}

// Stores the listed fields (number, uploader ID, date, size, reference count, kind, name) in
// `record`, the name whole and the others cut to their capacities; other fields are left as
// they are.
void storeListingFields(const ListingLine& line, DataRecord& record);

} // namespace qm
