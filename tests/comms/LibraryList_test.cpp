/*
 * Covers the text helpers behind the library list: parsing a list line, building a child's label,
 * the query for Tidewire and the forum's log base, and the strict decimal parser. They need no
 * peer and no files, so each case is a plain input with its expected result. An empty optional
 * stands for input that is not accepted.
 */
#include "comms/CommsLink.h"
#include "comms/LibraryList.h"
#include "comms/ObjectTree.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct LineCase {
    const char* name;
    QByteArray line;
    std::optional<LibraryListLine> expected;
    // Lets a failing case print its name rather than its raw bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

std::optional<LibraryListLine> lib(qint32 n, const QByteArray& title) { return LibraryListLine{n, title}; }

class LibraryListLineTest : public testing::TestWithParam<LineCase> {};

// The cases fix these steps: skip leading blanks and controls, drop one star, read a whole decimal
// up to the next space, find the first slash after it, and take what follows the next space as the
// title. In "* 12 96/01/02 T" the number is 12, the slash is the one after 96, and the title is
// "T". With no space after the slash the title starts right behind it, so "3 abc/def" gives "def".
TEST_P(LibraryListLineTest, Parses)
{
    const LineCase& c = GetParam();
    const auto parsed = ParseLibraryListLine(c.line);
    // Stops here on a mismatch, so both optionals hold a value whenever the fields below are read.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
    if (parsed) {
        EXPECT_EQ(parsed->number, c.expected->number) << c.name;
        EXPECT_EQ(parsed->title, c.expected->title) << c.name;
    }
}

// "\x83\x89\x83\x43\x83\x75" is ライブ in CP932; its trail bytes are never '/' or ' '.
INSTANTIATE_TEST_SUITE_P(
    Lines, LibraryListLineTest,
    testing::Values(LineCase{"star_number_field_title", "* 12 96/01/02 \x83\x89\x83\x43\x83\x75",
                             lib(12, "\x83\x89\x83\x43\x83\x75")},
                    LineCase{"no_space_after_slash_keeps_rest", "3 abc/def", lib(3, "def")},
                    LineCase{"word_not_a_number", "abc 1/2 x", std::nullopt},
                    LineCase{"no_slash", "12 no slash here", std::nullopt},
                    LineCase{"no_space_at_all", "12", std::nullopt}, LineCase{"empty_line", "", std::nullopt},
                    LineCase{"leading_blanks_and_controls", QByteArray(" \t\x01\x1f 7 x/y title"), lib(7, "title")},
                    LineCase{"star_without_blank", "*12 a/b c", lib(12, "c")},
                    LineCase{"second_star_is_not_removed", "** 12 a/b c", std::nullopt},
                    LineCase{"number_too_large", "99999999999 a/b c", std::nullopt},
                    LineCase{"largest_number", "2147483647 a/b c", lib(2147483647, "c")},
                    LineCase{"negative_number", "-3 a/b c", lib(-3, "c")},
                    LineCase{"digits_then_letters", "12a a/b c", std::nullopt},
                    LineCase{"title_keeps_later_spaces", "12 a/b  two  spaces", lib(12, " two  spaces")},
                    LineCase{"slash_starts_field", "12 /title", lib(12, "title")},
                    LineCase{"empty_title", "12 a/b ", lib(12, "")},
                    LineCase{"two_spaces_after_number", "12  a/b c", lib(12, "c")},
                    LineCase{"slash_in_title_after_first", "5 x/y a/b", lib(5, "a/b")},
                    LineCase{"binary_before_number", QByteArray("\x00\xff 5 x/y z", 10), std::nullopt},
                    LineCase{"nul_inside_title",
                             QByteArray("5 x/y a\x00"
                                        "b",
                                        9),
                             lib(5,
                                 QByteArray("a\x00"
                                            "b",
                                            3))},
                    LineCase{"only_star", "*", std::nullopt}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(LibraryLabel, NumberInParenthesesThenTitle)
{
    EXPECT_EQ(LibraryLabel(12, "\x83\x89\x83\x43\x83\x75"), QByteArray("LIB(12)\x83\x89\x83\x43\x83\x75"));
    EXPECT_EQ(LibraryLabel(0, ""), QByteArray("LIB(0)"));
}

TEST(LibraryLabel, CutToTheNameCapacity)
{
    // The cut counts the prefix: "LIB(7)" takes 6 bytes, so 94 of the 300 title bytes remain.
    const QByteArray label = LibraryLabel(7, QByteArray(300, 'x'));
    EXPECT_EQ(label.size(), 100);
    EXPECT_TRUE(label.startsWith("LIB(7)xxx"));
}

TEST(LibraryQuery, GoWordCommaNumber)
{
    EXPECT_EQ(LibraryQuery("FGAL", "12"), QByteArray("FGAL,12"));
    // Empty parts are not rejected; the comma is there regardless.
    EXPECT_EQ(LibraryQuery("", ""), QByteArray(","));
}

TEST(ForumLogBase, FolderLogFileSeparatorLogFile)
{
    // No separator is added after the folder: it is stored with its own.
    EXPECT_EQ(ForumLogBase("/logs/", "FGAL"), QStringLiteral("/logs/FGAL/FGAL"));
    EXPECT_EQ(ForumLogBase("/logs", "FGAL"), QStringLiteral("/logsFGAL/FGAL"));
}

struct DecimalCase {
    const char* text;
    std::optional<qint32> value;
};

TEST(ParseDecimal, Cases)
{
    // The whole text must be the number: a sign is allowed, but surrounding blanks are not
    // skipped. The limit applies to the value and not to the count of digits, so 2147483648 fails
    // while a long run of zeros before 12 still gives 12.
    const DecimalCase cases[] = {
        {"12", 12},
        {"0", 0},
        {"-5", -5},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"LIB", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"00000000000000000000012", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
}

} // namespace
} // namespace qm
