#include "FuzzyFold.h"

#include "platform/Cp932.h"

namespace qm::fuzzy {

namespace {

// Full-width forms of the half-width katakana block 0xA1..0xDF.
constexpr unsigned short HalfKanaToFull[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, // ｡｢｣､･ｦｧｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, // ｩｪｫｬｭｮｯｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, // ｱｲｳｴｵｶｷｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, // ｹｺｻｼｽｾｿﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,         // ﾙﾚﾛﾜﾝﾞﾟ
};

constexpr unsigned char Dakuten = 0xDE;
constexpr unsigned char Handakuten = 0xDF;

// The full-width code of half-width kana `b` joined with a following mark, or 0 when the pair
// has no voiced form.
unsigned short voiced(unsigned char b, unsigned char mark)
{
    const unsigned short base = HalfKanaToFull[b - 0xA1];
    if (mark == Dakuten) {
        if (b == 0xB3) // ｳﾞ
            return 0x8394;
        if ((b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE)) // ｶ..ﾄ, ﾊ..ﾎ
            return base + 1;
    } else if (mark == Handakuten && b >= 0xCA && b <= 0xCE) {
        return base + 2;
    }
    return 0;
}

bool isHalfKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// The folded form of double-byte character `code`: an ASCII byte or a double-byte code.
unsigned short foldDouble(unsigned short code)
{
    if (code >= 0x824F && code <= 0x8258) // ０..９
        return '0' + (code - 0x824F);
    if (code >= 0x8260 && code <= 0x8279) // Ａ..Ｚ
        return 'A' + (code - 0x8260);
    if (code >= 0x8281 && code <= 0x829A) // ａ..ｚ
        return 'A' + (code - 0x8281);
    if (code >= 0x829F && code <= 0x82DD) // ぁ..み → ァ..ミ
        return code + 0xA1;
    if (code >= 0x82DE && code <= 0x82F1) // む..ん → ム..ン (katakana skip 0x837F)
        return code + 0xA2;
    if (code == 0x8154 || code == 0x8155) // ゝゞ → ヽヾ
        return code - 2;
    return code;
}

void putCode(unsigned short code, QByteArray& out)
{
    if (code < 0x100) { // single bytes (double-byte codes start at 0x8140)
        out.append(static_cast<char>(code));
    } else {
        out.append(static_cast<char>(code >> 8));
        out.append(static_cast<char>(code & 0xFF));
    }
}

// Reads one character at `i` and returns its folded code; `i` moves past what was consumed.
unsigned short foldNext(QByteArrayView text, qsizetype& i)
{
    const auto b = static_cast<unsigned char>(text[i]);
    if (cp932::isLeadByte(b) && i + 1 < text.size()) {
        const unsigned short code = (b << 8) | static_cast<unsigned char>(text[i + 1]);
        i += 2;
        return foldDouble(code);
    }
    ++i;
    if (b >= 'a' && b <= 'z')
        return b - 'a' + 'A';
    if (isHalfKana(b)) {
        if (i < text.size()) {
            if (const unsigned short v = voiced(b, static_cast<unsigned char>(text[i]))) {
                ++i;
                return v;
            }
        }
        return HalfKanaToFull[b - 0xA1];
    }
    return b; // other single bytes, and a lead byte cut off at the end, stay
}

bool isAsciiAlnum(unsigned short code) { return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'); }

} // namespace

void foldInto(QByteArrayView text, QByteArray& out)
{
    qsizetype i = 0;
    while (i < text.size())
        putCode(foldNext(text, i), out);
}

QByteArray foldWithOrigins(QByteArrayView text, std::vector<qsizetype>& origins)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    origins.clear();
    origins.reserve(size_t(text.size()) * 2 + 1);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype from = i;
        putCode(foldNext(text, i), out);
        origins.resize(size_t(out.size()), from);
    }
    origins.push_back(text.size());
    return out;
}

QByteArray fold(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    foldInto(text, out);
    return out;
}

QByteArray foldPattern(QByteArrayView pattern)
{
    QByteArray out;
    out.reserve(pattern.size() * 3);
    int classDepth = 0;
    bool classStart = false; // just after "[" or "[^": a "]" here is a literal
    qsizetype i = 0;
    while (i < pattern.size()) {
        const auto b = static_cast<unsigned char>(pattern[i]);
        const bool wasClassStart = classStart;
        classStart = false;
        if (b == '\\' && i + 1 < pattern.size()) {
            const auto next = static_cast<unsigned char>(pattern[i + 1]);
            if (!cp932::isLeadByte(next) && !isHalfKana(next)) {
                // An escape of the syntax (\d, \., \x41, \\ ...): kept as written.
                out.append(pattern.sliced(i, 2));
                i += 2;
                continue;
            }
            ++i; // an escaped double-byte or kana character is that literal character
        } else if (b < 0x80) {
            if (b == '[') {
                ++classDepth;
                classStart = true;
            } else if (b == '^' && wasClassStart) {
                classStart = true;
            } else if (b == ']' && classDepth > 0 && !wasClassStart) {
                --classDepth;
            }
            out.append(static_cast<char>(b));
            ++i;
            continue;
        }
        const unsigned short code = foldNext(pattern, i);
        if (code < 0x80 && isAsciiAlnum(code) && classDepth == 0) {
            out.append("(?:");
            out.append(static_cast<char>(code));
            out.append(')');
        } else {
            putCode(code, out);
        }
    }
    return out;
}

} // namespace qm::fuzzy
