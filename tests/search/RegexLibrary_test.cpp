/*
 * Checks the folding that fuzzy search relies on and the wrapper around the Oniguruma library,
 * from loading to matching. Text and pattern are folded to one canonical form, the pattern is
 * compiled, and a match is reported either as yes or no or as byte ranges of the unfolded text.
 * The library has to be loaded before a pattern can be compiled. Most checks are tables of CP932
 * byte strings, chosen around double-byte characters whose second byte looks like ASCII. The last
 * ones make loading fail and expect every later call to fail quietly.
 */
#include "search/FuzzyFold.h"
#include "search/RegexLibrary.h"

#include "SearchTestUtil.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using qm::RegexLibrary;
using qm::test::sj;

namespace {

// Both strings are CP932 bytes, so a case can also hold sequences that are no character at all.
struct FoldCase {
    const char* label;
    QByteArray text;
    QByteArray folded;
};
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.label; }

class FuzzyFoldCases : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FuzzyFoldCases, FoldsToCanonicalForm) { EXPECT_EQ(qm::fuzzy::fold(GetParam().text), GetParam().folded); }

// Folding can change the length. Half-width ｶﾞ is two one-byte characters and becomes the single
// double-byte ガ, while ｱﾞ has no voiced form, so the mark stays a character of its own. Broken
// input passes through unchanged: a lone lead byte at the end must not make the fold read past the
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, FuzzyFoldCases,
    ::testing::Values(FoldCase{"ascii lower to upper", "abc.lzh", "ABC.LZH"},
                      FoldCase{"full-width letters and digits", sj("ＡＢＣ１２３ａｂｃ"), "ABC123ABC"},
                      FoldCase{"hiragana to katakana", sj("がぎぐむん"), sj("ガギグムン")},
                      FoldCase{"half-width voiced", sj("ｶﾞｷﾞｸﾞﾊﾟﾋﾟｳﾞ"), sj("ガギグパピヴ")},
                      FoldCase{"half-width plain and marks", sj("ｱｲｳｰｯ｡ｱﾞ"), sj("アイウーッ。ア゛")},
                      FoldCase{"full-width punctuation kept", sj("Ａ．Ｂ"), sj("A．B")},
                      FoldCase{"0x5C trail byte kept", sj("ソフト表示"), sj("ソフト表示")},
                      FoldCase{"lead byte cut at the end", QByteArray("A\x83", 2), QByteArray("A\x83", 2)},
                      FoldCase{"bytes that are no character", QByteArray("\x80\xA0\xFD", 3),
                               QByteArray("\x80\xA0\xFD", 3)}));

// A pattern cannot be folded like plain text, because a folded character could turn into syntax.
// In x{２} the digit becomes (?:2), as a bare 2 would give x{2}, meaning two x.
TEST(FuzzyFold, PatternKeepsItsSyntax)
{
    // Full-width digits cannot turn into an interval, an escape keeps its meaning.
    EXPECT_EQ(qm::fuzzy::foldPattern(sj("x{２}")), QByteArray("x{(?:2)}"));
    EXPECT_EQ(qm::fuzzy::foldPattern(sj("[ぁ-ん]+\\d")), sj("[ァ-ン]+\\d"));
    // The escaped half-width ｿ loses its backslash when it becomes a double-byte character, and
    // the dot after it stays a wildcard.
    EXPECT_EQ(qm::fuzzy::foldPattern(sj("\\ｿ.")), sj("ソ."));
    // A ] directly after the opening bracket is a member of the class, so ａ is still inside it.
    // There it folds to a bare A, since a group would add its own characters to the class.
    EXPECT_EQ(qm::fuzzy::foldPattern(sj("[]ａ]")), QByteArray("[]A]"));
}

TEST(RegexLibrary, LoadsAndNamesItsVersion)
{
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    EXPECT_TRUE(regex.isLoaded());
    EXPECT_TRUE(regex.versionText().contains(QRegularExpression(QStringLiteral("^Oniguruma Ver\\.\\d+\\.\\d+"))))
        << regex.versionText().toStdString();
}

// The pattern is searched for anywhere in the text unless it carries its own anchors.
struct MatchCase {
    const char* label;
    QByteArray pattern;
    bool fuzzy;
    QByteArray text;
    bool matches;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.label; }

class RegexMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexMatches, MatchesCp932Names)
{
    const MatchCase& c = GetParam();
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    ASSERT_TRUE(regex.CompilePattern(c.pattern, c.fuzzy));
    EXPECT_EQ(regex.MatchPattern(c.text), c.matches);
}

