#include "TerminalText.h"

#include "platform/Cp932.h"

namespace qm::find {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// True when the two bytes are one character of CP932.
bool isCharacter(QByteArrayView pair)
{
    const QString text = cp932::toUnicode(pair);
    return text.size() == 1 && text[0] != QChar::ReplacementCharacter;
}

} // namespace

void appendByteEscape(QByteArray& out, unsigned char byte)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out.append("\\x");
    out.append(Hex[byte >> 4]);
    out.append(Hex[byte & 0xF]);
}

TerminalText::TerminalText(const char* codeset) : cd_(iconv_open(codeset, "CP932")) {}

TerminalText::~TerminalText()
{
    if (cd_ != NoConverter)
        iconv_close(cd_);
}

bool TerminalText::convert(QByteArray& out, const char* character, qsizetype size)
{
    if (cd_ == NoConverter)
        return false;
    char converted[16]; // one CP932 character in any encoding
    char* in = const_cast<char*>(character);
    size_t inLeft = static_cast<size_t>(size);
    char* to = converted;
    size_t toLeft = sizeof converted;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const bool done = iconv(cd_, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1)
        && iconv(cd_, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1); // shift back
    if (done)
        out.append(converted, to - converted);
    return done;
}

void TerminalText::append(QByteArray& out, QByteArrayView cp932)
{
    const qsizetype n = cp932.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F)
                appendByteEscape(out, b);
            else
                out.append(static_cast<char>(b));
            ++i;
            continue;
        }
        // A lead byte takes the next byte with it. A character the locale cannot show is
        // escaped whole: its second byte alone would read as ASCII ("\x83\\" for ソ). A pair
        // that is no character leaves the second byte to be read on its own.
        if (cp932::isLeadByte(b) && i + 1 < n) {
            if (convert(out, cp932.data() + i, 2)) {
                i += 2;
                continue;
            }
            if (isCharacter(cp932.sliced(i, 2))) {
                appendByteEscape(out, b);
                appendByteEscape(out, static_cast<unsigned char>(cp932[i + 1]));
                i += 2;
                continue;
            }
        }
        if (!cp932::isLeadByte(b) && convert(out, cp932.data() + i, 1)) {
            ++i;
            continue;
        }
        appendByteEscape(out, b);
        ++i;
    }
}

} // namespace qm::find
