#include "core/ListingLine.h"

#include "support/Printers.h"

#include <QByteArray>
#include <gtest/gtest.h>

using qm::ListingLine;
using qm::ListingLineResult;
using qm::parseListingInteger;
using qm::parseListingLine;

namespace {

struct ItemCase {
    const char* label;
    QByteArray line;
    qint32 number;
    bool starred;
    QByteArray uploaderID;
    QByteArray date;
    qint32 size;
    qint32 refCount;
    QByteArray kind;
    QByteArray name;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.label; }

class ListingLineItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ListingLineItems, ReadsFields)
{
    const ItemCase& c = GetParam();
    ListingLine out;
    ASSERT_EQ(parseListingLine(c.line, out), ListingLineResult::Item);
    EXPECT_EQ(out.number, c.number);
    EXPECT_EQ(out.starred, c.starred);
    EXPECT_EQ(out.uploaderID.toByteArray(), c.uploaderID);
    EXPECT_EQ(out.date.toByteArray(), c.date);
    EXPECT_EQ(out.size, c.size);
    EXPECT_EQ(out.refCount, c.refCount);
    EXPECT_EQ(out.kind.toByteArray(), c.kind);
    EXPECT_EQ(out.name.toByteArray(), c.name);
}

const QByteArray Quote("\x81\x84"); // "＞" in CP932
// CP932 "表示" and "ソフト": 0x95 0x5C and 0x83 0x5C end in a backslash byte.
const QByteArray SjisName("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67.LZH");

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListingLineItems,
    ::testing::Values(
        ItemCase{"usual_starred", "1234* XYZ00000 97/01/23   12345   67 B SAMPLE.LZH", 1234, true,
                 "XYZ00000", "97/01/23", 12345, 67, "B", "SAMPLE.LZH"},
        ItemCase{"usual_forum_write", "  12  ABC12345 97/09/02     100    3 T TEXT.TXT", 12, false,
                 "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
        ItemCase{"quote_and_blanks", Quote + "\t  7 ABC12345 97/09/02     100    3 T TEXT.TXT", 7,
                 false, "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
        ItemCase{"trailing_controls_trimmed", "7 ABC12345 97/09/02     100    3 T TEXT.TXT  \t\x01",
                 7, false, "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
        ItemCase{"name_keeps_inner_and_leading_blanks",
                 "7 ABC12345 97/09/02     100    3 T  MY  FILE ", 7, false, "ABC12345", "97/09/02",
                 100, 3, "T", " MY  FILE"},
        ItemCase{"short_uploader_id", "7 ABC 97/09/02     100    3 T TEXT.TXT", 7, false, "ABC",
                 "97/09/02", 100, 3, "T", "TEXT.TXT"},
        ItemCase{"short_id_written_back", "   7       ABC 97/09/02     100    3 T TEXT.TXT", 7,
                 false, "ABC", "97/09/02", 100, 3, "T", "TEXT.TXT"},
        ItemCase{"long_uploader_id_cut", "7 ABCDEFGHIJ 97/09/02     100    3 T X", 7, false,
                 "ABCDEFGH", "97/09/02", 100, 3, "T", "X"},
        ItemCase{"wide_size", "   7  ABC12345 97/09/02 123456789    3 T TEXT.TXT", 7, false,
                 "ABC12345", "97/09/02", 123456789, 3, "T", "TEXT.TXT"},
        ItemCase{"wide_refcount", "   7  ABC12345 97/09/02     100 123456 T TEXT.TXT", 7, false,
                 "ABC12345", "97/09/02", 100, 123456, "T", "TEXT.TXT"},
        ItemCase{"wide_both_blank_kind", "   7  ABC12345 97/09/02 -12345678 99999   NAME", 7,
                 false, "ABC12345", "97/09/02", -12345678, 99999, " ", "NAME"},
        ItemCase{"wide_size_four_digit_refcount",
                 "   7  ABC12345 97/09/02 12345678 1234 B N", 7, false, "ABC12345", "97/09/02",
                 12345678, 1234, "B", "N"},
        ItemCase{"ends_after_refcount", "7 ABC12345 97/09/02     100    3", 7, false, "ABC12345",
                 "97/09/02", 100, 3, "", ""},
        ItemCase{"ends_after_kind", "7 ABC12345 97/09/02     100    3 T", 7, false, "ABC12345",
                 "97/09/02", 100, 3, "T", ""},
        ItemCase{"cp932_name_byte_exact", "7 ABC12345 97/09/02     100    3 B " + SjisName, 7, false,
                 "ABC12345", "97/09/02", 100, 3, "B", SjisName},
        ItemCase{"number_out_of_table_is_still_a_number",
                 "-1 ABC12345 97/09/02     100    3 T X", -1, false, "ABC12345", "97/09/02", 100, 3,
                 "T", "X"},
        ItemCase{"plus_sign_and_leading_zeros", "+0012* ABC12345 97/09/02    +001    3 T X", 12,
                 true, "ABC12345", "97/09/02", 1, 3, "T", "X"}),
    [](const auto& info) { return std::string(info.param.label); });

struct OtherCase {
    const char* label;
    QByteArray line;
    ListingLineResult expected;
};

void PrintTo(const OtherCase& c, std::ostream* os) { *os << c.label; }

class ListingLineOthers : public ::testing::TestWithParam<OtherCase> {};

TEST_P(ListingLineOthers, GivesResult)
{
    ListingLine out;
    EXPECT_EQ(parseListingLine(GetParam().line, out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ListingLineOthers,
    ::testing::Values(
        OtherCase{"empty", "", ListingLineResult::Blank},
        OtherCase{"blanks_and_controls", " \t\x01\x1f ", ListingLineResult::Blank},
        OtherCase{"quote_only", Quote + "  ", ListingLineResult::Blank},
        OtherCase{"no_blank_after_number", "1234", ListingLineResult::FormatError},
        OtherCase{"nothing_after_number", "1234 ", ListingLineResult::FormatError},
        OtherCase{"only_uploader", "1234 ABC12345", ListingLineResult::FormatError},
        OtherCase{"too_short", "1234 ABC12345 97/09/02", ListingLineResult::FormatError},
        OtherCase{"non_numeric_number", "12a4 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"star_alone", "* ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"two_stars", "12** ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"number_overflows", "4294967296 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"non_numeric_size", "12 ABC12345 97/09/02     1x0    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"non_numeric_refcount", "12 ABC12345 97/09/02     100    ? T X",
                  ListingLineResult::FormatError},
        OtherCase{"size_left_aligned", "12 ABC12345 97/09/02 100        3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"quote_after_blanks", "  " + Quote + "12 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"utf8_text", "\xef\xbb\xbf" "12 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ListingLine, FallsBackToFixedColumnsWhenWordsDoNotParse)
{
    // The separator after size is not blank, but the fixed columns still read.
    ListingLine out;
    ASSERT_EQ(parseListingLine("9 ABC12345 97/09/02   12345X  67 B NAME", out),
              ListingLineResult::Item);
    EXPECT_EQ(out.size, 12345);
    EXPECT_EQ(out.refCount, 67);
    EXPECT_EQ(out.kind.toByteArray(), "B");
    EXPECT_EQ(out.name.toByteArray(), "NAME");
}

TEST(ListingLine, ViewsPointIntoTheLine)
{
    const QByteArray line("5 ABC12345 97/09/02     100    3 T TEXT.TXT");
    ListingLine out;
    ASSERT_EQ(parseListingLine(line, out), ListingLineResult::Item);
    EXPECT_EQ(out.name.data(), line.constData() + line.indexOf("TEXT"));
}

TEST(ListingLineInteger, AcceptsOnlySignedDecimalWithin32Bits)
{
    struct Case {
        const char* text;
        bool ok;
        qint32 value;
    };
    const Case cases[] = {
        {"0", true, 0},           {"-0", true, 0},          {"+7", true, 7},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
        {"", false, 0},           {"-", false, 0},          {"+", false, 0},
        {" 1", false, 0},         {"1 ", false, 0},         {"0x10", false, 0},
        {"$10", false, 0},        {"1e3", false, 0},        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        qint32 v = 42;
        EXPECT_EQ(parseListingInteger(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
    }
}

} // namespace