// Several names hold ソ or 表, whose second byte is 0x5C, the backslash. Matching byte by byte would
// find a backslash in them, so those cases expect false. The fuzzy cases show that folding joins
// width, case and kana but keeps ガ apart from カ.
INSTANTIATE_TEST_SUITE_P(
    Table, RegexMatches,
    ::testing::Values(MatchCase{"plain literal", "LZH$", false, "SAMPLE.LZH", true},
                      MatchCase{"plain is case-sensitive", "lzh", false, "SAMPLE.LZH", false},
                      MatchCase{"backslash is not the trail of ソ", "\\\\", false, sj("ソフト"), false},
                      MatchCase{"backslash found in a name", "\\\\", false, "A\\B", true},
                      MatchCase{"dot is one double-byte char", sj("^表.$"), false, sj("表示"), true},
                      MatchCase{"0x5C trail chars anchored", sj("^ソ.ト能$"), false, sj("ソフト能"), true},
                      MatchCase{"class of kana", sj("^[ア-ン]+$"), false, sj("ソフト"), true},
                      MatchCase{"fuzzy half-width pattern", sj("ｿﾌﾄ"), true, sj("新ソフト"), true},
                      MatchCase{"fuzzy hiragana pattern on half-width name", sj("そふと"), true, sj("ｿﾌﾄ.LZH"), true},
                      MatchCase{"fuzzy voiced", sj("ガイド"), true, sj("ｶﾞｲﾄﾞ"), true},
                      MatchCase{"fuzzy voiced is not plain", sj("カイド"), true, sj("ｶﾞｲﾄﾞ"), false},
                      MatchCase{"fuzzy full-width letters and case", sj("ＳａＭＰＬＥ\\.lzh"), true, "sample.LZH",
                                true},
                      MatchCase{"fuzzy full-width dot is a literal", sj("A．B"), true, "AXB", false},
                      MatchCase{"fuzzy full-width dot matches itself", sj("A．B"), true, sj("a．b"), true},
                      MatchCase{"fuzzy digits stay literal", sj("x{２}"), true, "xx", false},
                      MatchCase{"fuzzy digits literal match", sj("x{２}"), true, "X{2}", true},
                      MatchCase{"fuzzy class range", sj("^[ぁ-ん]+$"), true, sj("ひらカナ"), true},
                      MatchCase{"fuzzy keeps 0x5C trail", "\\\\", true, sj("ソフト表"), false}));

struct FindCase {
    const char* label;
    QByteArray pattern;
    bool fuzzy;
    QByteArray text;
    QList<QByteArray> found; // the bytes of `text` each match covers, in order
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class RegexFindAll : public ::testing::TestWithParam<FindCase> {};

TEST_P(RegexFindAll, GivesEachMatchAsTheBytesOfTheText)
{
    const FindCase& c = GetParam();
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    // The result can be null, or an object that is not valid, so both are tested before use.
    const auto pattern = regex.compile(c.pattern, c.fuzzy);
    ASSERT_TRUE(pattern && pattern->isValid());
    QList<QByteArray> found;
    // Offsets count bytes of the text passed in, not of its folded form. In xｶﾞｲﾄﾞ the match for
    // ガイ covers bytes 1 to 4, three bytes, although the folded pair is four bytes long.
    for (const auto& [begin, end] : pattern->findAll(c.text))
        found.append(c.text.mid(begin, end - begin));
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegexFindAll,
    ::testing::Values(
        FindCase{"every match, left to right", "[0-9]+", false, "A12B3C", {"12", "3"}},
        FindCase{"none", "Z", false, "ABC", {}},
        FindCase{
            "double-byte matches keep their characters", sj("ソ."), false, sj("xソフトソ表"), {sj("ソフ"), sj("ソ表")}},
        FindCase{"empty matches are left out, the scan goes on past them", "X*", false, sj("aXX表X"), {"XX", "X"}},
        FindCase{"fuzzy: half-width text under a full-width pattern",
                 sj("ソフト"),
                 true,
                 sj("新ｿﾌﾄと新ソフト"),
                 {sj("ｿﾌﾄ"), sj("ソフト")}},
        FindCase{"fuzzy: a voiced pair is one character", sj("ガイ"), true, sj("xｶﾞｲﾄﾞ"), {sj("ｶﾞｲ")}},
        FindCase{"fuzzy: case and width", sj("ＬＺＨ"), true, "a.lzh b.LZH", {"lzh", "LZH"}}));

TEST(RegexLibrary, PatternThatDoesNotCompileMatchesNothing)
{
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    EXPECT_FALSE(regex.CompilePattern("(", false));
    // After a failed compile even the same text does not match, nor does the empty one below, so a
    // bad pattern cannot select everything.
    EXPECT_FALSE(regex.MatchPattern("("));
    EXPECT_FALSE(regex.MatchPattern(""));
    // A good pattern afterwards replaces it.
    EXPECT_TRUE(regex.CompilePattern("^$", false));
    EXPECT_TRUE(regex.MatchPattern(""));
}

struct AbsentCase {
    const char* label;
    const char* library;
};
void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.label; }

class RegexLibraryAbsent : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(RegexLibraryAbsent, LeavesEveryMatchFalse)
{
    // Must be set before LoadRegexLibrary() runs, as that call looks up the library.
    const qm::test::ScopedEnv absent(RegexLibrary::LibraryVariable, GetParam().library);
    RegexLibrary regex;
    EXPECT_FALSE(regex.LoadRegexLibrary());
    EXPECT_FALSE(regex.isLoaded());
    EXPECT_TRUE(regex.versionText().isEmpty());
    EXPECT_FALSE(regex.CompilePattern("A", false));
    EXPECT_FALSE(regex.MatchPattern("A"));
    // Without the library there is no pattern object at all, so callers must test the pointer
    // first.
    EXPECT_EQ(regex.compile("A", true), nullptr);
}

// The second file can be opened but lacks the Oniguruma functions, so loading has to fail at the
// symbol lookup and not only at the open.
INSTANTIATE_TEST_SUITE_P(Table, RegexLibraryAbsent,
                         ::testing::Values(AbsentCase{"missing file", "/nonexistent/libonig.so.5"},
                                           AbsentCase{"library without the entry points", "libc.so.6"}));

} // namespace
