/*
 * Checks the conversion between CP932 bytes and UTF-16 in both directions, and the byte-string
 * helpers that work on CP932 text without decoding it. Hand-written tables fix chosen characters,
 * invalid input and duplicate codes, while loops over byte values cover the rest of the code
 * space. The thread running through it is that a character may take two bytes whose second equals
 * an ASCII byte such as '\' or 'a'. Code that looks at single bytes without knowing where
 * characters start would therefore misread them.
 */
#include "platform/Cp932.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace qm;

namespace {

// One row serves both directions, so its bytes must be the code the encoder prefers. ED 40 would
// not fit here: it decodes to the same kanji as FA 5C but encodes back as FA 5C.
struct Mapping {
    const char* name;
    QByteArray bytes;
    QString text;
};

// Takes the bytes as numbers, so loops can build pairs that hold NUL or any other value; appending
// one char at a time keeps a zero byte.
QByteArray pair(int lead, int trail)
{
    QByteArray b;
    b.append(char(lead));
    b.append(char(trail));
    return b;
}

// The characters the program meets most: ASCII, half-width katakana, second bytes equal to
// '\', the NEC row 13 and the IBM extensions, the code points where CP932 differs from JIS.
const std::vector<Mapping>& mappings()
{
    // Built once, on the first call, and only read afterwards.
    static const std::vector<Mapping> table = {
        {"ascii", "AZaz09 !~", QStringLiteral("AZaz09 !~")},
        {"backslash stays backslash", "C:\\Nifty\\", QStringLiteral("C:\\Nifty\\")},
        {"halfwidth katakana first", "\xA1", QString(QChar(0xFF61))},
        {"halfwidth katakana a", "\xB1", QString(QChar(0xFF71))},
        {"halfwidth semi-voiced mark", "\xDF", QString(QChar(0xFF9F))},
        {"halfwidth word", "\xC3\xDE\xB0\xC0", QStringLiteral("ﾃﾞｰﾀ")},
        {"so (trail 5C)", "\x83\x5C", QStringLiteral("ソ")},
        {"hyou (trail 5C)", "\x95\x5C", QStringLiteral("表")},
        {"so then backslash", "\x83\x5C\x5C", QStringLiteral("ソ\\")},
        {"hiragana", "\x82\xA0\x82\xA2", QStringLiteral("あい")},
        {"first kanji", "\x88\x9F", QStringLiteral("亜")},
        {"fullwidth a", "\x82\x81", QStringLiteral("ａ")},
        {"wave dash is fullwidth tilde", "\x81\x60", QString(QChar(0xFF5E))},
        {"fullwidth reverse solidus", "\x81\x5F", QString(QChar(0xFF3C))},
        {"parallel", "\x81\x61", QString(QChar(0x2225))},
        {"fullwidth hyphen-minus", "\x81\x7C", QString(QChar(0xFF0D))},
        {"not sign", "\x81\xCA", QString(QChar(0xFFE2))},
        {"NEC circled one", "\x87\x40", QStringLiteral("①")},
        {"NEC roman numeral one", "\x87\x54", QString(QChar(0x2160))},
        {"NEC square mm", "\x87\x5F", QString(QChar(0x3349))},
        {"IBM small roman one", "\xFA\x40", QString(QChar(0x2170))},
        {"IBM kanji", "\xFA\x5C", QString(QChar(0x7E8A))},
        {"IBM last", "\xFC\x4B", QString(QChar(0x9ED1))},
        {"user-defined area", "\xF0\x40", QString(QChar(0xE000))},
        {"mixed", "No.12 \x83\x5C\x83\x74\x83\x67 \xBF\xCC\xC4", QStringLiteral("No.12 ソフト ｿﾌﾄ")},
    };
    return table;
}

} // namespace

TEST(Cp932, DecodesAndEncodesTheTable)
{
    for (const Mapping& m : mappings()) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(cp932::toUnicode(m.bytes), m.text);
        // Starts as false, so the encoder has to set it on success.
        bool ok = false;
        EXPECT_EQ(cp932::fromUnicode(m.text, &ok), m.bytes);
        EXPECT_TRUE(ok);
    }
}

