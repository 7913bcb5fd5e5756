#include "ListingLine.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The search runs this once per line of every listing in its range, so it walks the line once
// with plain pointers and reads the fixed columns in place.

namespace qm {

namespace {

constexpr char Blank = ' ';

bool isControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

const char* skipControls(const char* p, const char* end)
{
    while (p != end && isControlOrBlank(*p))
        ++p;
    return p;
}

// Eight bytes at a time where the machine allows: the fields are short and vary in width,
// and a byte loop over them mispredicts its exit on nearly every field.
constexpr bool Wide = std::endian::native == std::endian::little;
constexpr std::uint64_t Ones = 0x0101010101010101;
constexpr std::uint64_t Blanks = Ones * ' ';
constexpr std::uint64_t Zeros = Ones * '0';

std::uint64_t load8(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

// Bit 7 of each byte of x that is a blank; exact up to the lowest one, which is all we use.
std::uint64_t blankBits(std::uint64_t x)
{
    const std::uint64_t t = x ^ Blanks;
    return (t - Ones) & ~t & (Ones * 0x80);
}

// True when all eight bytes of y are ASCII digits.
bool allDigits(std::uint64_t y)
{
    constexpr std::uint64_t High = Ones * 0xF0;
    return ((y & High) | (((y + Ones * 6) & High) >> 4)) == Ones * 0x33;
}

// The value of eight ASCII digits, the first byte the most significant.
qint32 eightDigits(std::uint64_t y)
{
    y -= Zeros;
    y = y * 10 + (y >> 8);
    y = (((y & 0x000000FF000000FF) * (100 + (1000000ULL << 32)))
         + (((y >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))))
        >> 32;
    return static_cast<qint32>(y);
}

// The first n (1..7) bytes of x as digits only (no sign); false when they are not.
bool shortDigits(std::uint64_t x, int n, qint32& value)
{
    const std::uint64_t y = (x << (8 * (8 - n))) | (Zeros >> (8 * n));
    if (!allDigits(y))
        return false;
    value = eightDigits(y);
    return true;
}

#if defined(__SSE2__)
// Bit i set when p[i] is a byte 0..32, for 32 bytes.
std::uint32_t controlOrBlankMask32(const char* p)
{
    const auto half = [](const char* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v)));
    };
    return half(p) | (half(p + 16) << 16);
}

// Bit i set when p[i] is a blank, for 32 bytes.
std::uint32_t blankMask32(const char* p)
{
    const auto half = [](const char* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    };
    return half(p) | (half(p + 16) << 16);
}
#endif

// The first blank in [p, end), or end.
const char* findBlank(const char* p, const char* end)
{
    if constexpr (Wide) {
        for (; end - p >= 8; p += 8) {
            if (const std::uint64_t bits = blankBits(load8(p)))
                return p + std::countr_zero(bits) / 8;
        }
    }
    while (p != end && *p != Blank)
        ++p;
    return p;
}

// The part of a line from its date on; positions are relative to the start of the date.
struct Columns {
    const char* at;
    qsizetype size; // may be zero

    // Bytes [pos, pos + len); whatever lies beyond the end is empty.
    QByteArrayView field(qsizetype pos, qsizetype len) const
    {
        if (pos >= size)
            return {};
        return QByteArrayView(at + pos, std::min(len, size - pos));
    }
    // From pos to the end, without trailing bytes 0..32.
    QByteArrayView tail(qsizetype pos) const
    {
        if (pos >= size)
            return {};
        qsizetype n = size;
        while (n > pos && isControlOrBlank(at[n - 1]))
            --n;
        return QByteArrayView(at + pos, n - pos);
    }
    // True when the byte at pos is a blank or lies beyond the end.
    bool blankOrEnd(qsizetype pos) const { return pos >= size || at[pos] == Blank; }
    // A right-aligned number in [pos, pos + len): the column's bytes without leading blanks.
    template <int Len> bool number(qsizetype pos, qint32& value) const
    {
        static_assert(Len >= 1 && Len <= 7);
        if constexpr (Wide) {
            // Blanks then digits only, read at once; anything else (a sign, a stray byte, an
            // empty column, the line's end) goes the byte-wise way below.
            if (pos + 8 <= size) {
                std::uint64_t x = load8(at + pos) & ((std::uint64_t(1) << (8 * Len)) - 1);
                const int lead = std::countr_zero(x ^ Blanks) / 8; // the bytes past Len are not blank
                if (lead < Len) {
                    x += (Ones * ('0' - ' ')) & ((std::uint64_t(1) << (8 * lead)) - 1);
                    if (shortDigits(x, Len, value))
                        return true;
                }
            }
        }
        return bytewiseNumber(pos, Len, value);
    }
    // number() for any column, byte by byte.
    bool bytewiseNumber(qsizetype pos, qsizetype len, qint32& value) const
    {
        if (pos >= size)
            return false; // an empty column is no number
        const char* p = at + pos;
        const char* const end = at + std::min(pos + len, size);
        while (p != end && *p == Blank)
            ++p;
        return parseListingInteger(QByteArrayView(p, end - p), value);
    }
};

// Fixed columns: size 9..15, reference count 17..20, kind 22, name from 24.
[[gnu::always_inline]] inline bool readFixed(const Columns& c, ListingLine& out)
{
    if (!c.number<7>(9, out.size) || !c.number<4>(17, out.refCount))
        return false;
    out.kind = c.field(22, 1);
    out.name = c.tail(24);
    return true;
}

