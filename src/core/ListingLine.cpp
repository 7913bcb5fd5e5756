#include "ListingLine.h"

#include <algorithm>
#include <cstdint>

namespace qm {

namespace {

constexpr char Blank = ' ';

bool isControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArrayView trimLeadingControls(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size() && isControlOrBlank(s[i]))
        ++i;
    return s.sliced(i);
}

QByteArrayView trimTrailingControls(QByteArrayView s)
{
    qsizetype n = s.size();
    while (n > 0 && isControlOrBlank(s[n - 1]))
        --n;
    return s.first(n);
}

QByteArrayView trimLeadingBlanks(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == Blank)
        ++i;
    return s.sliced(i);
}

// Bytes [pos, pos + len) of s; whatever lies beyond the end is empty.
QByteArrayView field(QByteArrayView s, qsizetype pos, qsizetype len)
{
    if (pos >= s.size())
        return {};
    return s.sliced(pos, std::min(len, s.size() - pos));
}

// True when s[pos] is a blank or lies beyond the end of s.
bool blankOrEnd(QByteArrayView s, qsizetype pos) { return pos >= s.size() || s[pos] == Blank; }

qsizetype indexOfBlank(QByteArrayView s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s[i] == Blank)
            return i;
    }
    return -1;
}

} // namespace

bool parseListingInteger(QByteArrayView text, qint32& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > qint64(1) << 31) // beyond every 32-bit value; stops before qint64 could overflow
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<qint32>(v);
    return true;
}

ListingLineResult parseListingLine(QByteArrayView line, ListingLine& out)
{
    // A quoted line ("＞" in CP932) reads like the line itself.
    if (line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0x81
        && static_cast<unsigned char>(line[1]) == 0x84)
        line = line.sliced(2);
    line = trimLeadingControls(line);
    if (line.isEmpty())
        return ListingLineResult::Blank;

    const qsizetype numberEnd = indexOfBlank(line, 0);
    if (numberEnd < 0)
        return ListingLineResult::FormatError;
    QByteArrayView numberText = line.first(numberEnd);
    out.starred = numberText.endsWith('*');
    if (out.starred)
        numberText.chop(1);
    if (!parseListingInteger(numberText, out.number))
        return ListingLineResult::FormatError;

    const QByteArrayView r = trimLeadingControls(line.sliced(numberEnd));
    const qsizetype idEnd = indexOfBlank(r, 0);
    if (idEnd < 0)
        return ListingLineResult::FormatError;
    // An ID shorter than its 8 columns ends at the blank; taking 8 bytes would swallow the date.
    out.uploaderID = r.first(std::min<qsizetype>(idEnd, 8));
    const qsizetype d = idEnd + 1; // start of the date; the columns below are relative to it
    out.date = field(r, d, 8);

    // Fixed columns: size d+9..d+15, reference count d+17..d+20, kind d+22, name from d+24.
    const auto readFixed = [&](ListingLine& o) {
        if (!parseListingInteger(trimLeadingBlanks(field(r, d + 9, 7)), o.size)
            || !parseListingInteger(trimLeadingBlanks(field(r, d + 17, 4)), o.refCount))
            return false;
        o.kind = field(r, d + 22, 1);
        o.name = trimTrailingControls(field(r, d + 24, r.size()));
        return true;
    };
    // A number wider than its column (written in full on the way back) pushes the following
    // columns right: then the numbers are the words between blanks, and kind and name keep
    // their places relative to the end of the reference count.
    const auto readWords = [&](ListingLine& o) {
        qsizetype pos = d + 8;
        const auto nextWord = [&](qint32& value) {
            while (pos < r.size() && r[pos] == Blank)
                ++pos;
            const qsizetype start = pos;
            const qsizetype end = indexOfBlank(r, pos);
            pos = end < 0 ? r.size() : end;
            return parseListingInteger(r.sliced(start, pos - start), value);
        };
        if (!nextWord(o.size) || !nextWord(o.refCount))
            return false;
        o.kind = field(r, pos + 1, 1);
        o.name = trimTrailingControls(field(r, pos + 3, r.size()));
        return true;
    };

    const bool usualLayout = blankOrEnd(r, d + 16) && blankOrEnd(r, d + 21);
    if (usualLayout)
        return readFixed(out) ? ListingLineResult::Item : ListingLineResult::FormatError;
    if (readWords(out) || readFixed(out))
        return ListingLineResult::Item;
    return ListingLineResult::FormatError;
}

void storeListingFields(const ListingLine& line, DataRecord& record)
{
    record.Number = line.number;
    record.UploaderID = line.uploaderID;
    record.Date = line.date;
    record.Size = line.size;
    record.RefCount = line.refCount;
    record.Kind = line.kind;
    record.Name = line.name;
}

} // namespace qm