TEST(Cp932, InvalidBytesBecomeReplacementCharacters)
{
    const QChar r(0xFFFD);
    // What follows a lead byte decides how much is lost. A byte that cannot be a trail is kept and
    // decoded by itself: 82 20 78 gives U+FFFD, a space and x. A pair with a possible trail but no
    // character is consumed whole: 85 40 5A gives U+FFFD and Z, with no '@' between them.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"0x80", "\x80", QString(r)},
        {"0xA0", "\xA0", QString(r)},
        {"0xFD", "\xFD", QString(r)},
        {"0xFE", "\xFE", QString(r)},
        {"0xFF", "\xFF", QString(r)},
        {"lone lead at end", "ab\x82", QStringLiteral("ab") + r},
        {"lone lead after kanji", "\x88\x9F\x88", QStringLiteral("亜") + r},
        {"lead before space keeps the space", "\x82 x", r + QStringLiteral(" x")},
        {"lead before 0x7F", pair(0x81, 0x7F), QString(r) + QChar(0x7F)},
        {"lead before newline", "\x95\n", r + QStringLiteral("\n")},
        {"unassigned pair is one character", "\x85\x40Z", r + QStringLiteral("Z")},
        {"invalid between valid", "\x82\xA0\x80\x82\xA2", QStringLiteral("あ") + r + QStringLiteral("い")},
        {"run of invalid bytes", "\xFD\xFE\xFF", QString(3, r)},
        {"NUL is a character", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932::toUnicode(c.bytes), c.text);
    }
}

TEST(Cp932, NoByteSequenceBreaksTheDecoder)
{
    // Every two-byte combination between ASCII decodes to one or two characters and never
    // swallows its neighbours (a CR can be no trail byte).
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const QByteArray bytes = "x" + pair(a, b) + "\r";
            const QString text = cp932::toUnicode(bytes);
            // Three characters when the pair decodes as one (83 5C gives x, ソ, CR), four when its
            // bytes stand alone (41 42 gives x, A, B, CR). A lead byte in second place becomes
            // U+FFFD and must leave the CR alone.
            ASSERT_GE(text.size(), 3);
            ASSERT_LE(text.size(), 4);
            ASSERT_EQ(text.front(), QChar(u'x'));
            ASSERT_EQ(text.back(), QChar(u'\r'));
        }
    }
}

// Enumerates every byte sequence iconv's CP932 table accepts as one character.
TEST(Cp932, EveryCharacterRoundTrips)
{
    int singles = 0;
    for (int b = 0; b < 256; ++b) {
        const QByteArray bytes(1, char(b));
        const QString text = cp932::toUnicode(bytes);
        // A lone lead byte also yields one character, U+FFFD, so the size holds for all 256
        // values.
        ASSERT_EQ(text.size(), 1);
        if (text.front() == QChar(0xFFFD))
            continue;
        ++singles;
        EXPECT_EQ(cp932::fromUnicode(text), bytes) << b;
    }
    EXPECT_EQ(singles, 128 + 63); // ASCII and the half-width katakana 0xA1–0xDF

    int doubles = 0;
    int folded = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Other values are characters of their own or invalid. A lead byte wrongly left out by
        // isLeadByte() would lower the total checked below.
        if (!cp932::isLeadByte(lead))
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const QByteArray bytes = pair(lead, trail);
            const QString text = cp932::toUnicode(bytes);
            // Two characters mean that the second byte was no trail, as in 82 20; U+FFFD alone
            // means an unassigned pair.
            if (text.size() != 1 || text.front() == QChar(0xFFFD))
                continue;
            ++doubles;
            bool ok = false;
            const QByteArray back = cp932::fromUnicode(text, &ok);
            ASSERT_TRUE(ok) << bytes.toHex().toStdString();
            // Unicode → CP932 → Unicode is exact for every character.
            ASSERT_EQ(cp932::toUnicode(back), text) << bytes.toHex().toStdString();
            if (back != bytes) {
                // A duplicate code: it comes back as the canonical code, which itself round-trips.
                ++folded;
                ASSERT_EQ(back.size(), 2);
                ASSERT_EQ(cp932::fromUnicode(cp932::toUnicode(back)), back);
            }
        }
    }
    // The 1880 user-defined codes are 10 lead bytes (F0–F9) times 188 trails: 63 in 40–7E and 125
    // in 80–FC. The sum is 9604.
    EXPECT_EQ(doubles, 7724 + 1880); // JIS, NEC and IBM rows plus the 1,880 user-defined codes
    // Each folded code shares its character with a canonical code that is counted too, so the 9604
    // codes stand for 9604 - 398 = 9206 different characters.
    EXPECT_EQ(folded, 398);
}