// A number wider than its column (written in full on the way back) pushes the following
// columns right: then the numbers are the words between blanks, and kind and name keep their
// places relative to the end of the reference count.
bool readWords(const Columns& c, ListingLine& out)
{
    const char* const end = c.at + c.size;
    const char* p = c.at + std::min<qsizetype>(8, c.size);
    const auto nextWord = [&](qint32& value) {
        while (p != end && *p == Blank)
            ++p;
        const char* const start = p;
        p = findBlank(p, end);
        return parseListingInteger(QByteArrayView(start, p - start), value);
    };
    if (!nextWord(out.size) || !nextWord(out.refCount))
        return false;
    const qsizetype pos = p - c.at;
    out.kind = c.field(pos + 1, 1);
    out.name = c.tail(pos + 3);
    return true;
}

} // namespace

namespace detail {

bool parseLongListingInteger(const char* digits, const char* end, bool negative, qint32& value)
{
    qint64 v = 0;
    for (const char* p = digits; p != end; ++p) {
        const char c = *p;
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

} // namespace detail

namespace {

// The steps of parseListingLine, in one piece there: it runs once per line of every listing.
[[gnu::always_inline]] inline ListingLineResult parseHead(QByteArrayView line, ListingLine& out, ListingLineRest& rest)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    // A quoted line ("＞" in CP932) reads like the line itself.
    if (end - p >= 2 && static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x84)
        p += 2;
    // Where the number and the uploader ID begin and end. A listing line has them within its
    // first 32 bytes: found there from two masks at once; otherwise byte by byte.
    const char* numberEnd = nullptr;
    const char* id = nullptr;
    const char* idEnd = nullptr;
#if defined(__SSE2__)
    if (end - p >= 32) {
        const std::uint32_t controls = controlOrBlankMask32(p);
        const std::uint32_t blanks = blankMask32(p);
        const std::uint32_t text = ~controls;
        if (text != 0) {
            const int start = std::countr_zero(text);
            const std::uint32_t afterNumber = blanks & (~std::uint32_t(0) << start);
            if (afterNumber != 0) {
                const int numberStop = std::countr_zero(afterNumber);
                const std::uint32_t idText = text & (~std::uint32_t(0) << numberStop);
                if (idText != 0) {
                    const int idStart = std::countr_zero(idText);
                    const std::uint32_t afterId = blanks & (~std::uint32_t(0) << idStart);
                    if (afterId != 0) {
                        numberEnd = p + numberStop;
                        id = p + idStart;
                        idEnd = p + std::countr_zero(afterId);
                        p += start;
                    }
                }
            }
        }
    }
#endif
    if (!numberEnd) {
        p = skipControls(p, end);
        if (p == end)
            return ListingLineResult::Blank;
        numberEnd = findBlank(p, end);
        if (numberEnd == end)
            return ListingLineResult::FormatError;
    }
    // p is not a blank, so the number text holds at least one byte. It is read with the rest.
    out.starred = numberEnd[-1] == '*';
    rest.number = p;
    rest.numberSize = numberEnd - p - (out.starred ? 1 : 0);
    rest.lineEnd = end;

    if (!id) {
        id = skipControls(numberEnd, end);
        idEnd = findBlank(id, end);
        if (idEnd == end)
            return ListingLineResult::FormatError;
    }
    // An ID shorter than its 8 columns ends at the blank; taking 8 bytes would swallow the date.
    // A longer one keeps its whole characters within 8 bytes.
    const QByteArrayView idText(id, idEnd - id);
    out.uploaderID = idText.size() <= 8 ? idText : cp932::prefixOnBoundary(idText, 8);
    const Columns c{idEnd + 1, end - (idEnd + 1)};
    out.date = c.field(0, 8);
    rest.at = c.at;
    rest.size = c.size;
    return ListingLineResult::Item;
}

[[gnu::always_inline]] inline ListingLineResult parseRest(const ListingLineRest& rest, ListingLine& out)
{
    bool numberRead = false;
    if constexpr (Wide) {
        if (rest.numberSize >= 1 && rest.numberSize <= 7 && rest.lineEnd - rest.number >= 8)
            numberRead = shortDigits(load8(rest.number), int(rest.numberSize), out.number);
    }
    if (!numberRead && !parseListingInteger(QByteArrayView(rest.number, rest.numberSize), out.number))
        return ListingLineResult::FormatError;
    const Columns c{rest.at, rest.size};
    if (c.blankOrEnd(16) && c.blankOrEnd(21))
        return readFixed(c, out) ? ListingLineResult::Item : ListingLineResult::FormatError;
    if (readWords(c, out) || readFixed(c, out))
        return ListingLineResult::Item;
    return ListingLineResult::FormatError;
}

} // namespace

ListingLineResult parseListingHead(QByteArrayView line, ListingLine& out, ListingLineRest& rest)
{
    return parseHead(line, out, rest);
}

ListingLineResult parseListingRest(const ListingLineRest& rest, ListingLine& out) { return parseRest(rest, out); }

ListingLineResult parseListingLine(QByteArrayView line, ListingLine& out)
{
    ListingLineRest rest;
    const ListingLineResult head = parseHead(line, out, rest);
    if (head != ListingLineResult::Item)
        return head;
    return parseRest(rest, out);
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
