/*
 * Classifies single lines of an explanation file by comparing their CP932 bytes with the host's
 * fixed texts, and takes the field values out of them. Nothing is kept between calls apart from
 * one constant table of converted texts, built at first use. Callers can pass over explanation
 * text cheaply with the filters on the first one or two bytes, then ask the exact tests, and only
 * then take a name or value.
 */
#include "ExplanationLine.h"

#include "ListingLine.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace qm {

namespace {

// The host's fixed texts, converted to CP932 once (the first use may be on the reader thread;
// a function-local static is initialised safely there).
struct Texts {
    QByteArray header = cp932::fromUnicode(u"データ名：");
    QByteArray forum = cp932::fromUnicode(u"  フォーラム名：");
    QByteArray library = cp932::fromUnicode(u"ライブラリ番号：");
    QByteArray dataNumber = cp932::fromUnicode(u"    データ番号：");
    QByteArray note = cp932::fromUnicode(u"補足説明：");
    QByteArray colon = cp932::fromUnicode(u"：");
    std::array<QByteArray, 3> prompts{
        cp932::fromUnicode(u"項目 (1:OK  2:NG  E:終了)"),
        cp932::fromUnicode(u"処理 (1:ダウンロード  E:終了)"),
        cp932::fromUnicode(u"処理 (1:ダウンロード  S:次データ  E:終了)"),
    };
    // The first two bytes of every text above: no fixed line starts otherwise.
    std::bitset<65536> leads = [this] {
        // Members are initialised in declaration order, so this one and blockStarts must stay
        // below the texts they read.
        std::bitset<65536> out;
        for (const QByteArray* t :
             {&header, &forum, &library, &dataNumber, &note, &colon, &prompts[0], &prompts[1], &prompts[2]})
            out.set(lead(*t));
        return out;
    }();
    LineStartBytes blockStarts = [this] {
        LineStartBytes out{};
        int n = 0;
        for (const QByteArray* t : {&header, &prompts[0], &prompts[1], &prompts[2]}) {
            const auto b = static_cast<unsigned char>(t->at(0));
            if (std::find(out.bytes, out.bytes + n, b) == out.bytes + n)
                out.bytes[n++] = b;
        }
        // The header and the three prompts have three different first bytes, as two prompts begin
        // with the same character. The unused entry repeats the first one, since a zero left there
        // would name byte 0 as a line start.
        for (int i = n; i < 4; ++i)
            out.bytes[i] = out.bytes[0];
        return out;
    }();
    static quint16 lead(QByteArrayView s)
    {
        // The first byte goes high: "：" is 81 46 in CP932 and gives 0x8146. The text must have at
        // least two bytes.
        return quint16(quint16(static_cast<unsigned char>(s[0])) << 8 | static_cast<unsigned char>(s[1]));
    }
};

const Texts& texts()
{
    static const Texts t;
    return t;
}

// Most lines are explanation text: the first byte rules them out before any compare.
bool hasPrefix(QByteArrayView line, const QByteArray& prefix)
{
    return line.size() >= prefix.size() && line.size() > 0 && line[0] == prefix[0]
        && std::memcmp(line.data(), prefix.constData(), size_t(prefix.size())) == 0;
}

// Without the cast a signed char would make bytes from 0x80 up negative, and CP932 lead bytes
// would be trimmed as blanks.
bool isControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArrayView trimControls(QByteArrayView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isControlOrBlank(s[b]))
        ++b;
    while (e > b && isControlOrBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QByteArrayView trimTrailingBlanks(QByteArrayView s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == ' ')
        --e;
    return s.first(e);
}

// The field value of a 16-byte-prefixed line, trimmed on both sides.
QByteArrayView fieldValue(QByteArrayView line, qsizetype prefix) { return trimControls(line.sliced(prefix)); }

std::optional<qint32> decimal(QByteArrayView text)
{
    qint32 v = 0;
    if (!parseListingInteger(text, v))
        return std::nullopt;
    return v;
}

} // namespace

bool mayBeExplanationFixedLine(QByteArrayView line)
{
    if (line.size() < 2) // the shortest fixed text is "："
        return false;
    // A set bit is no proof: ordinary text indented by two blanks passes too, because two of the
    // field texts begin that way.
    return texts().leads.test(Texts::lead(line));
}

const LineStartBytes& explanationBlockLineStarts() { return texts().blockStarts; }

bool isExplanationHeaderLine(QByteArrayView line) { return hasPrefix(line, texts().header); }

// Does not test the prefix itself, so the line must already have passed isExplanationHeaderLine.
// The result points into the line.
QByteArrayView explanationHeaderName(QByteArrayView line)
{
    const qsizetype prefix = texts().header.size();
    if (line.size() <= prefix)
        return {};
    return trimTrailingBlanks(line.sliced(prefix));
}

std::optional<qint32> explanationNumberLine(QByteArrayView line)
{
    return decimal(trimControls(line.first(std::min<qsizetype>(5, line.size()))));
}

std::optional<QByteArray> explanationForumLine(QByteArrayView line)
{
    const QByteArray& prefix = texts().forum;
    if (!hasPrefix(line, prefix))
        return std::nullopt;
    const QByteArrayView value = fieldValue(line, prefix.size());
    // Cut after trimming, so leading blanks do not use up the 10 bytes. A forum line without a
    // value gives an empty array, not none.
    return value.first(std::min<qsizetype>(10, value.size())).toByteArray();
}

bool explanationLibraryLine(QByteArrayView line, std::optional<quint16>& value)
{
    const QByteArray& prefix = texts().library;
    if (!hasPrefix(line, prefix))
        return false;
    // A number that does not parse still leaves the line recognised, so the caller moves on. 70000
    // is stored as 70000 - 65536 = 4464.
    if (const auto v = decimal(fieldValue(line, prefix.size())))
        value = static_cast<quint16>(static_cast<quint32>(*v) & 0xFFFFu);
    return true;
}

bool explanationDataNumberLine(QByteArrayView line, std::optional<qint32>& value)
{
    const QByteArray& prefix = texts().dataNumber;
    if (!hasPrefix(line, prefix))
        return false;
    if (const auto v = decimal(fieldValue(line, prefix.size())))
        value = *v;
    return true;
}

bool isExplanationNoteLine(QByteArrayView line) { return hasPrefix(line, texts().note); }

bool isExplanationPromptLine(QByteArrayView line)
{
    for (const QByteArray& p : texts().prompts) {
        if (line.size() == p.size() && hasPrefix(line, p))
            return true;
    }
    return false;
}

ExplanationAnswer explanationAnswerLine(QByteArrayView line)
{
    const QByteArray& colon = texts().colon;
    if (!hasPrefix(line, colon))
        return ExplanationAnswer::Missing;
    // Only trailing blanks go: "：1  " is Yes, while "： 1" and a lone "：" are Other.
    return trimTrailingBlanks(line.sliced(colon.size())) == QByteArrayView("1") ? ExplanationAnswer::Yes
                                                                                : ExplanationAnswer::Other;
}

} // namespace qm
