/*
 * Converts between CP932 bytes and UTF-16 with iconv, and searches, cuts and upper-cases CP932
 * bytes without converting them. Both conversions handle pure ASCII without iconv; otherwise they
 * run it until it stops at a bad character, write a replacement, reset the descriptor and resume
 * behind it. The boundary functions walk from the start of the text with charLength(), because a
 * byte in the trail range cannot be told from a single-byte character by its value alone.
 */
#include "Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace qm::cp932 {

namespace {

constexpr char16_t ReplacementChar = u'\uFFFD';

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The byte order is named because plain "UTF-16" lets iconv add or expect a byte order mark, which
// would break the one-unit-per-character bound and put a stray unit into the QString.
constexpr const char* Utf16Native = "UTF-16LE";
#else
constexpr const char* Utf16Native = "UTF-16BE";
#endif

// An iconv descriptor carries conversion state, so each thread keeps its own pair: the
// explanation reader and the search worker convert at the same time as the window does.
class Converter final {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open() reports failure as -1, not as null. Callers check this before using get() and
    // fall back to ASCII plus replacements.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& decoder()
{
    // Opened at the thread's first conversion that needs it and closed when the thread ends.
    thread_local Converter c(Utf16Native, "CP932");
    return c;
}

Converter& encoder()
{
    thread_local Converter c("CP932", Utf16Native);
    return c;
}

// The range covers ASCII letters and some punctuation: 0x41 is 'A' alone but a trail byte after a
// lead. That overlap is why byte searches need a boundary check.
constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Bytes of the character starting at `i`; a lead byte at the very end stands alone.
qsizetype charLength(QByteArrayView text, qsizetype i)
{
    // The second byte is not checked against the trail range, so any byte after a lead counts as
    // part of its character.
    return isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

qsizetype asciiPrefix(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

} // namespace

QString toUnicode(QByteArrayView bytes)
{
    const qsizetype ascii = asciiPrefix(bytes);
    if (ascii == bytes.size())
        return QString::fromLatin1(bytes.data(), bytes.size());

    // Every CP932 character (one or two bytes) becomes one UTF-16 unit, so the output never
    // outgrows the input's byte count.
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < ascii; ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    char16_t* outPos = out + ascii;

    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype pos = ascii;
    const qsizetype n = bytes.size();
    Converter& conv = decoder();
    if (!conv.valid()) {
        // No CP932 table at all: show the ASCII bytes and mark the rest.
        for (; pos < n; ++pos)
            *outPos++ = in[pos] < 0x80 ? char16_t(in[pos]) : ReplacementChar;
        result.truncate(outPos - out);
        return result;
    }
    // A call with null input returns the descriptor to its initial state, clearing whatever an
    // earlier conversion on this thread left behind.
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);

    while (pos < n) {
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in + pos));
        size_t inLeft = static_cast<size_t>(n - pos);
        char* outPtr = reinterpret_cast<char*>(outPos);
        size_t outLeft = static_cast<size_t>((out + bytes.size() - outPos)) * sizeof(char16_t);
        const size_t rc = iconv(conv.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        outPos = reinterpret_cast<char16_t*>(outPtr);
        // iconv updates its pointers and counts on failure too, so what was converted before the
        // bad byte is kept. With 10 bytes and 4 left over, pos becomes 6, the first byte not
        // converted.
        pos = n - static_cast<qsizetype>(inLeft);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) // cannot happen given the bound above; stop rather than loop
            break;
        // EILSEQ or EINVAL at `pos`: one replacement per character the byte rules delimit,
        // so a bad pair hides neither its neighbour nor an ASCII byte after a stray lead.
        const unsigned char b = in[pos];
        // 0x81 0x20 is no pair, as 0x20 lies below the trail range: the lead becomes U+FFFD and
        // the space is decoded normally on the next round. A pair that is well formed but
        // unassigned is skipped whole and gives one U+FFFD.
        const bool pair = isLeadByte(b) && pos + 1 < n && isTrailByte(in[pos + 1]);
        *outPos++ = ReplacementChar;
        pos += pair ? 2 : 1;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    result.truncate(outPos - out);
    return result;
}

QByteArray fromUnicode(QStringView text, bool* ok)
{
    if (ok)
        *ok = true;
    const qsizetype n = text.size();
    // Two bytes per UTF-16 unit are enough, since CP932 has no longer characters. A surrogate pair
    // takes two units and yields a single '?'.
    QByteArray result(n * 2, Qt::Uninitialized);
    char* out = result.data();
    qsizetype outSize = 0;
    const char16_t* in = text.utf16();

    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = in[i] < 0x80;
    if (ascii) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = static_cast<char>(in[i]);
        result.truncate(n);
        return result;
    }