TEST(Cp932, DuplicateCodesFoldToWindowsPreferredCode)
{
    // No single block wins every time: an IBM code is preferred to its NEC-selected twin, yet FA
    // 4A gives way to 87 54 in NEC row 13, and the not sign goes to the JIS code from both.
    const struct {
        QByteArray from;
        QByteArray to;
    } cases[] = {
        {"\xED\x40", "\xFA\x5C"},                           // NEC-selected IBM extension → IBM extension
        {"\xEE\xEF", "\xFA\x40"},                           // NEC-selected small roman numeral → IBM
        {"\xEE\xEC", "\xFC\x4B"}, {"\xFA\x4A", "\x87\x54"}, // IBM roman numeral → NEC row 13
        {"\xFA\x54", "\x81\xCA"},                           // IBM not sign → JIS
        {"\xEE\xF9", "\x81\xCA"},                           // NEC-selected not sign → JIS
        {"\x87\x90", "\x81\xE0"},                           // NEC row 13 math symbols → JIS
        {"\x87\x9A", "\x81\xE6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toHex().toStdString());
        EXPECT_EQ(cp932::fromUnicode(cp932::toUnicode(c.from)), c.to);
    }
}

TEST(Cp932, UnencodableCharactersBecomeQuestionMarks)
{
    // Replacement works per character, not per UTF-16 unit: the emoji takes two units but gives
    // one mark. A high surrogate without its partner gives a mark of its own and does not swallow
    // the x after it.
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"emoji (surrogate pair) is one mark", QStringLiteral("a😀b"), "a?b"},
        {"accented latin", QStringLiteral("café"), "caf?"},
        {"lone high surrogate", QString(QChar(0xD800)) + QStringLiteral("x"), "?x"},
        {"hangul next to kana", QStringLiteral("한ア"), "?\x83\x41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so the encoder has to clear it. The bytes alone cannot tell a
        // substituted '?' from one that was in the text.
        bool ok = true;
        EXPECT_EQ(cp932::fromUnicode(c.text, &ok), c.bytes);
        EXPECT_FALSE(ok);
    }
    // Empty text loses nothing, so it counts as success and the flag must still be written.
    bool ok = false;
    EXPECT_EQ(cp932::fromUnicode(QString(), &ok), QByteArray());
    EXPECT_TRUE(ok);
}

TEST(Cp932, AsciiFastPathAgreesWithMixedInput)
{
    QByteArray ascii;
    // Runs through 0 to 127 again and again, so NUL and the control characters are in the long
    // stretch as well.
    for (int i = 0; i < 5000; ++i)
        ascii.append(char(i % 128));
    const QString text = cp932::toUnicode(ascii);
    ASSERT_EQ(text.size(), ascii.size());
    for (qsizetype i = 0; i < ascii.size(); ++i)
        ASSERT_EQ(text[i].unicode(), ushort(ascii[i]));
    // A non-ASCII byte after a long ASCII prefix, and ASCII after it, keep their places.
    const QString mixed = cp932::toUnicode(ascii + "\x95\x5C" + "end");
    // The two bytes of 表 become one character, so 5005 bytes give 5004 characters and what follows
    // moves up by one.
    EXPECT_EQ(mixed, text + QStringLiteral("表end"));
    EXPECT_EQ(cp932::fromUnicode(mixed), ascii + "\x95\x5C" + "end");
}

