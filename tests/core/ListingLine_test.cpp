/*
 * Checks how one line of a file listing is split into its fields, and how the integers in it are
 * read. Tables of good and bad lines pin the rules by hand. After them a slower, plainly written
 * second parser reads random and damaged lines, and both must give the same result, the same
 * numbers and the same views. Each random test seeds its own engine with a constant, so adding or
 * moving a draw changes the lines that follow it. The text fields are views into the parsed line,
 * so the line has to stay alive while they are read.
 */
#include "core/ListingLine.h"
#include "platform/Cp932.h"

#include "support/Printers.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

using qm::ListingLine;
using qm::ListingLineResult;
using qm::parseListingInteger;
using qm::parseListingLine;

namespace {

// One good line with the values expected from it. Text is held as bytes because names are CP932
// and must come back unchanged, not decoded and encoded again.
struct ItemCase {
    // Becomes the end of the test's name, so it must be unique within the table and hold just
    // letters, digits and underscores, as GoogleTest requires.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ItemCase. A failure then prints the label instead of the struct's raw bytes.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.label; }

class ListingLineItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ListingLineItems, ReadsFields)
{
    const ItemCase& c = GetParam();
    ListingLine out;
    // An ASSERT, because the fields mean nothing unless the line was read as an item.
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

// The reference parser drops this mark just at the very start of a line, before it skips blanks.
// After leading blanks it counts as part of the number and fails, as the case quote_after_blanks
// expects.
const QByteArray Quote("\x81\x84"); // "＞" in CP932
// CP932 "表示" and "ソフト": 0x95 0x5C and 0x83 0x5C end in a backslash byte.
const QByteArray SjisName("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67.LZH");

// With d as the date's offset from the start of the ID, the usual layout has the size in
// d+9..d+15, the count in d+17..d+20, the kind at d+22 and the name from d+24. In usual_starred d
// is 9, so the size fills 18..24, the count 26..29, B stands at 31 and the name starts at 33. The
// wide cases put a digit or sign on d+16 or d+21, which makes the columns useless and calls for
// reading by words.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ListingLineItems,
    ::testing::Values(ItemCase{"usual_starred", "1234* XYZ00000 97/01/23   12345   67 B SAMPLE.LZH", 1234, true,
                               "XYZ00000", "97/01/23", 12345, 67, "B", "SAMPLE.LZH"},
                      ItemCase{"usual_forum_write", "  12  ABC12345 97/09/02     100    3 T TEXT.TXT", 12, false,
                               "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
                      ItemCase{"quote_and_blanks", Quote + "\t  7 ABC12345 97/09/02     100    3 T TEXT.TXT", 7, false,
                               "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
                      ItemCase{"trailing_controls_trimmed", "7 ABC12345 97/09/02     100    3 T TEXT.TXT  \t\x01", 7,
                               false, "ABC12345", "97/09/02", 100, 3, "T", "TEXT.TXT"},
                      ItemCase{"name_keeps_inner_and_leading_blanks", "7 ABC12345 97/09/02     100    3 T  MY  FILE ",
                               7, false, "ABC12345", "97/09/02", 100, 3, "T", " MY  FILE"},
                      ItemCase{"short_uploader_id", "7 ABC 97/09/02     100    3 T TEXT.TXT", 7, false, "ABC",
                               "97/09/02", 100, 3, "T", "TEXT.TXT"},
                      ItemCase{"short_id_written_back", "   7       ABC 97/09/02     100    3 T TEXT.TXT", 7, false,
                               "ABC", "97/09/02", 100, 3, "T", "TEXT.TXT"},
                      ItemCase{"long_uploader_id_cut", "7 ABCDEFGHIJ 97/09/02     100    3 T X", 7, false, "ABCDEFGH",
                               "97/09/02", 100, 3, "T", "X"},
                      ItemCase{"wide_size", "   7  ABC12345 97/09/02 123456789    3 T TEXT.TXT", 7, false, "ABC12345",
                               "97/09/02", 123456789, 3, "T", "TEXT.TXT"},
                      ItemCase{"wide_refcount", "   7  ABC12345 97/09/02     100 123456 T TEXT.TXT", 7, false,
                               "ABC12345", "97/09/02", 100, 123456, "T", "TEXT.TXT"},
                      ItemCase{"wide_both_blank_kind", "   7  ABC12345 97/09/02 -12345678 99999   NAME", 7, false,
                               "ABC12345", "97/09/02", -12345678, 99999, " ", "NAME"},
                      ItemCase{"wide_size_four_digit_refcount", "   7  ABC12345 97/09/02 12345678 1234 B N", 7, false,
                               "ABC12345", "97/09/02", 12345678, 1234, "B", "N"},
                      ItemCase{"ends_after_refcount", "7 ABC12345 97/09/02     100    3", 7, false, "ABC12345",
                               "97/09/02", 100, 3, "", ""},
                      ItemCase{"ends_after_kind", "7 ABC12345 97/09/02     100    3 T", 7, false, "ABC12345",
                               "97/09/02", 100, 3, "T", ""},
                      ItemCase{"cp932_name_byte_exact", "7 ABC12345 97/09/02     100    3 B " + SjisName, 7, false,
                               "ABC12345", "97/09/02", 100, 3, "B", SjisName},
                      ItemCase{"number_out_of_table_is_still_a_number", "-1 ABC12345 97/09/02     100    3 T X", -1,
                               false, "ABC12345", "97/09/02", 100, 3, "T", "X"},
                      ItemCase{"plus_sign_and_leading_zeros", "+0012* ABC12345 97/09/02    +001    3 T X", 12, true,
                               "ABC12345", "97/09/02", 1, 3, "T", "X"}),
    [](const auto& info) { return std::string(info.param.label); });

// Lines where just the result counts. Parsing may stop halfway with some fields already written,
// so their values are not checked.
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

// 4294967296 is 2^32 and would wrap to 0 in 32 bits, so it must be refused. The case
// size_left_aligned keeps d+16 and d+21 blank and so counts as the usual layout, where "100" with
// blanks after it is no number and no reading by words is tried. The literal in utf8_text is split
// because the digits 12 would otherwise be taken into the hex escape before them.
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
        OtherCase{"non_numeric_number", "12a4 ABC12345 97/09/02     100    3 T X", ListingLineResult::FormatError},
        OtherCase{"star_alone", "* ABC12345 97/09/02     100    3 T X", ListingLineResult::FormatError},
        OtherCase{"two_stars", "12** ABC12345 97/09/02     100    3 T X", ListingLineResult::FormatError},
        OtherCase{"number_overflows", "4294967296 ABC12345 97/09/02     100    3 T X", ListingLineResult::FormatError},
        OtherCase{"non_numeric_size", "12 ABC12345 97/09/02     1x0    3 T X", ListingLineResult::FormatError},
        OtherCase{"non_numeric_refcount", "12 ABC12345 97/09/02     100    ? T X", ListingLineResult::FormatError},
        OtherCase{"size_left_aligned", "12 ABC12345 97/09/02 100        3 T X", ListingLineResult::FormatError},
        OtherCase{"quote_after_blanks", "  " + Quote + "12 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError},
        OtherCase{"utf8_text",
                  "\xef\xbb\xbf"
                  "12 ABC12345 97/09/02     100    3 T X",
                  ListingLineResult::FormatError}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ListingLine, FallsBackToFixedColumnsWhenWordsDoNotParse)
{
    // The separator after size is not blank, but the fixed columns still read.
    ListingLine out;
    // The X stands at d+16, so the layout is not the usual one. Reading by words fails on
    // "12345X", but the columns d+9..d+15 hold "  12345" and d+17..d+20 hold "  67", which both
    // parse.
    ASSERT_EQ(parseListingLine("9 ABC12345 97/09/02   12345X  67 B NAME", out), ListingLineResult::Item);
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
    // Both sides are char pointers, which EXPECT_EQ compares by address, so an equal copy of the
    // name elsewhere in memory would fail.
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
        {"0", true, 0},
        {"-0", true, 0},
        {"+7", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so the check below can tell an untouched output from one set to
        // 0 on failure.
        qint32 v = 42;
        EXPECT_EQ(parseListingInteger(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
    }
}

// The same reading done byte by byte with nothing read ahead: the reference the parser, which
// reads blanks and digits eight bytes at a time, must agree with on every line.
namespace reference {

// The cast matters where plain char is signed: a CP932 lead byte such as 0x81 would be negative
// there and be trimmed as a control.
bool isControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArrayView trimLeadingControls(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size() && isControlOrBlank(s[i]))
        ++i;
    return s.sliced(i);
}

// Going back byte by byte cannot cut a double-byte character, since CP932 trail bytes start at
// 0x40. An input of nothing but controls gives an empty view.
QByteArrayView trimTrailingControls(QByteArrayView s)
{
    qsizetype n = s.size();
    while (n > 0 && isControlOrBlank(s[n - 1]))
        --n;
    return s.first(n);
}

// Strips spaces alone, unlike trimLeadingControls, so a tab inside a number column stays and makes
// the integer fail.
QByteArrayView trimLeadingBlanks(QByteArrayView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.sliced(i);
}

// A column past the end gives an empty view and one that runs over the end is shortened. Callers
// can therefore pass r.size() as the length to mean "the rest".
QByteArrayView field(QByteArrayView s, qsizetype pos, qsizetype len)
{
    if (pos >= s.size())
        return {};
    return s.sliced(pos, std::min(len, s.size() - pos));
}

// The end counts as a blank so that a line stopping after the count, or even earlier, is still
// judged by the usual columns.
bool blankOrEnd(QByteArrayView s, qsizetype pos) { return pos >= s.size() || s[pos] == ' '; }

qsizetype indexOfBlank(QByteArrayView s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s[i] == ' ')
            return i;
    }
    return -1;
}

// Takes an optional sign and then at least one digit, with nothing before or after. The output is
// written just on success, which the tests rely on when they compare it with 42.
bool parseInteger(QByteArrayView text, qint32& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Stopping above 2^31 keeps the 64-bit sum from overflowing however many digits follow:
        // the largest value before a step is 2^31, so the next is at most 21474836489. 2^31 itself
        // must pass here, because "-2147483648" is valid.
        if (v > qint64(1) << 31)
            return false;
    }
    if (negative)
        v = -v;
    // Refuses a positive 2147483648, which the check in the loop lets through.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<qint32>(v);
    return true;
}

// Reads the number up to the first blank, then the ID up to the next, and places the rest relative
// to the ID's end. On FormatError the output may be partly filled.
ListingLineResult parse(QByteArrayView line, ListingLine& out)
{
    if (line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0x81 && static_cast<unsigned char>(line[1]) == 0x84)
        line = line.sliced(2);
    line = trimLeadingControls(line);
    if (line.isEmpty())
        return ListingLineResult::Blank;

    // Trimming has removed leading blanks, so a blank found here has at least one byte before it.
    // A tab does not end the number; it becomes part of it and fails.
    const qsizetype numberEnd = indexOfBlank(line, 0);
    if (numberEnd < 0)
        return ListingLineResult::FormatError;
    QByteArrayView numberText = line.first(numberEnd);
    // One star is taken off, so "12**" leaves "12*" and "*" leaves an empty text, and both fail as
    // integers.
    out.starred = numberText.endsWith('*');
    if (out.starred)
        numberText.chop(1);
    if (!parseInteger(numberText, out.number))
        return ListingLineResult::FormatError;

    const QByteArrayView r = trimLeadingControls(line.sliced(numberEnd));
    const qsizetype idEnd = indexOfBlank(r, 0);
    if (idEnd < 0)
        return ListingLineResult::FormatError;
    // The ID is cut to 8 bytes without splitting a double-byte character. The date is still placed
    // by the uncut length: "ABCDEFGHIJ" gives "ABCDEFGH", but d is 11.
    out.uploaderID = qm::cp932::prefixOnBoundary(r.first(idEnd), 8);
    const qsizetype d = idEnd + 1;
    out.date = field(r, d, 8);

    const auto readFixed = [&](ListingLine& o) {
        // Blanks are stripped on the left alone, since the numbers are right-aligned; a blank
        // after the digits makes the integer fail.
        if (!parseInteger(trimLeadingBlanks(field(r, d + 9, 7)), o.size)
            || !parseInteger(trimLeadingBlanks(field(r, d + 17, 4)), o.refCount))
            return false;
        o.kind = field(r, d + 22, 1);
        // Starts at the exact column without skipping blanks, so a name that begins with a blank
        // keeps it.
        o.name = trimTrailingControls(field(r, d + 24, r.size()));
        return true;
    };
    const auto readWords = [&](ListingLine& o) {
        // Runs just when d+16 or d+21 holds a nonblank byte, so r reaches well beyond d+8. The
        // slice in nextWord depends on that, as its start must not pass the end of r.
        qsizetype pos = d + 8;
        const auto nextWord = [&](qint32& value) {
            while (pos < r.size() && r[pos] == ' ')
                ++pos;
            const qsizetype start = pos;
            const qsizetype end = indexOfBlank(r, pos);
            pos = end < 0 ? r.size() : end;
            return parseInteger(r.sliced(start, pos - start), value);
        };
        if (!nextWord(o.size) || !nextWord(o.refCount))
            return false;
        // pos is the blank after the count, so the kind is one byte on and the name three. In
        // "99999   NAME" the kind is therefore a blank and the name is still whole.
        o.kind = field(r, pos + 1, 1);
        o.name = trimTrailingControls(field(r, pos + 3, r.size()));
        return true;
    };

    const bool usualLayout = blankOrEnd(r, d + 16) && blankOrEnd(r, d + 21);
    if (usualLayout)
        return readFixed(out) ? ListingLineResult::Item : ListingLineResult::FormatError;
    // Words come first because wide numbers shift the columns. If they fail, the size may already
    // be set, but a successful readFixed overwrites each field that readWords writes.
    if (readWords(out) || readFixed(out))
        return ListingLineResult::Item;
    return ListingLineResult::FormatError;
}

} // namespace reference

// Lines in the layouts the host and the write-back produce, varied in every field.
QByteArray generatedLine(std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto digits = [&](int count) {
        QByteArray s;
        for (int i = 0; i < count; ++i)
            s += char('0' + pick(0, 9));
        return s;
    };
    QByteArray line;
    switch (pick(0, 9)) {
    case 0: line += "\x81\x84"; break;
    case 1: line += QByteArray(pick(1, 4), ' '); break;
    case 2: line += '\t'; break;
    // Long runs of blanks move the fields across the blocks of eight bytes that the parser reads
    // at a time.
    case 3: line += QByteArray(pick(20, 34), ' '); break; // the number and ID cross byte 32
    default: break;
    }
    line += QByteArray::number(pick(-5, 12000)).rightJustified(pick(0, 5), ' ');
    line += pick(0, 6) == 0 ? "* " : pick(0, 1) ? "  " : " ";
    static const char* const ids[] = {"NIF12345", "ABC", "XYZ0000", "ABCDEFGHIJ", "A", "\x95\x5C"};
    // rightJustified pads but does not shorten, so the ten-byte ID stays whole and exercises the
    // cut to 8.
    line += QByteArray(ids[pick(0, 5)]).rightJustified(pick(0, 1) ? 8 : 0, ' ');
    line += " " + digits(2) + "/" + digits(2) + "/" + digits(2);
    // Up to 11 digits: more than 7 push the later columns to the right, and the longest do not fit
    // in 32 bits, so undamaged lines give errors too.
    const int sizeDigits = pick(1, 11);
    QByteArray size = (pick(0, 9) == 0 ? QByteArray(pick(0, 1) ? "-" : "+") : QByteArray()) + digits(sizeDigits);
    line += " " + size.rightJustified(7, ' ');
    line += " " + digits(pick(1, 7)).rightJustified(4, ' ');
    if (pick(0, 9) == 0)
        return line; // ends after the reference count
    line += " ";
    line += "BT ?"[pick(0, 3)];
    if (pick(0, 9) == 0)
        return line;
    line += " ";
    static const char* const names[] = {"SAMPLE.LZH", " MY  FILE ",   "\x95\x5C\x8E\xA6\x83\x5C.LZH",
                                        "X",          "NAME  \t\x01", ""};
    line += names[pick(0, 5)];
    return line;
}

// A line changed the way a damaged or hand-edited listing is: bytes cut, blanks moved or
// doubled, digits widened, other bytes put in.
QByteArray mutated(QByteArray line, std::mt19937& rng)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const char bytes[] = {' ',    ' ', '0',    '9',    '*',    '+',    '-', '\t',
                                 '\x01', 'A', '\x81', '\x84', '\x7f', '\xff', '/'};
    const int edits = pick(1, 3);
    for (int e = 0; e < edits; ++e) {
        // Zero for an empty line, as the range 0..-1 is not allowed for the distribution.
        // Truncating or inserting at 0 is fine then; removing and overwriting are guarded below.
        const qsizetype at = line.isEmpty() ? 0 : pick(0, int(line.size()) - 1);
        switch (pick(0, 6)) {
        case 0: line.truncate(at); break;
        case 1:
            if (!line.isEmpty())
                line.remove(at, 1);
            break;
        case 2: line.insert(at, ' '); break;
        case 3: line.insert(at, char('0' + pick(0, 9))); break;
        case 4:
            if (!line.isEmpty())
                line[at] = bytes[pick(0, int(sizeof bytes) - 1)];
            break;
        case 5: { // a blank moved: taken out here, put in elsewhere
            const qsizetype blank = line.indexOf(' ', at);
            if (blank >= 0) {
                line.remove(blank, 1);
                // The size is taken after the removal, and the upper bound includes it, so the
                // blank can also land at the very end.
                line.insert(pick(0, int(line.size())), ' ');
            }
            break;
        }
        default: line.insert(at, bytes[pick(0, int(sizeof bytes) - 1)]); break;
        }
    }
    return line;
}

