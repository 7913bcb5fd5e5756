#pragma once
// CP932 data made readable in the terminal: converted to the locale's character encoding, with
// every byte that does not convert written as an escape ("\x81"), never dropped. Control bytes
// are escaped too (a name must not move the cursor or split the TAB-separated columns). A
// backslash stays one backslash, so that a name reads as the user knows it; the exact bytes are
// what --raw and --json give.
#include <QByteArray>
#include <QByteArrayView>
#include <iconv.h>

namespace qm::find {

class TerminalText final {
public:
    // `codeset` is an encoding name iconv knows (nl_langinfo(CODESET)); one it does not know
    // leaves ASCII alone and escapes every other byte.
    explicit TerminalText(const char* codeset);
    ~TerminalText();
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

    // Appends `cp932` converted and escaped to `out`.
    void append(QByteArray& out, QByteArrayView cp932);

private:
    bool convert(QByteArray& out, const char* character, qsizetype size);

    iconv_t cd_;
};

// Appends the escape of one byte: "\x" and two lower-case hex digits.
void appendByteEscape(QByteArray& out, unsigned char byte);

} // namespace qm::find