    Converter& conv = encoder();
    qsizetype pos = 0;
    // Stands in for the character at pos and steps over it. A surrogate pair goes as one
    // character, so an emoji gives one '?', while a lone surrogate counts by itself.
    auto replaceOne = [&] {
        const bool pairedSurrogate =
            QChar::isHighSurrogate(in[pos]) && pos + 1 < n && QChar::isLowSurrogate(in[pos + 1]);
        out[outSize++] = '?';
        pos += pairedSurrogate ? 2 : 1;
        if (ok)
            *ok = false;
    };
    if (!conv.valid()) {
        while (pos < n) {
            if (in[pos] < 0x80)
                out[outSize++] = static_cast<char>(in[pos++]);
            else
                replaceOne();
        }
        result.truncate(outSize);
        return result;
    }
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    while (pos < n) {
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in + pos));
        size_t inLeft = static_cast<size_t>(n - pos) * sizeof(char16_t);
        char* outPtr = out + outSize;
        size_t outLeft = static_cast<size_t>(result.size() - outSize);
        const size_t rc = iconv(conv.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        outSize = outPtr - out;
        // inLeft counts bytes while pos counts UTF-16 units: with n = 5 and 4 bytes left, two
        // units remain and pos is 3.
        pos = n - static_cast<qsizetype>(inLeft / sizeof(char16_t));
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break;
        replaceOne();
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    result.truncate(outSize);
    return result;
}

void upperAsciiInPlace(char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // In 0x83 0x61 0x61 the first 0x61 is a trail byte and stays, while the second is a real
        // 'a' and becomes 0x41. Changing the trail byte would turn the character into another one.
        if (isLeadByte(b))
            ++i; // the trail byte belongs to this character
        else if (b >= 'a' && b <= 'z')
            data[i] = static_cast<char>(b - 'a' + 'A');
    }
}

QByteArray upperAscii(QByteArrayView bytes)
{
    QByteArray result = bytes.toByteArray();
    upperAsciiInPlace(result.data(), result.size());
    return result;
}

qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    // `from` may equal the size, where an empty needle is still found; only a position beyond the
    // end fails.
    if (from > haystack.size())
        return -1;
    if (needle.isEmpty())
        return from;
    return haystack.indexOf(needle, from);
}

bool isCharBoundary(QByteArrayView text, qsizetype pos)
{
    if (pos < 0 || pos > text.size())
        return false;
    qsizetype i = 0;
    // In 0x83 0x41 the walk jumps from 0 to 2, so position 1 is no boundary. The end of the text
    // counts as one.
    while (i < pos)
        i += charLength(text, i);
    return i == pos;
}

QByteArrayView prefixOnBoundary(QByteArrayView text, qsizetype capacity)
{
    if (text.size() <= capacity)
        return text;
    if (capacity <= 0)
        return text.first(0);
    qsizetype boundary = 0;
    // The text is longer than `capacity` here, so the walk passes the capacity before it can run
    // off the end. For two double-byte characters and a capacity of 3, boundary reaches 2, the
    // next step would be 4, and two bytes are returned.
    for (;;) {
        const qsizetype next = boundary + charLength(text, boundary);
        if (next > capacity)
            break;
        boundary = next;
    }
    return text.first(boundary);
}

qsizetype findOnBoundary(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    qsizetype boundary = 0; // walks character starts; only ever moves forward
    // Stops at the first character start at or after `pos`. Keeping boundary between hits means
    // the text is walked at most once, however many false hits there are.
    auto advanceTo = [&](qsizetype pos) {
        while (boundary < pos)
            boundary += charLength(text, boundary);
    };
    if (needle.isEmpty()) {
        if (from > text.size())
            return -1;
        // A `from` inside a double-byte character moves on to the next character start.
        advanceTo(from);
        return boundary;
    }
    // Searching for 'A' in 0x83 0x41 0x41 hits offset 1 first, but the walk has gone to 2, so that
    // hit is a trail byte and is rejected. The next hit at 2 matches the boundary and is returned.
    for (qsizetype hit = find(text, needle, from); hit >= 0; hit = find(text, needle, hit + 1)) {
        advanceTo(hit);
        if (boundary == hit)
            return hit;
    }
    return -1;
}

QByteArray cut(QByteArrayView bytes, qsizetype capacity)
{
    if (capacity <= 0)
        return {};
    // first() requires a length within the view, hence the minimum.
    return bytes.first(qMin(capacity, bytes.size())).toByteArray();
}

} // namespace qm::cp932