bool sameView(QByteArrayView a, QByteArrayView b)
{
    // Empty views compare equal wherever they point, because a missing column may be a null view
    // or an empty one inside the line.
    return a.size() == b.size() && (a.isEmpty() || a.data() == b.data());
}

TEST(ListingLine, AgreesWithTheReferenceParserOnGeneratedAndDamagedLines)
{
    std::mt19937 rng(20261220);
    int items = 0;
    int errors = 0;
    int blanks = 0;
    for (int i = 0; i < 150000; ++i) {
        QByteArray line = generatedLine(rng);
        // One line in three stays as generated, so 50000 undamaged and 100000 damaged lines are
        // compared.
        if (i % 3 != 0)
            line = mutated(line, rng);
        ListingLine expected;
        ListingLine actual;
        const ListingLineResult want = reference::parse(line, expected);
        const ListingLineResult got = parseListingLine(line, actual);
        ASSERT_EQ(got, want) << line.toStdString();
        // The fields are not compared after an error, as the two parsers may stop at different
        // points.
        if (want == ListingLineResult::FormatError) {
            ++errors;
            continue;
        }
        if (want == ListingLineResult::Blank) {
            ++blanks;
            continue;
        }
        ++items;
        ASSERT_EQ(actual.number, expected.number) << line.toStdString();
        ASSERT_EQ(actual.starred, expected.starred) << line.toStdString();
        ASSERT_EQ(actual.size, expected.size) << line.toStdString();
        ASSERT_EQ(actual.refCount, expected.refCount) << line.toStdString();
        // Same bytes at the same place in the line, not merely equal text.
        ASSERT_TRUE(sameView(actual.uploaderID, expected.uploaderID)) << line.toStdString();
        ASSERT_TRUE(sameView(actual.date, expected.date)) << line.toStdString();
        ASSERT_TRUE(sameView(actual.kind, expected.kind)) << line.toStdString();
        ASSERT_TRUE(sameView(actual.name, expected.name)) << line.toStdString();
    }
    // The lines reach every outcome, so the comparison covers each of them.
    EXPECT_GT(items, 30000);
    EXPECT_GT(errors, 10000);
    EXPECT_GT(blanks, 0);
}

