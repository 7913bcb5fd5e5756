/*
 * Checks how a listing log is parsed into a DataTable and written back, byte for byte where layout
 * matters. Most tests go through ListingFileTest, which owns a temporary directory and one table:
 * read() puts raw bytes into LIB.LOG there and parses them into that table, and the tests then
 * inspect records or call WriteListing on the same path. Because path and table are shared within
 * a test, a second ReadListing call sees what the last write left. Parameterised suites cover line
 * order, line ends and malformed input, while NameKey and the error text are tested without the
 * fixture.
 */
#include "core/ListingFile.h"

#include "ListingTestUtil.h"
#include "platform/Errors.h"
#include "support/ListingLines.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qm::DataRecord;
using qm::DataTable;
using qm::ListingReadOptions;
using qm::ListingReadResult;
using qm::ReadListing;
using qm::WriteListing;
using qm::test::crlf;

namespace {

// Everything after the number column, starting with the blank that ends the number. Tests put a
// number, with or without a star, directly in front, so "27*" + Rest is a complete starred line.
const QByteArray Rest(" ABC12345 97/09/02     100    3 T NAME.LZH");
// CP932 "表示ソフト.LZH": 0x95 0x5C and 0x83 0x5C carry a backslash as trail byte.
const QByteArray SjisName("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67.LZH");

// GoogleTest builds a new fixture object for each test, so each one starts with an empty table and
// a directory of its own, which QTemporaryDir removes at the end.
class ListingFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("LIB.LOG")) const { return dir.filePath(name); }

    // Must return void because the ASSERT macros return from the function they stand in. A failure
    // here therefore ends only this helper, and the calling test runs on with the failure
    // recorded.
    void writeBytes(const QString& file, const QByteArray& bytes) const
    {
        // The QFile closes when the helper returns, so the bytes are flushed before the parser
        // opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readBytes(const QString& file)
    {
        QFile f(file);
        // The marker text keeps a file that cannot be opened apart from one that is merely empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    ListingReadResult read(const QByteArray& bytes, bool fileFind = false)
    {
        writeBytes(path(), bytes);
        ListingReadOptions o;
        o.IsFileFindContext = fileFind;
        // Deliberately too long for the record: of these twelve characters ten are kept, and of
        // 0x12345 only the low 16 bits, 0x2345. Both are set in file-find mode as well, so a test
        // can show that they are ignored there.
        o.CurrentForumName = "FGAMEABCDEFG";
        o.CurrentLibraryNo = 0x12345;
        return ReadListing(path(), table, o);
    }
    qm::DataState stateOf(int slot) const
    {
        const DataRecord* r = table.at(slot);
        // Zero stands for an empty slot. No order case expects state 0, so a record that was not
        // stored fails the comparison instead of crashing on a null pointer.
        return r ? r->State : qm::DataState(0);
    }

    QTemporaryDir dir{QDir(qm::test::sandboxDir()).filePath("listingXXXXXX")};
    DataTable table;
};

// One order scenario: the number column of each line in file order, then the state expected in
// each slot. A star belongs to the text of the number, not to the slot.
struct OrderCase {
    const char* label;
    bool fileFind;
    std::vector<const char*> numbers; // as written before the blank
    std::vector<std::pair<int, qm::DataState>> states;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the type it prints.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class ListingOrder : public ListingFileTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ListingOrder, MarksStates)
{
    const OrderCase& c = GetParam();
    QByteArray bytes;
    for (const char* n : c.numbers)
        bytes += QByteArray(n) + Rest + "\r\n";
    const ListingReadResult result = read(bytes, c.fileFind);
    ASSERT_FALSE(result.formatError);
    // The count is of lines, not of records: the case with 30 twice expects 3 although only two
    // slots are filled.
    EXPECT_EQ(result.count, qint32(c.numbers.size()));
    for (const auto& [slot, state] : c.states)
        EXPECT_EQ(stateOf(slot), state) << "slot " << slot;
}

// Forum listings run downwards, and the first number greater than the one before it marks itself
// and all later lines. In 30, 25, 27, 20 the rise is at 27, so 27 and 20 both get 4, although 20
// falls again. A star gives 5 before the rise and 9 from it on; an equal number is no rise.
// File-find listings skip this check, so 27* there stays 5. The labels become test names, which
// GoogleTest limits to letters, digits and underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(
    Listings, ListingOrder,
    ::testing::Values(
        OrderCase{"forum_rise_marks_rest", false, {"30", "25", "27", "20"}, {{30, 1}, {25, 1}, {27, 4}, {20, 4}}},
        OrderCase{"forum_rise_with_star", false, {"30", "25", "27*", "20"}, {{30, 1}, {25, 1}, {27, 9}, {20, 4}}},
        OrderCase{"forum_stars_before_rise", false, {"30*", "25", "27", "20*"}, {{30, 5}, {25, 1}, {27, 4}, {20, 9}}},
        OrderCase{"forum_equal_numbers_do_not_rise", false, {"30", "30", "29"}, {{30, 1}, {29, 1}}},
        OrderCase{
            "file_find_never_out_of_order", true, {"30", "25", "27*", "20"}, {{30, 1}, {25, 1}, {27, 5}, {20, 1}}},
        OrderCase{"file_find_ascending", true, {"1*", "2", "3"}, {{1, 5}, {2, 1}, {3, 1}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListingFileTest, FillsFieldsFromTheLineAndTheContext)
{
    const ListingReadResult result = read(crlf({"1234* XYZ00000 97/01/23   12345   67 B SAMPLE.LZH"}));
    ASSERT_FALSE(result.formatError);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(table.MaxDataNo(), 1234);
    const DataRecord* r = table.at(1234);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Number, 1234);
    EXPECT_EQ(r->UploaderID.toByteArray(), "XYZ00000");
    EXPECT_EQ(r->Date.toByteArray(), "97/01/23");
    EXPECT_EQ(r->Size, 12345);
    EXPECT_EQ(r->RefCount, 67);
    EXPECT_EQ(r->Kind.toByteArray(), "B");
    EXPECT_EQ(r->Name.toByteArray(), "SAMPLE.LZH");
    EXPECT_EQ(r->ForumName.toByteArray(), "FGAMEABCDE");
    EXPECT_EQ(r->LibraryNo, 0x2345);
    // The listing line has no column for these fields, so a freshly read record must hold -1 in
    // them and a null reservation.
    EXPECT_EQ(r->ExplStart, -1);
    EXPECT_EQ(r->ExplEnd, -1);
    EXPECT_EQ(r->ListItem, -1);
    EXPECT_EQ(r->reservation, nullptr);
    EXPECT_EQ(r->State, qm::State::Marked);
}

TEST_F(ListingFileTest, FileFindLeavesForumFieldsEmpty)
{
    // read() passes a forum name and library number here too, so the empty fields below come from
    // the file-find flag and not from missing input.
    ASSERT_FALSE(read(crlf({"3" + Rest}), true).formatError);
    ASSERT_NE(table.at(3), nullptr);
    EXPECT_TRUE(table.at(3)->ForumName.isEmpty());
    EXPECT_EQ(table.at(3)->LibraryNo, 0);
}

TEST_F(ListingFileTest, QuoteAndBlanksBeforeTheNumberReadLikeThePlainLine)
{
    // The bytes 81 84 are the full-width ">" in CP932, used as a quote mark. The mark, blanks and
    // tab before 12 must all be skipped before the number is parsed; 11 follows without a rise, so
    // both lines count as in order.
    ASSERT_FALSE(read(crlf({"\x81\x84  \t12" + Rest, "11" + Rest})).formatError);
    ASSERT_NE(table.at(12), nullptr);
    ASSERT_NE(table.at(11), nullptr);
    EXPECT_EQ(table.at(12)->Name.toByteArray(), table.at(11)->Name.toByteArray());
    EXPECT_EQ(table.at(12)->UploaderID.toByteArray(), "ABC12345");
    EXPECT_EQ(table.at(12)->State, qm::State::Listed);
}

TEST_F(ListingFileTest, BlankLinesAreCountedAndSkipped)
{
    // Four lines end in CR LF and a fifth, holding just the quote mark and a blank, has no line
    // end. All five are counted, but only the one numbered 5 makes a record.
    const ListingReadResult result = read(crlf({"", "   ", "5" + Rest, "\t"}) + "\x81\x84 ");
    ASSERT_FALSE(result.formatError);
    EXPECT_EQ(result.count, 5);
    EXPECT_EQ(table.MaxDataNo(), 5);
    EXPECT_EQ(table.count(), 1);
}

TEST_F(ListingFileTest, OnlyBlankLinesGiveTheirCountAndAnEmptyTable)
{
    // The control byte 01 counts as blank too, so the third line is skipped rather than reported
    // as a format error.
    const ListingReadResult result = read(crlf({"", " ", "\t \x01"}));
    ASSERT_FALSE(result.formatError);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(table.MaxDataNo(), 0);
    EXPECT_TRUE(table.inDisplayOrder(false).empty());
}

TEST_F(ListingFileTest, EmptyFileReadsZeroLinesWithoutError)
{
    // Zero lines is a valid listing: an empty file must not be confused with one in the wrong
    // format.
    const ListingReadResult result = read("");
    EXPECT_FALSE(result.formatError);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(table.isEmpty());
}

TEST_F(ListingFileTest, NamesAreTrimmedAndKeptWhole)
{
    const QByteArray name38(38, 'N');
    const QByteArray name45 = QByteArray(40, 'L') + "TAILS";
    // "表" at bytes 40 and 41, where a 40-byte cut would leave its lead byte alone.
    const QByteArray straddling = QByteArray(39, 'S') + "\x95\x5C" + SjisName;
    // Three MiB in a single name, far more than one 64 KiB read block, so the line has to be
    // assembled from many blocks.
    const QByteArray huge = QByteArray(3 << 20, 'H') + SjisName;
    // The lines already have the writer's column widths and descending order, which is what allows
    // a byte-for-byte comparison after the write.
    const QByteArray original = crlf(
        {"   4  ABC12345 97/09/02     100    3 T " + name38, "   3  ABC12345 97/09/02     100    3 T " + name45,
         "   2  ABC12345 97/09/02     100    3 T " + straddling, "   1  ABC12345 97/09/02     100    3 T " + huge});
    QByteArray withBlanks = original;
    withBlanks.replace(name38, name38 + "      ").replace(name45, name45 + " \t ");
    ASSERT_FALSE(read(withBlanks).formatError);
    EXPECT_EQ(table.at(4)->Name.toByteArray(), name38);
    EXPECT_EQ(table.at(3)->Name.toByteArray(), name45);
    EXPECT_EQ(table.at(2)->Name.toByteArray(), straddling);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of name; the
    // comparison of the whole file below does the same.
    EXPECT_TRUE(table.at(1)->Name.toByteArray() == huge);
    // The write-back holds every byte of every name, and only the blanks after them are gone.
    WriteListing(path(), table, false);
    const QByteArray written = readBytes(path());
    EXPECT_TRUE(written == original);
    EXPECT_TRUE(qm::test::isValidCp932(written));
}

TEST_F(ListingFileTest, AFieldCutAtItsCapacityKeepsWholeCharacters)
{
    // A nine-byte uploader ID whose last character, "表", straddles the eighth byte.
    ASSERT_FALSE(read(crlf({"   1  ABCDEFG\x95\x5C 97/09/02     100    3 T NAME.LZH"})).formatError);
    // Eight bytes would fit, but the eighth is the lead byte 95 of a two-byte character, so the
    // cut falls back to seven. Keeping it would let that byte swallow the blank written after the
    // ID.
    EXPECT_EQ(table.at(1)->UploaderID.toByteArray(), QByteArray("ABCDEFG"));
    WriteListing(path(), table, false);
    EXPECT_TRUE(qm::test::isValidCp932(readBytes(path())));
}

// Whether a CP932 byte leads a character depends on the bytes before it, so the cut cannot be
// judged from byte 40 alone. With 39 letters and a two-byte character the name has 41 bytes and
// the key stops at 39; with 38 letters before that character it ends exactly at 40 and is kept.
// The limit applies only to longer names, so 40 bytes ending in a stray lead byte pass unchanged.
TEST(NameKey, CutsLongNamesAtTheLastCharacterBoundaryWithin40Bytes)
{
    const struct {
        const char* label;
        QByteArray name;
        qsizetype key; // bytes
    } cases[] = {
        {"empty", QByteArray(), 0},
        {"short", "A.LZH", 5},
        {"40 bytes whole", QByteArray(40, 'a'), 40},
        {"41 bytes", QByteArray(41, 'a'), 40},
        {"double-byte character ends at 40", QByteArray(38, 'a') + "\x95\x5C" + "X", 40},
        {"double-byte character across 40", QByteArray(39, 'a') + "\x95\x5C", 39},
        {"trail byte 5C is no lead byte", "\x83\x5C" + QByteArray(39, 'a'), 40},
        {"only double-byte characters", QByteArray("\x83\x41").repeated(25), 40},
        {"half-width kana are single bytes", QByteArray("\xB1").repeated(45), 40},
        {"up to 40 bytes nothing is cut, even a last lead byte", QByteArray(39, 'a') + "\x83", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArrayView key = qm::NameKey(c.name);
        EXPECT_EQ(key.size(), c.key);
        // An empty key is checked by its size alone. For the others the pointer must be that of
        // the name itself: the key owns no bytes and is valid only while the name lives.
        if (!c.name.isEmpty()) {
            EXPECT_EQ(key.data(), c.name.constData()); // a view into the name
        }
    }
}

// Line i takes ends[i % size], so a single entry serves all lines, while the twelve entries of
// "cr_without_last" leave just the last line unterminated.
struct LineEndCase {
    const char* label;
    std::vector<const char*> ends; // used in turn
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.label; }

class ListingLineEnds : public ListingFileTest, public ::testing::WithParamInterface<LineEndCase> {};

// Twelve records whatever ends their lines: read, written back (CR LF), read again.
TEST_P(ListingLineEnds, KeepEveryRecord)
{
    QByteArray bytes;
    for (int i = 0; i < 12; ++i)
        bytes += QByteArray::number(12 - i) + " ABC12345 97/09/02     100    3 T NAME" + QByteArray::number(i) + ".LZH"
            + GetParam().ends[i % GetParam().ends.size()];
    ListingReadResult first = read(bytes);
    ASSERT_FALSE(first.formatError);
    EXPECT_EQ(first.count, 12);
    EXPECT_EQ(table.count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(table.at(12 - i)->Name.toByteArray(), "NAME" + QByteArray::number(i) + ".LZH");
    WriteListing(path(), table, false);
    const QByteArray written = readBytes(path());
    // Equal counts of the pair, of CR and of LF prove that no lone CR or LF was written, whatever
    // ends the input had.
    EXPECT_EQ(written.count("\r\n"), 12);
    EXPECT_EQ(written.count('\r'), 12);
    EXPECT_EQ(written.count('\n'), 12);
    // Parses the written file directly, since read() would first overwrite it with new bytes.
    ASSERT_FALSE(ReadListing(path(), table, {}).formatError);
    EXPECT_EQ(table.count(), 12);
    EXPECT_EQ(table.at(1)->Name.toByteArray(), "NAME11.LZH");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ListingLineEnds,
    ::testing::Values(LineEndCase{"crlf", {"\r\n"}}, LineEndCase{"lf", {"\n"}}, LineEndCase{"cr", {"\r"}},
                      LineEndCase{"cr_without_last",
                                  {"\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", ""}},
                      LineEndCase{"mixed", {"\r\n", "\r", "\n", "\r", "\r\n"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListingFileTest, LaterDuplicateReplacesTheSlot)
{
    // Three lines but two records: the second 9 replaces the whole record, ID and size included,
    // and its state is judged against the 8 before it, not against the 9 it replaces.
    ASSERT_FALSE(read(crlf({"9 FIRST000 97/09/02     100    3 T A", "8 OTHER000 97/09/02     100    3 T B",
                            "9 LATER000 97/09/02     200    4 T C"}))
                     .formatError);
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.at(9)->UploaderID.toByteArray(), "LATER000");
    EXPECT_EQ(table.at(9)->Size, 200);
    EXPECT_EQ(table.at(9)->State, qm::State::OutOfOrder); // it rose after 8
}

TEST_F(ListingFileTest, ReleasesATableThatWasNotEmpty)
{
    // Slot 9000 lies far above the number read next, so a leftover record would show both in its
    // slot and in the highest number.
    table.create(9000).Name = "STALE";
    ASSERT_FALSE(read(crlf({"4" + Rest})).formatError);
    EXPECT_EQ(table.at(9000), nullptr);
    EXPECT_EQ(table.MaxDataNo(), 4);
}

// The error line counts from 1 and includes blank lines: in "too_short" the blank second line puts
// the bad one at 3.
struct ErrorCase {
    const char* label;
    QByteArray bytes;
    qint32 errorLine;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b.repeated(4);
}

class ListingErrors : public ListingFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ListingErrors, FailTheWholeRead)
{
    const ListingReadResult result = read(GetParam().bytes);
    EXPECT_TRUE(result.formatError);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.errorLine, GetParam().errorLine);
    EXPECT_EQ(table.MaxDataNo(), 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.at(5), nullptr); // the good line before the bad one is gone too
}

INSTANTIATE_TEST_SUITE_P(
    NotListings, ListingErrors,
    ::testing::Values(ErrorCase{"no_blank_after_number", "5" + Rest + "\r\n1234\r\n", 2},
                      ErrorCase{"non_numeric_size", "5" + Rest + "\r\n4 ABC12345 97/09/02     1O0    3 T X\r\n", 2},
                      ErrorCase{"non_numeric_refcount", "5" + Rest + "\r\n4 ABC12345 97/09/02     100   -- T X\r\n", 2},
                      ErrorCase{"too_short", "5" + Rest + "\r\n\r\n4 ABC12345 97/09/02\r\n", 3},
                      ErrorCase{"number_zero", "5" + Rest + "\r\n0" + Rest + "\r\n", 2},
                      ErrorCase{"number_negative", "5" + Rest + "\r\n-1" + Rest + "\r\n", 2},
                      ErrorCase{"number_10000", "5" + Rest + "\r\n10000*" + Rest + "\r\n", 2},
                      ErrorCase{"number_beyond_32_bits", "5" + Rest + "\r\n99999999999" + Rest + "\r\n", 2},
                      // Bytes 0-9 end at the LF and 11-12 at the CR (blank lines); 14 on is no listing line.
                      ErrorCase{"binary", "5" + Rest + "\r\n" + allBytes(), 4},
                      ErrorCase{"utf8_with_bom",
                                "5" + Rest
                                    + "\r\n\xef\xbb\xbf"
                                      "4"
                                    + Rest + "\r\n",
                                2},
                      ErrorCase{"huge_line", "5" + Rest + "\r\n4" + QByteArray(3'000'000, 'x') + "\r\n", 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The file is read in blocks of 64 KiB: a line end that falls on the edge of one (a CR LF
// split by it, a lone CR or an LF as its last byte) ends one line, as anywhere else.
TEST_F(ListingFileTest, LineEndsAtTheEdgeOfAReadBlock)
{
    constexpr qsizetype Edge = 64 * 1024;
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        SCOPED_TRACE(end.toPercentEncoding().toStdString());
        QByteArray bytes;
        int number = 9999;
        // Lines are at most 48 bytes here, so the loop stops with more than 100 bytes left before
        // the edge. That leaves room for the padded line and keeps the padding length positive.
        while (bytes.size() < Edge - 200)
            bytes += QByteArray::number(number--) + Rest + end;
        // This line's end begins on the block's last byte.
        QByteArray line = QByteArray::number(number--) + Rest;
        // Pads the name until text and line together hold Edge - 1 bytes, so the first byte of the
        // line end has offset 65535. For CR LF the LF then opens the next block and must not count
        // as a second, blank line.
        line += QByteArray(Edge - 1 - bytes.size() - line.size(), 'N');
        bytes += line + end;
        // number was already lowered after the padded line was built, so one is added back. By the
        // same counting, 9999 - number gives the lines written.
        const int edgeNumber = number + 1;
        for (int i = 0; i < 50; ++i)
            bytes += QByteArray::number(number--) + Rest + end;
        const int lines = 9999 - number;

        const ListingReadResult result = read(bytes);
        ASSERT_FALSE(result.formatError) << result.errorLine;
        EXPECT_EQ(result.count, lines);
        EXPECT_EQ(table.count(), lines);
        ASSERT_NE(table.at(edgeNumber), nullptr);
        // The padding is what remains of the line without Rest and the four digits of its number;
        // the numbers stay above 8000 here, so four digits holds.
        EXPECT_EQ(table.at(edgeNumber)->Name.toByteArray(),
                  "NAME.LZH" + QByteArray(line.size() - Rest.size() - 4, 'N'));
        // The record just after the edge shows that the following block starts cleanly, with no
        // byte lost or carried over.
        ASSERT_NE(table.at(edgeNumber - 1), nullptr);
        EXPECT_EQ(table.at(edgeNumber - 1)->Name.toByteArray(), "NAME.LZH");
    }
}

TEST_F(ListingFileTest, HundredThousandLinesReadWithReplacedSlots)
{
    QByteArray bytes;
    for (int i = 0; i < 100'000; ++i)
        bytes += QByteArray::number(9999 - i % 9999) + Rest + "\r\n";
    const ListingReadResult result = read(bytes);
    ASSERT_FALSE(result.formatError);
    EXPECT_EQ(result.count, 100'000);
    EXPECT_EQ(table.MaxDataNo(), 9999);
    EXPECT_EQ(table.count(), 9999);
    EXPECT_EQ(stateOf(9999), qm::State::OutOfOrder); // every line after the first rise
}

TEST_F(ListingFileTest, MissingFileThrowsFileError)
{
    // A file that cannot be opened is an exception, whereas readable bytes in the wrong format are
    // reported through formatError.
    EXPECT_THROW(ReadListing(path("NONE.LOG"), table, {}), qm::FileError);
}

// One record per state, filled as the reader would.
void fillStates(DataTable& t)
{
    const struct {
        int slot;
        qm::DataState state;
        const char* id;
        qint32 size;
        qint32 ref;
        const char* kind;
    } rows[] = {
        {1, 1, "ABC12345", 100, 3, "T"}, {2, 5, "XYZ", 12345678, 12345, "B"},
        {3, 7, "ID7", -5, 0, ""},        {4, 8, "ID8", 0, 9999, "K"},
        {5, 9, "ID9", 1, 1, "L"},        {12, 4, "ABCDEFGH", 7, 7, "M"},
    };
    for (const auto& row : rows) {
        DataRecord& r = t.create(row.slot);
        // Number differs from the slot on purpose: the expected listings show 12 and not 512, so
        // the writer has to print the slot.
        r.Number = 500 + row.slot; // a replaced number must not be written
        r.State = row.state;
        r.UploaderID = row.id;
        r.Date = "97/09/02";
        r.Size = row.size;
        r.RefCount = row.ref;
        r.Kind = row.kind;
        r.Name = "N" + QByteArray::number(row.slot);
    }
}

// Columns are minimum widths: the ID is right-aligned to 8, the size to 7 and the reference count
// to 4, and 12345678 or 12345 pushes the rest of its line to the right. An empty kind becomes one
// blank, which keeps the name in its place. State 9 gets no star although a starred line can
// produce it.
TEST_F(ListingFileTest, WritesForumListingDescendingWithStarOnlyForState5)
{
    fillStates(table);
    WriteListing(path(), table, false);
    EXPECT_EQ(readBytes(path()),
              crlf({
                  "  12  ABCDEFGH 97/09/02       7    7 M N12",
                  "   5       ID9 97/09/02       1    1 L N5",
                  "   4       ID8 97/09/02       0 9999 K N4",
                  "   3       ID7 97/09/02      -5    0   N3",
                  "   2*      XYZ 97/09/02 12345678 12345 B N2",
                  "   1  ABC12345 97/09/02     100    3 T N1",
              }));
}

// Without a star column the number is right-aligned to five places, followed by one blank, so the
// ID starts one column earlier than in a forum listing.
TEST_F(ListingFileTest, WritesFileFindListingAscendingWithoutStars)
{
    fillStates(table);
    WriteListing(path(), table, true);
    EXPECT_EQ(readBytes(path()),
              crlf({
                  "    1 ABC12345 97/09/02     100    3 T N1",
                  "    2      XYZ 97/09/02 12345678 12345 B N2",
                  "    3      ID7 97/09/02      -5    0   N3",
                  "    4      ID8 97/09/02       0 9999 K N4",
                  "    5      ID9 97/09/02       1    1 L N5",
                  "   12 ABCDEFGH 97/09/02       7    7 M N12",
              }));
}

// An empty table leaves the path alone: no file is created, and an existing one is neither
// truncated nor deleted.
TEST_F(ListingFileTest, WritesNothingForAnEmptyTable)
{
    WriteListing(path(), table, false);
    EXPECT_FALSE(QFileInfo::exists(path()));
    writeBytes(path(), "KEEP\r\n");
    WriteListing(path(), table, false);
    EXPECT_EQ(readBytes(path()), "KEEP\r\n");
}

TEST_F(ListingFileTest, FailedWriteKeepsTheOldFileAndThrows)
{
    // The temporary file beside a name this long cannot be created.
    const QString longName = QString(250, QLatin1Char('L'));
    writeBytes(path(longName), "OLD\r\n");
    fillStates(table);
    EXPECT_THROW(WriteListing(path(longName), table, false), qm::FileError);
    EXPECT_EQ(readBytes(path(longName)), "OLD\r\n");
    EXPECT_THROW(WriteListing(path("missing/LIB.LOG"), table, false), qm::FileError);
}

// A record that would not come back as one line of its own (a line end inside its name) is
// never written: the old file stays, so no record is lost at the next open.
TEST_F(ListingFileTest, WriteBackRefusesALineThatWouldNotReadBackAsItsRecord)
{
    for (const QByteArray& name : {QByteArray("A\rB"), QByteArray("A\nB"), QByteArray("AB\r")}) {
        writeBytes(path(), "OLD\r\n");
        // Each round refills the table from scratch, so the bad name of the previous round cannot
        // cause the error being tested.
        table.ReleaseDataTable();
        fillStates(table);
        table.at(4)->Name = name;
        try {
            WriteListing(path(), table, false);
            // Reached only if the write succeeds. The try block replaces EXPECT_THROW because the
            // message has to be examined as well.
            ADD_FAILURE() << "no error";
        } catch (const qm::FileError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("4番"))) << e.what();
        }
        EXPECT_EQ(readBytes(path()), "OLD\r\n");
        // Hidden files are listed too, so a temporary file left behind by the refused write would
        // be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("LIB.LOG")});
    }
}

TEST_F(ListingFileTest, RoundTripsUnusualFieldsUnchanged)
{
    // Covers fields wider than their columns, a negative size, a blank kind and a name that starts
    // with a blank. A nine-digit size shifts all that follows, so fixed offsets would misread the
    // line. Exactly one blank separates kind and name; a second one belongs to the name, as in "
    // LEADING BLANK".
    const QByteArray original = crlf({
        "  40  ABC12345 97/09/02     100    3 T " + SjisName,
        "  39*      ABC 97/09/02 123456789 123456 B WIDE BOTH",
        "  38       XY9 97/09/02 -1234567    0   BLANK KIND",
        "  37  ABC12345 97/09/02       1 12345 K  LEADING BLANK",
        "  36  ABCDEFGH 97/09/02 12345678 1234 B N",
    });
    ASSERT_FALSE(read(original).formatError);
    EXPECT_EQ(table.at(40)->Name.toByteArray(), SjisName);
    EXPECT_EQ(table.at(39)->UploaderID.toByteArray(), "ABC");
    EXPECT_EQ(table.at(39)->Size, 123456789);
    EXPECT_EQ(table.at(39)->RefCount, 123456);
    EXPECT_EQ(table.at(38)->Kind.toByteArray(), " ");
    EXPECT_EQ(table.at(37)->Name.toByteArray(), " LEADING BLANK");
    EXPECT_EQ(table.at(36)->RefCount, 1234);
    EXPECT_EQ(table.at(36)->Kind.toByteArray(), "B");
    WriteListing(path(), table, false);
    EXPECT_EQ(readBytes(path()), original);
    // The second trip reads what the first wrote, and writes it again unchanged.
    ListingReadOptions o;
    ASSERT_FALSE(ReadListing(path(), table, o).formatError);
    WriteListing(path(), table, false);
    EXPECT_EQ(readBytes(path()), original);
}

TEST_F(ListingFileTest, HostLayoutFixtureReadsAndWritesBackItsRecords)
{
    const QString fixture = qm::test::fixturePath("listing-forum.log");
    ASSERT_TRUE(QFileInfo::exists(fixture));
    ListingReadOptions o;
    o.CurrentForumName = "FTEST";
    o.CurrentLibraryNo = 3;
    const ListingReadResult first = ReadListing(fixture, table, o);
    ASSERT_FALSE(first.formatError);
    // Eight lines give six records, since the count also includes lines that leave no record of
    // their own, such as blank or replaced ones.
    EXPECT_EQ(first.count, 8);
    EXPECT_EQ(table.count(), 6);
    EXPECT_EQ(table.MaxDataNo(), 106);
    std::vector<std::pair<int, QByteArray>> before;
    // Slots and names are copied out because the next ReadListing empties this table, and the
    // record pointers must not be used after that.
    for (const qm::SlotRecord& s : table.inDisplayOrder(false))
        before.emplace_back(s.slot, s.record->Name.toByteArray());
    WriteListing(path(), table, false);
    ASSERT_FALSE(ReadListing(path(), table, o).formatError);
    std::vector<std::pair<int, QByteArray>> after;
    for (const qm::SlotRecord& s : table.inDisplayOrder(false))
        after.emplace_back(s.slot, s.record->Name.toByteArray());
    EXPECT_EQ(after, before);
    // Out-of-order marks are not written, so they are gone after the trip.
    EXPECT_EQ(table.at(106)->State, qm::State::Listed);
}

TEST(ListingFormatError, NamesThePath)
{
    EXPECT_EQ(qm::ListingFormatErrorText(QStringLiteral("/logs/LIB.LOG")),
              QStringLiteral("/logs/LIB.LOGは、ﾗｲﾌﾞﾗﾘ形式のﾌｧｲﾙではありません"));
}

} // namespace