TEST(Cp932, ConvertsOnManyThreadsAtOnce)
{
    const QByteArray bytes = "\x83\x5C\x83\x74\x83\x67 \xBF\xCC\xC4 \x87\x40\xFA\x40 \x80";
    // Worked out before any thread starts, then only read by them.
    const QString expected = cp932::toUnicode(bytes);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Capturing by reference is sound because the threads are joined before the captured
        // variables go out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const QString text = cp932::toUnicode(bytes);
                // The encoded text is compared with the encoded expectation, not with the input:
                // the invalid 0x80 decodes to U+FFFD and does not come back as 0x80.
                if (text != expected || cp932::fromUnicode(text) != cp932::fromUnicode(expected))
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Cp932, UpperAsciiNeverTouchesSecondBytes)
{
    // Changing the trail of 83 61 to 41 would turn ヂ into ア. A half-width katakana such as B1 is a
    // whole character, so the letter after it is changed.
    const struct {
        const char* name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"ascii", "abc-XYZ-{z}", "ABC-XYZ-{Z}"},
        {"fullwidth a stays", "\x82\x81", "\x82\x81"},
        {"katakana a (83 41) stays", "\x83\x41", "\x83\x41"},
        {"trail byte 'a' stays", "\x83\x61", "\x83\x61"},
        {"around a double-byte character", "a\x83\x61z", "A\x83\x61Z"},
        {"after halfwidth katakana", "\xB1z", "\xB1Z"},
        {"so then ascii", "\x83\x5Cx", "\x83\x5CX"},
        {"lone lead at end", "q\x83", "Q\x83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932::upperAscii(c.in), c.out);
        // A copy, because the in-place form overwrites its buffer; the length never changes.
        QByteArray inPlace = c.in;
        cp932::upperAsciiInPlace(inPlace.data(), inPlace.size());
        EXPECT_EQ(inPlace, c.out);
    }
}

TEST(Cp932, BoundariesWalkLeadBytesFromTheStart)
{
    // ソ \ ｱ 表 a, then a lone lead byte: 83 5C 5C B1 95 5C 61 83
    const QByteArray text = "\x83\x5C\x5C\xB1\x95\x5C"
                            "a\x83";
    // Nine answers for eight bytes, since the end of the text is a boundary too, even after a lone
    // lead byte. The equal bytes 5C at 1 and 2 get different answers, which only a walk from the
    // start can give.
    const bool expected[] = {true, false, true, true, true, false, true, true, true};
    for (qsizetype pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(cp932::isCharBoundary(text, pos), expected[pos]) << pos;
    // Positions outside the text are answered with false.
    EXPECT_FALSE(cp932::isCharBoundary(text, -1));
    EXPECT_FALSE(cp932::isCharBoundary(text, text.size() + 1));

    EXPECT_EQ(cp932::find(text, "\\"), 1);           // byte-wise: the trail byte of ソ
    EXPECT_EQ(cp932::findOnBoundary(text, "\\"), 2); // the real backslash
    // From 3 on, the only 5C left is the trail byte of 表 at 5.
    EXPECT_EQ(cp932::findOnBoundary(text, "\\", 3), -1);
    EXPECT_EQ(cp932::findOnBoundary(text,
                                    "\x5C"
                                    "a"),
              -1); // only inside 表 + a
    EXPECT_EQ(cp932::find(text,
                          "\x5C"
                          "a"),
              5);
    EXPECT_EQ(cp932::findOnBoundary(text, "\x95\x5C"), 4);
    EXPECT_EQ(cp932::findOnBoundary(text, ""), 0);
    // An empty needle matches at the first boundary at or after the start, so 1, inside ソ, moves
    // on to 2. The byte-wise find() returns its start unchanged.
    EXPECT_EQ(cp932::findOnBoundary(text, "", 1), 2);
    EXPECT_EQ(cp932::find(text, "", 3), 3);
    EXPECT_EQ(cp932::find(text, "zz"), -1);
    EXPECT_EQ(cp932::find(text, "a", 100), -1);
}

TEST(Cp932, CutIsAPlainByteCut)
{
    EXPECT_EQ(cp932::cut("abcdef", 3), QByteArray("abc"));
    EXPECT_EQ(cp932::cut("ab", 3), QByteArray("ab"));
    // The cut may split a character: the third byte is the lead of the second ソ, left without its
    // trail. A caller that wants whole characters has to pick the length accordingly.
    EXPECT_EQ(cp932::cut("\x83\x5C\x83\x5C", 3), QByteArray("\x83\x5C\x83"));
    EXPECT_EQ(cp932::cut("ab", 0), QByteArray());
    // A negative length gives an empty result, as zero does.
    EXPECT_EQ(cp932::cut("ab", -1), QByteArray());
}
