/*
 * Table rows and loops check byte-level helpers: finding a needle with or without case folding,
 * finding line ends, and drawing from a regex pattern a literal that its matches must hold. Each
 * table row runs as a test of its own under its label, so a new case needs just a new row. The
 * line-end test builds its texts itself and compares the forward, backward and mask forms on the
 * same bytes.
 */
#include "search/ByteSearch.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// With fold set, the needle must already be in upper case, because only the text's letters are
// folded: "aa" finds nothing among forty a's. The expected value is a byte offset, or -1 for no
// occurrence.
struct FindCase {
    const char* label;
    QByteArray text;
    QByteArray needle;
    bool fold;
    qsizetype expected;
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class ByteSearchCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(ByteSearchCases, FindsTheFirstOccurrence)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(qm::findNeedle(c.text.constData(), c.text.size(), c.needle, c.fold), c.expected);
}

// NIF1 lies at 100 and nif1 at 109, so mid(105) leaves "yyyynif1", where the folded search answers
// 4.
const QByteArray Long = QByteArray(100, 'x') + "NIF1" + QByteArray(5, 'y') + "nif1";

INSTANTIATE_TEST_SUITE_P(
    Table, ByteSearchCases,
    ::testing::Values(
        FindCase{"one byte", "abcabc", "c", false, 2}, FindCase{"one byte folded", "xyzC", "Z", true, 2},
        FindCase{"past the vector part", Long, "NIF1", false, 100},
        FindCase{"folded finds lower case", Long.mid(105), "NIF1", true, 4},
        FindCase{"unfolded misses lower case", Long.mid(105), "NIF1", false, -1},
        FindCase{"at the very end", QByteArray(40, 'a') + "XYZ", "XYZ", false, 40},
        FindCase{"partial at the end", QByteArray(40, 'a') + "XY", "XYZ", false, -1},
        FindCase{"needle longer than the text", "ab", "abc", false, -1},
        FindCase{"first and last agree, middle differs", QByteArray(20, 'A') + "AXA" + "ABA", "ABA", false, 23},
        FindCase{"high bytes are never folded", QByteArray("\x83\x41\x83\x61", 4), QByteArray("\x83\x41", 2), true, 0},
        FindCase{"trail byte folded alike", QByteArray(30, ' ') + QByteArray("\x83\x74", 2), QByteArray("\x83\x54", 2),
                 true, 30},
        FindCase{"folded last letter in either case", QByteArray(40, '-') + "XyZz", "YZ", true, 41},
        FindCase{"folded lower-case needle byte matches nothing", QByteArray(40, 'a'), "aa", true, -1},
        FindCase{"long needle", QByteArray(50, 'q') + QByteArray(40, 'r'), QByteArray(40, 'r'), false, 50}));

// Line ends: each CR and each LF, found from the front, from the back and as a mask, at every
// position of a text longer than the vector width.
TEST(LineEnds, EveryCrAndEveryLfIsFoundWhereverItLies)
{
    for (const char end : {'\r', '\n'}) {
        for (int at = 0; at < 100; ++at) {
            QByteArray text(100, 'x');
            text[at] = end;
            const char* const b = text.constData();
            EXPECT_EQ(qm::findLineEnd(b, b + 100) - b, at);
            EXPECT_EQ(qm::findLastLineEnd(b, b + 100) - b, at);
            // A miss is reported differently by direction: forward gives the end pointer, backward
            // a null one. At 99 and at 0 respectively, the searched range is empty.
            EXPECT_EQ(qm::findLineEnd(b + at + 1, b + 100), b + 100) << "none after it";
            EXPECT_EQ(qm::findLastLineEnd(b, b + at), nullptr) << "none before it";
            // Bit i stands for byte i of the first 64; shifting by more than 63 would be
            // undefined.
            if (at < 64) {
                EXPECT_EQ(qm::lineEndMask(b), std::uint64_t(1) << at);
            }
        }
    }
    // Near misses must not count: 0x8D is CR with the high bit set, and 0x0B lies between LF and
    // CR. The lone CR is at 22 + 30 = 52.
    const QByteArray text = QByteArray(20, 'x') + "\r\n" + QByteArray(30, '\x8d') + '\r' + QByteArray(40, '\x0b');
    const char* const b = text.constData();
    EXPECT_EQ(qm::findLineEnd(b, b + text.size()) - b, 20);
    EXPECT_EQ(qm::findLastLineEnd(b, b + text.size()) - b, 52);
    EXPECT_EQ(qm::lineEndMask(b), (std::uint64_t(1) << 20) | (std::uint64_t(1) << 21) | (std::uint64_t(1) << 52));
}

} // namespace

#include "search/CriteriaMatcher.h"
#include "support/Cp932Text.h"

namespace {

struct LiteralCase {
    const char* label;
    QByteArray pattern;
    QByteArray literal;
};
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.label; }

class RequiredRegexLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(RequiredRegexLiteral, IsHeldByEveryMatch)
{
    EXPECT_EQ(qm::requiredRegexLiteral(GetParam().pattern), GetParam().literal);
}

using qm::test::sj;

// On a tie the earlier run is kept, as in AB\dCD. A quantified character is dropped whole, so ト
// loses both its bytes. Trail bytes are not syntax: ソ ends in 0x5C and ゼ in 0x5B. An empty result
// means that no literal can be required.
INSTANTIATE_TEST_SUITE_P(
    Table, RequiredRegexLiteral,
    ::testing::Values(LiteralCase{"plain text", "SHOGI", "SHOGI"},
                      LiteralCase{"anchored prefix before a class", "^SHOGI1[0-9]*\\.(LZH|ZIP)$", "SHOGI1"},
                      LiteralCase{"quantifier takes the last character", "ABCD?", "ABC"},
                      LiteralCase{"interval takes the last character", "ABx{0}CD", "AB"},
                      LiteralCase{"longest run wins", "AB.CDEF", "CDEF"},
                      LiteralCase{"alternative at the top", "ABC|DEF", ""},
                      LiteralCase{"alternative inside a group", "(A|B)CDE", "CDE"},
                      LiteralCase{"inline option", "(?i)ABC", ""}, LiteralCase{"escape ends a run", "AB\\dCD", "AB"},
                      LiteralCase{"class with bracket member", "[]AB]CD", "CD"},
                      LiteralCase{"double-byte with 0x5C trail", sj("ソフト+"), sj("ソフ")},
                      LiteralCase{"double-byte whose trail is a bracket", sj("ゼロ[0-9]"), sj("ゼロ")},
                      LiteralCase{"nothing literal", ".*", ""}));

} // namespace