TEST(ListingLineInteger, AgreesWithTheReferenceOnEveryShape)
{
    std::mt19937 rng(7);
    // 9 and 0 are repeated to make large values and leading zeros common, while the last four
    // characters give signs in odd places and bad bytes.
    static const char alphabet[] = "0123456789999000+- x";
    for (int i = 0; i < 200000; ++i) {
        QByteArray text;
        const int n = std::uniform_int_distribution<int>(0, 13)(rng);
        for (int k = 0; k < n; ++k)
            text += alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(rng)];
        // Both outputs start alike, so the second ASSERT also shows that a refused text leaves the
        // value untouched.
        qint32 want = 42;
        qint32 got = 42;
        ASSERT_EQ(parseListingInteger(text, got), reference::parseInteger(text, want)) << text.toStdString();
        ASSERT_EQ(got, want) << text.toStdString();
    }
    // Values on each side of the 32-bit limits, and lengths around eight digits and beyond, where
    // reading in blocks could go wrong and random texts seldom land.
    for (const char* edge :
         {"2147483647", "2147483648", "-2147483648", "-2147483649", "+2147483647", "0000000002147483647", "999999999",
          "1000000000", "-999999999", "4294967295", "4294967296", "12345678901234567890"}) {
        qint32 want = 42;
        qint32 got = 42;
        EXPECT_EQ(parseListingInteger(edge, got), reference::parseInteger(edge, want)) << edge;
        EXPECT_EQ(got, want) << edge;
    }
}

} // namespace
