/*
 * Checks the reading of explanation blocks from a file into the records of a DataTable. A block
 * runs from its header line through a prompt line, and the answer line after the prompt decides
 * the record's new state. The tests put records into the table first, build a file with
 * LfdBuilder, which reports the byte range of each block it writes, and then compare the records
 * with those ranges. Records must be in the table before reading, because blocks are matched to
 * them by name and number line.
 */
#include "core/ExplanationReader.h"

#include "ExplanationTestData.h"
#include "core/ExplanationFile.h"
#include "platform/TextFile.h"
#include "support/Printers.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace qm::test;

namespace {

class ExplanationReaderTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("LIB.lfd")); }
    // Writes the built file and reads it into the fixture's table. The file stays in place
    // afterwards, so shown() can fetch text with the offsets that were just set.
    ExplanationScanResult read(const LfdBuilder& lfd, qint64 limit = INT32_MAX)
    {
        writeFile(file(), lfd.bytes());
        return readExplanations(file(), table, limit);
    }
    // Fetches a record's text through its stored offsets, as LoadExplanation would. The slot must
    // hold a record, and read() must have run before.
    QByteArray shown(int slot) const
    {
        const DataRecord* r = table.at(slot);
        return readExplanationRange(file(), r->ExplStart, r->ExplEnd).bytes;
    }
    // Takes the expected bytes from the builder's memory instead of the file, so a wrong offset
    // cannot hide on both sides of a comparison.
    QByteArray bytesOf(const LfdBuilder& lfd, LfdRange r) const { return lfd.bytes().mid(r.start, r.end - r.start); }
    QTemporaryDir dir;
    DataTable table;
};

// ---- the answer to the prompt sets the state ----

struct AnswerCase {
    const char* label;
    QString prompt;
    QString answer; // empty: no answer line at all (the prompt ends the file)
    DataState before;
    DataState after;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class ExplanationAnswers : public ExplanationReaderTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ExplanationAnswers, SetState)
{
    const AnswerCase& c = GetParam();
    addRecord(table, 7, QStringLiteral("GAME.LZH"), c.before);
    LfdBuilder lfd;
    const LfdRange r = lfd.block(QStringLiteral("GAME.LZH"), QStringLiteral("7"),
                                 {QStringLiteral("    データ番号：7"), QStringLiteral("本文"), c.prompt});
    // An empty answer in the table means that no line is written here at all, which is different
    // from an answer line holding only the colon.
    if (!c.answer.isEmpty())
        lfd.line(c.answer);
    EXPECT_EQ(read(lfd).blocks, 1);
    const DataRecord& rec = *table.at(7);
    EXPECT_EQ(rec.State, c.after);
    EXPECT_EQ(rec.ExplStart, r.start);
    EXPECT_EQ(rec.ExplEnd, r.end); // the answer line starts where the range ends
}

// With answer 1, state 1 becomes 3 and state 5 becomes 8. With another answer they become 2 and 7.
// Any other earlier state is treated as unmarked and ends at 3 or 2. The answer must be exactly 1
// after the full-width colon, with blanks allowed only behind it, so "：12" counts as another
// answer. If no line with that colon follows the prompt, the result is 2 even for a marked record.
INSTANTIATE_TEST_SUITE_P(
    Table, ExplanationAnswers,
    ::testing::Values(AnswerCase{"yes_listed", PromptDownload, QStringLiteral("：1"), 1, 3},
                      AnswerCase{"yes_marked", PromptDownload, QStringLiteral("：1"), 5, 8},
                      AnswerCase{"yes_trailing_blanks", PromptDownload, QStringLiteral("：1   "), 1, 3},
                      AnswerCase{"yes_trailing_blanks_marked", PromptOkNg, QStringLiteral("：1  "), 5, 8},
                      AnswerCase{"no_listed", PromptOkNg, QStringLiteral("：2"), 1, 2},
                      AnswerCase{"no_marked", PromptOkNg, QStringLiteral("：2"), 5, 7},
                      AnswerCase{"end_marked", PromptNext, QStringLiteral("：E"), 5, 7},
                      AnswerCase{"next_data", PromptNext, QStringLiteral("：S"), 1, 2},
                      AnswerCase{"one_then_more", PromptDownload, QStringLiteral("：12"), 1, 2},
                      AnswerCase{"blank_before_one", PromptDownload, QStringLiteral("： 1"), 1, 2},
                      AnswerCase{"empty_answer", PromptDownload, QStringLiteral("："), 5, 7},
                      AnswerCase{"out_of_order_yes", PromptDownload, QStringLiteral("：1"), 4, 3},
                      AnswerCase{"out_of_order_marked_yes", PromptDownload, QStringLiteral("：1"), 9, 3},
                      AnswerCase{"answer_without_colon", PromptDownload, QStringLiteral("1"), 5, 2},
                      AnswerCase{"half_width_colon", PromptDownload, QStringLiteral(":1"), 1, 2},
                      AnswerCase{"prompt_last_line", PromptDownload, QString(), 1, 2},
                      AnswerCase{"prompt_last_line_marked", PromptDownload, QString(), 5, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExplanationReaderTest, PromptAtVeryEndWithoutLineEnd)
{
    addRecord(table, 1, QStringLiteral("A.LZH"), State::Marked);
    LfdBuilder lfd;
    const LfdRange r =
        lfd.block(QStringLiteral("A.LZH"), QStringLiteral("1"), {QStringLiteral("補足説明：なし"), PromptDownload});
    lfd.bytes().chop(2); // the file ends inside the prompt line's line end
    read(lfd);
    // No answer line follows, so even a marked record ends up in the unmarked state.
    EXPECT_EQ(table.at(1)->State, State::ExplOther);
    EXPECT_EQ(table.at(1)->ExplStart, r.start);
    // The builder counted the two bytes of the line end that were cut off, so the range must stop
    // two bytes earlier, at the end of the file.
    EXPECT_EQ(table.at(1)->ExplEnd, r.end - 2);
}

// CR LF, LF, a lone CR and a mix of them end lines alike: the same blocks, their ranges exact
// in the file's bytes, many of them across the reader's buffer ends.
struct LineEndCase {
    const char* label;
    QList<QByteArray> ends; // used in turn
};
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.label; }

class ExplanationLineEnds : public ExplanationReaderTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(ExplanationLineEnds, GiveTheSameBlocks)
{
    const int n = 300;
    LfdBuilder lfd(GetParam().ends);
    std::map<int, LfdRange> ranges;
    for (int i = 1; i <= n; ++i) {
        // Every fourth record is marked and every third block is answered with 1, so all four
        // resulting states occur: item 12 is marked with yes, 8 marked with another answer, 3
        // listed with yes and 1 listed with another answer.
        addRecord(table, i, QStringLiteral("F%1.LZH").arg(i), i % 4 == 0 ? State::Marked : State::Listed);
        lfd.line(QStringLiteral("前の画面の行 %1").arg(i));
        ranges[i] = lfd.capture(QStringLiteral("F%1.LZH").arg(i), QString::number(i), QStringLiteral("FCR"),
                                QString::number(i % 7), QString::number(5000 + i));
        lfd.line(i % 3 == 0 ? QStringLiteral("：1") : QStringLiteral("：2"));
    }
    // The file must be longer than 32768 bytes; in a short one the blocks would not reach the ends
    // of the reader's buffer.
    ASSERT_GT(lfd.bytes().size(), 4 * 8192);
    EXPECT_EQ(read(lfd).blocks, n);
    for (int i = 1; i <= n; ++i) {
        const DataRecord& r = *table.at(i);
        // The offsets are asserted, not just expected, so one wrong range stops the test instead
        // of failing again for each of the items after it.
        ASSERT_EQ(r.ExplStart, ranges[i].start) << i;
        ASSERT_EQ(r.ExplEnd, ranges[i].end) << i;
        EXPECT_EQ(shown(i), bytesOf(lfd, ranges[i])) << i;
        EXPECT_EQ(r.ForumName.toByteArray(), QByteArray("FCR")) << i;
        // The remainder also gives library 0 for every seventh item, which must be stored as a
        // real value.
        EXPECT_EQ(r.LibraryNo, i % 7) << i;
        EXPECT_EQ(r.Number, 5000 + i) << i;
        const DataState yes = i % 4 == 0 ? State::MarkedExplYes : State::ExplYes;
        const DataState other = i % 4 == 0 ? State::MarkedExplOther : State::ExplOther;
        EXPECT_EQ(r.State, i % 3 == 0 ? yes : other) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExplanationLineEnds,
                         ::testing::Values(LineEndCase{"crlf", {"\r\n"}}, LineEndCase{"lf", {"\n"}},
                                           LineEndCase{"cr", {"\r"}},
                                           LineEndCase{"mixed", {"\r", "\r\n", "\r", "\n", "\r\n"}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExplanationReaderTest, NonPromptLineNeedsExactText)
{
    addRecord(table, 1, QStringLiteral("A.LZH"));
    LfdBuilder lfd;
    // One blank after the prompt text makes it an ordinary line. The "：1" below it is then plain
    // text too and must not be taken for an answer.
    const LfdRange r = lfd.block(QStringLiteral("A.LZH"), QStringLiteral("1"),
                                 {QStringLiteral("補足説明："), PromptDownload + QStringLiteral(" "),
                                  QStringLiteral("：1"), QStringLiteral("x")});
    read(lfd);
    EXPECT_EQ(table.at(1)->State, State::ExplOther); // no prompt: the block runs to the end
    EXPECT_EQ(table.at(1)->ExplEnd, r.end);
}

// ---- ranges ----

TEST_F(ExplanationReaderTest, RangeIsHeaderThroughPromptAndShowsThoseBytes)
{
    addRecord(table, 1, QStringLiteral("ONE.LZH"));
    addRecord(table, 2, QStringLiteral("TWO.LZH"));
    LfdBuilder lfd;
    lfd.line(QStringLiteral("ダウンロードの前の画面"));
    // The header text counts only at the start of a line. If this line opened a block, record 1
    // would match here as well.
    lfd.line(QStringLiteral("データ名が途中にある行 データ名：ONE.LZH"));
    const LfdRange one = lfd.capture(QStringLiteral("ONE.LZH"), QStringLiteral("    1"));
    // The answer lies outside the range: it changes the state but is not part of the text shown.
    lfd.line(QStringLiteral("：1"));
    lfd.line(QStringLiteral("ほかの行"));
    const LfdRange two = lfd.capture(QStringLiteral("TWO.LZH"), QStringLiteral("2"));
    lfd.line(QStringLiteral("：2"));
    read(lfd);
    EXPECT_EQ(table.at(1)->ExplStart, one.start);
    EXPECT_EQ(table.at(1)->ExplEnd, one.end);
    EXPECT_EQ(table.at(2)->ExplStart, two.start);
    EXPECT_EQ(table.at(2)->ExplEnd, two.end);
    EXPECT_EQ(shown(1), bytesOf(lfd, one));
    EXPECT_EQ(shown(2), bytesOf(lfd, two));
    EXPECT_TRUE(shown(1).startsWith(sj(u"データ名：ONE.LZH\r\n")));
    EXPECT_TRUE(shown(1).endsWith(sj(PromptDownload) + "\r\n"));
    EXPECT_EQ(table.at(1)->State, State::ExplYes);
    EXPECT_EQ(table.at(2)->State, State::ExplOther);
}

// A block without a prompt ends when the next header has been read, so its range includes that
// header line. The same line must still open the second block, and the two ranges overlap by it.
TEST_F(ExplanationReaderTest, BlockFollowedDirectlyByNextHeader)
{
    addRecord(table, 1, QStringLiteral("ONE.LZH"), State::Marked);
    addRecord(table, 2, QStringLiteral("TWO.LZH"));
    LfdBuilder lfd;
    const LfdRange one = lfd.block(QStringLiteral("ONE.LZH"), QStringLiteral("1"),
                                   {QStringLiteral("    データ番号：1"), QStringLiteral("途中で切れた")});
    const LfdRange two = lfd.capture(QStringLiteral("TWO.LZH"), QStringLiteral("2"));
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    // The header "データ名：TWO.LZH" takes 17 bytes in this encoding and its CR LF two more, so the
    // first range ends 19 bytes after the second one starts.
    const qint32 afterHeader = two.start + static_cast<qint32>(sj(u"データ名：TWO.LZH").size()) + 2;
    EXPECT_EQ(table.at(1)->State, State::ExplOther);
    EXPECT_EQ(table.at(1)->ExplStart, one.start);
    EXPECT_EQ(table.at(1)->ExplEnd, afterHeader);
    EXPECT_EQ(table.at(2)->ExplStart, two.start);
    EXPECT_EQ(table.at(2)->ExplEnd, two.end);
    EXPECT_EQ(table.at(2)->State, State::ExplYes);
}

TEST_F(ExplanationReaderTest, LaterCaptureOfTheSameItemWins)
{
    addRecord(table, 4, QStringLiteral("DUP.LZH"), State::Marked);
    LfdBuilder lfd;
    lfd.capture(QStringLiteral("DUP.LZH"), QStringLiteral("4"), QStringLiteral("FOLD"));
    lfd.line(QStringLiteral("：2"));
    // The final name FGAME is one byte shorter than FOLDER, so a last letter left over from this
    // capture would show up in the comparison below.
    lfd.capture(QStringLiteral("DUP.LZH"), QStringLiteral("4"), QStringLiteral("FOLDER"));
    lfd.line(QStringLiteral("：2"));
    const LfdRange last = lfd.capture(QStringLiteral("DUP.LZH"), QStringLiteral("4"));
    lfd.line(QStringLiteral("：1"));
    EXPECT_EQ(read(lfd).blocks, 3);
    EXPECT_EQ(table.at(4)->ExplStart, last.start);
    EXPECT_EQ(table.at(4)->ExplEnd, last.end);
    EXPECT_EQ(table.at(4)->ForumName.toByteArray(), QByteArray("FGAME"));
    // 5 → 7 → 2 (7 counts as "any other") → 3: the last answer decides.
    EXPECT_EQ(table.at(4)->State, State::ExplYes);
}

// ---- finding the record ----

TEST_F(ExplanationReaderTest, SameNameGoesToNumberedSlotOrLowest)
{
    addRecord(table, 3, QStringLiteral("SAME.LZH"));
    addRecord(table, 9, QStringLiteral("SAME.LZH"));
    addRecord(table, 12, QStringLiteral("SAME.LZH"));
    LfdBuilder lfd;
    // The number line may have blanks around the number; it picks slot 9 although slot 3 has the
    // same name.
    const LfdRange numbered = lfd.capture(QStringLiteral("SAME.LZH"), QStringLiteral("   9 "));
    lfd.line(QStringLiteral("：1"));
    // A line that is not a number cannot choose, so the block goes to the lowest slot with that
    // name, slot 3.
    const LfdRange bare = lfd.capture(QStringLiteral("SAME.LZH"), QStringLiteral("説明文"));
    lfd.line(QStringLiteral("：2"));
    lfd.capture(QStringLiteral("SAME.LZH"), QStringLiteral("5")); // slot 5 is not this name
    lfd.line(QStringLiteral("：1"));
    // The third block names a slot that does not hold this name. It is dropped instead of falling
    // back to the lowest slot; otherwise the count would be 3 and slot 3 would have the state for
    // yes.
    EXPECT_EQ(read(lfd).blocks, 2);
    EXPECT_EQ(table.at(9)->ExplStart, numbered.start);
    EXPECT_EQ(table.at(9)->State, State::ExplYes);
    EXPECT_EQ(table.at(3)->ExplStart, bare.start);
    EXPECT_EQ(table.at(3)->State, State::ExplOther);
    EXPECT_EQ(table.at(12)->ExplStart, -1);
    EXPECT_EQ(table.at(12)->State, State::Listed);
}

TEST_F(ExplanationReaderTest, NumberLineReadsOnlyItsFirstFiveBytes)
{
    // Record 12 is there to catch a cut that comes too early: four bytes of the line below would
    // be "  12".
    addRecord(table, 12, QStringLiteral("N.LZH"));
    addRecord(table, 123, QStringLiteral("N.LZH"));
    LfdBuilder lfd;
    lfd.capture(QStringLiteral("N.LZH"), QStringLiteral("  12345")); // bytes 1..5 are "  123"
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    EXPECT_EQ(table.at(123)->State, State::ExplYes);
    EXPECT_EQ(table.at(12)->State, State::Listed);
}

// A name is compared by its first 40 bytes at most, and a two-byte character that would cross that
// border is left out as a whole. Records 1 and 5 therefore share one key, and so do 3 and 6, and
// the number line has to tell them apart.
TEST_F(ExplanationReaderTest, NamesMatchByteForByteUpToTheirKey)
{
    const QString fortyBytes = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.LZH");
    ASSERT_EQ(fortyBytes.size(), 40);
    // "表" takes bytes 40 and 41: the key of this name ends before it, at 39 bytes.
    const QString straddling = QString(39, u'a') + QStringLiteral("表XYZ");
    addRecord(table, 1, fortyBytes + QStringLiteral("X")); // kept whole, matched by 40 bytes
    addRecord(table, 2, QStringLiteral("name.lzh"));
    addRecord(table, 3, QStringLiteral("表示ソフト.LZH"));
    addRecord(table, 4, straddling);
    addRecord(table, 5, fortyBytes + QStringLiteral("Y"));
    addRecord(table, 6, QStringLiteral("表示ソフト.LZH")); // the same name: the number decides
    LfdBuilder lfd;
    lfd.capture(fortyBytes + QStringLiteral("X"), QStringLiteral("1"));
    lfd.line(QStringLiteral("：1"));
    lfd.capture(QStringLiteral("NAME.LZH"), QStringLiteral("2")); // case counts
    lfd.line(QStringLiteral("：1"));
    lfd.capture(QStringLiteral("表示ソフト.LZH    "), QStringLiteral("3")); // trailing blanks go
    lfd.line(QStringLiteral("：1"));
    lfd.capture(QString(39, u'a') + QStringLiteral("表"), QStringLiteral("4")); // the same key
    lfd.line(QStringLiteral("：1"));
    lfd.capture(fortyBytes + QStringLiteral("Z"), QStringLiteral("5")); // beyond the key: no matter
    lfd.line(QStringLiteral("：2"));
    // These 39 bytes are only the beginning of the key of records 1 and 5. A match by prefix would
    // change record 5 from another answer to yes.
    lfd.capture(fortyBytes.left(39), QStringLiteral("5")); // a shorter key
    lfd.line(QStringLiteral("：1"));
    // Six blocks are in the file; the one in capitals and the one with the shorter name find no
    // record.
    EXPECT_EQ(read(lfd).blocks, 4);
    EXPECT_EQ(table.at(1)->State, State::ExplYes);
    EXPECT_EQ(table.at(1)->Name.toByteArray(), sj(fortyBytes + QStringLiteral("X"))); // still whole
    EXPECT_EQ(table.at(2)->State, State::Listed);
    EXPECT_EQ(table.at(3)->State, State::ExplYes);
    EXPECT_EQ(table.at(4)->State, State::ExplYes);
    EXPECT_EQ(table.at(5)->State, State::ExplOther);
    EXPECT_EQ(table.at(6)->State, State::Listed);
}

TEST_F(ExplanationReaderTest, UnmatchedBlockIsSkipped)
{
    addRecord(table, 2, QStringLiteral("KNOWN.LZH"));
    LfdBuilder lfd;
    // The answer to this block must be dropped with it and not reach the known record that
    // follows.
    lfd.capture(QStringLiteral("GONE.LZH"), QStringLiteral("1"));
    lfd.line(QStringLiteral("：1"));
    const LfdRange known = lfd.capture(QStringLiteral("KNOWN.LZH"), QStringLiteral("2"));
    lfd.line(QStringLiteral("：1"));
    EXPECT_EQ(read(lfd).blocks, 1);
    EXPECT_EQ(table.at(2)->ExplStart, known.start);
    EXPECT_EQ(table.at(2)->State, State::ExplYes);
}

// ---- field lines ----

TEST_F(ExplanationReaderTest, FileFindRecordTakesForumLibraryAndNumber)
{
    // The reference is held while the file is read; the reader changes the record where it is and
    // does not create a new one.
    DataRecord& rec = addRecord(table, 17, QStringLiteral("FOUND.LZH"));
    rec.Number = 17; // a file-find listing: its own running number, no forum yet
    LfdBuilder lfd;
    // Blanks around the forum name and the data number are not part of the values, as the checks
    // below show.
    lfd.capture(QStringLiteral("FOUND.LZH"), QStringLiteral("17"), QStringLiteral("  FPCUPRO  "), QStringLiteral("12"),
                QStringLiteral(" 4567 "));
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    EXPECT_EQ(rec.ForumName.toByteArray(), QByteArray("FPCUPRO"));
    EXPECT_EQ(rec.LibraryNo, 12);
    EXPECT_EQ(rec.Number, 4567);   // the data number changes
    EXPECT_EQ(table.at(17), &rec); // the slot does not
    EXPECT_EQ(table.MaxDataNo(), 17);
}

// One set of field lines and the values the record should have afterwards.
struct FieldCase {
    const char* label;
    QStringList lines; // between the number line and the text
    QByteArray forum;  // expected after reading; the record starts with "OLD"/7/700
    quint16 library;
    qint32 number;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.label; }

class ExplanationFields : public ExplanationReaderTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ExplanationFields, ApplyWhatIsANumber)
{
    const FieldCase& c = GetParam();
    DataRecord& rec = addRecord(table, 1, QStringLiteral("F.LZH"));
    // Starting values unlike any that the lines carry, so a line that was ignored can be told from
    // one that was applied.
    rec.ForumName = QByteArray("OLD");
    rec.LibraryNo = 7;
    rec.Number = 700;
    LfdBuilder lfd;
    QStringList lines = c.lines;
    // Text and a prompt close every case in the same way, so an unusable field line must leave the
    // rest of the block intact, including its answer.
    lines << QStringLiteral("本文") << PromptDownload;
    lfd.block(QStringLiteral("F.LZH"), QStringLiteral("1"), lines);
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    EXPECT_EQ(rec.ForumName.toByteArray(), c.forum);
    EXPECT_EQ(rec.LibraryNo, c.library);
    EXPECT_EQ(rec.Number, c.number);
    EXPECT_EQ(rec.State, State::ExplYes);
}

// The library number keeps its low 16 bits: 70000 minus 65536 is 4464, and -1 becomes 65535. A
// data number too large for 32 bits is ignored and 700 stays. An empty forum name, however, does
// replace the old one. Bad lines do not undo good ones, so 4, bad, 5, ? ends at 5. After a data
// number or note line the rest is text, and field lines there no longer count.
INSTANTIATE_TEST_SUITE_P(
    Table, ExplanationFields,
    ::testing::Values(
        FieldCase{"none", {QStringLiteral("補足説明：")}, "OLD", 7, 700},
        FieldCase{"library_not_a_number",
                  {QStringLiteral("ライブラリ番号：三"), QStringLiteral("    データ番号：x12")},
                  "OLD",
                  7,
                  700},
        FieldCase{"library_low_16_bits", {QStringLiteral("ライブラリ番号：70000")}, "OLD", 4464, 700},
        FieldCase{"library_negative", {QStringLiteral("ライブラリ番号：-1")}, "OLD", 65535, 700},
        FieldCase{"number_beyond_32_bits", {QStringLiteral("    データ番号：99999999999")}, "OLD", 7, 700},
        FieldCase{"number_with_inner_blank", {QStringLiteral("    データ番号：12 3")}, "OLD", 7, 700},
        FieldCase{"forum_cut_to_10", {QStringLiteral("  フォーラム名：FABCDEFGHIJKL")}, "FABCDEFGHI", 7, 700},
        FieldCase{"forum_empty", {QStringLiteral("  フォーラム名：   ")}, "", 7, 700},
        FieldCase{"later_valid_line_wins",
                  {QStringLiteral("ライブラリ番号：4"), QStringLiteral("ライブラリ番号：bad"),
                   QStringLiteral("ライブラリ番号：5"), QStringLiteral("ライブラリ番号：?")},
                  "OLD",
                  5,
                  700},
        FieldCase{"data_number_ends_fields",
                  {QStringLiteral("    データ番号：88"), QStringLiteral("ライブラリ番号：9")},
                  "OLD",
                  7,
                  88},
        FieldCase{"note_ends_fields",
                  {QStringLiteral("補足説明：あり"), QStringLiteral("  フォーラム名：LATE")},
                  "OLD",
                  7,
                  700},
        FieldCase{"forum_prefix_needs_two_blanks", {QStringLiteral(" フォーラム名：ONE")}, "OLD", 7, 700}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExplanationReaderTest, InterruptedCaptureKeepsNextCapturesFields)
{
    // A capture cut off before its data number line: the next capture's fields belong to the
    // next record, never to this one.
    addRecord(table, 1, QStringLiteral("CUT.LZH"));
    // A second record for the capture that follows the cut one, so fields given to the wrong block
    // would show up in either record.
    addRecord(table, 2, QStringLiteral("NEXT.LZH"));
    LfdBuilder lfd;
    lfd.block(QStringLiteral("CUT.LZH"), QStringLiteral("1"), {QStringLiteral("  フォーラム名：FCUT")});
    const LfdRange next = lfd.capture(QStringLiteral("NEXT.LZH"), QStringLiteral("2"), QStringLiteral("FNEXT"),
                                      QStringLiteral("8"), QStringLiteral("55"));
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    EXPECT_EQ(table.at(1)->ForumName.toByteArray(), QByteArray("FCUT"));
    // Still the number it had before reading; a 55 here would have come from the next capture.
    EXPECT_EQ(table.at(1)->Number, 1);
    EXPECT_EQ(table.at(1)->State, State::ExplOther);
    EXPECT_EQ(table.at(2)->ForumName.toByteArray(), QByteArray("FNEXT"));
    EXPECT_EQ(table.at(2)->Number, 55);
    EXPECT_EQ(table.at(2)->ExplStart, next.start);
    EXPECT_EQ(table.at(2)->State, State::ExplYes);
}

// The first block has neither a data number line nor a note line before its prompt. A reader that
// looked for the prompt only after one of those would run on into the second capture and take over
// its forum name.
TEST_F(ExplanationReaderTest, PromptAmongFieldLinesEndsTheBlock)
{
    addRecord(table, 1, QStringLiteral("SHORT.LZH"));
    addRecord(table, 2, QStringLiteral("NEXT.LZH"));
    LfdBuilder lfd;
    const LfdRange shortBlock =
        lfd.block(QStringLiteral("SHORT.LZH"), QStringLiteral("1"), {QStringLiteral("短い説明"), PromptOkNg});
    lfd.line(QStringLiteral("：1"));
    lfd.capture(QStringLiteral("NEXT.LZH"), QStringLiteral("2"), QStringLiteral("FNEXT"));
    lfd.line(QStringLiteral("：2"));
    read(lfd);
    // The range stops at the block's own prompt and does not reach into the next capture.
    EXPECT_EQ(table.at(1)->ExplEnd, shortBlock.end);
    EXPECT_EQ(table.at(1)->State, State::ExplYes);
    EXPECT_TRUE(table.at(1)->ForumName.isEmpty());
    EXPECT_EQ(table.at(2)->State, State::ExplOther);
}

TEST_F(ExplanationReaderTest, HeaderInPlaceOfNumberLine)
{
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"));
    LfdBuilder lfd;
    // The number line is missing, and the next header stands where it would be. As that is not a
    // number, the block goes to the only slot with this name.
    const qint32 a = lfd.line(QStringLiteral("データ名：A.LZH"));
    const LfdRange b = lfd.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
    lfd.line(QStringLiteral("：1"));
    read(lfd);
    EXPECT_EQ(table.at(1)->ExplStart, a);
    // The header that ended the block is counted in: 15 bytes for "データ名：B.LZH" plus two for the
    // line end.
    EXPECT_EQ(table.at(1)->ExplEnd, b.start + static_cast<qint32>(sj(u"データ名：B.LZH").size()) + 2);
    EXPECT_EQ(table.at(1)->State, State::ExplOther);
    EXPECT_EQ(table.at(2)->ExplStart, b.start);
    EXPECT_EQ(table.at(2)->State, State::ExplYes);
}

// ---- bad input ----

struct BadInputCase {
    const char* label;
    // A function instead of ready bytes, so the inputs of several megabytes are built only when
    // their case runs.
    std::function<QByteArray()> bytes;
    DataState state; // of the record "A.LZH" in slot 1 afterwards
};
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.label; }

class ExplanationBadInput : public ExplanationReaderTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(ExplanationBadInput, ReadsWithoutHarm)
{
    addRecord(table, 1, QStringLiteral("A.LZH"), State::Marked);
    writeFile(file(), GetParam().bytes());
    // The raw file is read back so the offsets can be checked against what is really on disk.
    const QByteArray all = [&] {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    readExplanations(file(), table);
    const DataRecord& r = *table.at(1);
    EXPECT_EQ(r.State, GetParam().state);
    // A linked record must have a range that is in order, lies inside the file and starts at its
    // own header. An unlinked one must have -1 at both ends, not just at the start.
    if (r.ExplStart != -1) {
        EXPECT_LE(0, r.ExplStart);
        EXPECT_LE(r.ExplStart, r.ExplEnd);
        EXPECT_LE(r.ExplEnd, all.size());
        EXPECT_TRUE(all.mid(r.ExplStart).startsWith(sj(u"データ名：A.LZH")));
    } else {
        EXPECT_EQ(r.ExplEnd, -1);
    }
}

// The same seed gives the same bytes, so the cases built from them can be repeated.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

// Record 1 starts out marked, state 5. If it is still marked, no block was matched; the unmarked
// state for another answer means a block was found without an answer line. The half character
// after the name makes it a different name, so that case stays unmatched.
INSTANTIATE_TEST_SUITE_P(
    Table, ExplanationBadInput,
    ::testing::Values(
        BadInputCase{"empty", [] { return QByteArray(); }, State::Marked},
        BadInputCase{"no_header_line", [] { return sj(u"A.LZH\r\nデータ名 A.LZH\r\n：1\r\n") + sj(PromptDownload); },
                     State::Marked},
        BadInputCase{"binary", [] { return randomBytes(300000, 7); }, State::Marked},
        BadInputCase{"binary_around_a_block",
                     [] {
                         // The line ends after the random parts put the header and the prompt at
                         // the start of a line; without them neither would be recognised.
                         return randomBytes(50000, 8) + "\r\n" + sj(u"データ名：A.LZH\r\n1\r\n") + randomBytes(50000, 9)
                             + "\n" + sj(PromptDownload) + "\r\n" + sj(u"：1\r\n") + randomBytes(1000, 10);
                     },
                     State::MarkedExplYes},
        BadInputCase{"nul_bytes_and_lone_cr",
                     [] {
                         // The lengths are given because the literals contain NUL bytes. The lone
                         // CR after the header makes an empty number line, so the block is matched
                         // by name alone.
                         return QByteArray("\0\0\r\r\n", 5) + sj(u"データ名：A.LZH\r\n\r1\r\n")
                             + QByteArray("\0text\r", 6) + "\r\n" + sj(PromptDownload) + "\r\n" + sj(u"：2");
                     },
                     State::MarkedExplOther},
        BadInputCase{"megabyte_lines",
                     [] {
                         // The last run of blanks belongs to the answer line: even a megabyte of
                         // them after "：1" still counts as yes.
                         return QByteArray(3 << 20, 'x') + "\r\n" + sj(u"データ名：A.LZH\r\n1\r\n")
                             + QByteArray(2 << 20, ' ') + "\r\n" + sj(PromptDownload) + "\r\n" + sj(u"：1")
                             + QByteArray(1 << 20, ' ');
                     },
                     State::MarkedExplYes},
        BadInputCase{"megabyte_name", [] { return sj(u"データ名：") + QByteArray(2 << 20, 'A') + "\r\n1\r\n"; },
                     State::Marked},
        BadInputCase{"ends_after_header", [] { return sj(u"データ名：A.LZH"); }, State::ExplOther},
        BadInputCase{"ends_after_number", [] { return sj(u"データ名：A.LZH\r\n1\r\n"); }, State::ExplOther},
        BadInputCase{"ends_in_field_lines",
                     [] { return sj(u"データ名：A.LZH\r\n1\r\nライブラリ番号：１２\r\n  フォーラム名："); },
                     State::ExplOther},
        BadInputCase{"ends_in_text", [] { return sj(u"データ名：A.LZH\r\n1\r\n補足説明：\r\n本文の途中"); },
                     State::ExplOther},
        BadInputCase{"lf_only_line_ends",
                     [] { return sj(u"データ名：A.LZH\n1\n補足説明：\n") + sj(PromptOkNg) + sj(u"\n：1\n"); },
                     State::MarkedExplYes},
        BadInputCase{"number_line_garbage",
                     [] { return sj(u"データ名：A.LZH\r\n") + "\xff\xfe\x81\r\n" + sj(PromptOkNg) + "\r\n"; },
                     State::ExplOther},
        BadInputCase{"header_with_half_character", [] { return sj(u"データ名：A.LZH") + "\x81"; }, State::Marked}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExplanationReaderTest, NoHeaderLineLeavesEveryRecord)
{
    DataRecord& r = addRecord(table, 1, QStringLiteral("A.LZH"), State::Marked);
    // Set beforehand to show that a file without blocks does not clear a field either.
    r.ForumName = QByteArray("FORUM");
    LfdBuilder lfd;
    lfd.line(QStringLiteral("A.LZH"));
    lfd.line(PromptDownload);
    lfd.line(QStringLiteral("：1"));
    const ExplanationScanResult res = read(lfd);
    EXPECT_EQ(res.blocks, 0);
    EXPECT_EQ(r.State, State::Marked);
    EXPECT_EQ(r.ExplStart, -1);
    EXPECT_EQ(r.ExplEnd, -1);
    EXPECT_EQ(r.ForumName.toByteArray(), QByteArray("FORUM"));
}

// A block is handed over only if its whole range fits below the limit. The first one that does not
// ends the scan, even though more of the file follows.
TEST_F(ExplanationReaderTest, StopsBeforeOffsetsOutgrowTheLimit)
{
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"));
    addRecord(table, 3, QStringLiteral("C.LZH"));
    LfdBuilder lfd;
    const LfdRange a = lfd.capture(QStringLiteral("A.LZH"), QStringLiteral("1"));
    lfd.line(QStringLiteral("：1"));
    const LfdRange b = lfd.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
    lfd.line(QStringLiteral("：1"));
    lfd.capture(QStringLiteral("C.LZH"), QStringLiteral("3"));
    lfd.line(QStringLiteral("：1"));
    // B starts below the limit but would end beyond it.
    const ExplanationScanResult res = read(lfd, b.end - 1);
    EXPECT_TRUE(res.offsetLimitReached);
    EXPECT_EQ(res.blocks, 1);
    EXPECT_EQ(table.at(1)->ExplEnd, a.end);
    // The refused block leaves nothing behind, neither its start offset nor a new state.
    EXPECT_EQ(table.at(2)->ExplStart, -1);
    EXPECT_EQ(table.at(2)->State, State::Listed);
    EXPECT_EQ(table.at(3)->State, State::Listed);
}

TEST_F(ExplanationReaderTest, ProgressIsStartOverTotal)
{
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"));
    LfdBuilder lfd;
    // Forty characters and a line end push the first block to offset 42, so its progress does not
    // start from zero.
    lfd.line(QString(40, u'x'));
    const LfdRange a = lfd.capture(QStringLiteral("A.LZH"), QStringLiteral("1"));
    // This block has no record and must give no progress report. The prompts here also have no
    // answer line, so each header comes directly after a prompt and must still open a block.
    lfd.capture(QStringLiteral("GONE.LZH"), QStringLiteral("1"));
    const LfdRange b = lfd.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
    writeFile(file(), lfd.bytes());
    TextReader in(file());
    ExplanationScanOptions options;
    options.total = in.size();
    std::vector<int> percents;
    std::vector<int> slotsSeen;
    scanExplanations(
        in, ExplanationNameIndex(table), options, [&](int p) { percents.push_back(p); },
        [&](const ExplanationBlock& blk) { slotsSeen.push_back(blk.slot); });
    const qint64 total = lfd.bytes().size();
    // The percentage is the block's start offset times 100 divided by the file size, rounded down,
    // with one report for each matched block.
    EXPECT_EQ(percents, (std::vector<int>{int(a.start * 100 / total), int(b.start * 100 / total)}));
    EXPECT_EQ(slotsSeen, (std::vector<int>{1, 2}));
}

// The flag is raised from inside the first block's callback. That block has been delivered by
// then, and the scan must notice the flag before it hands over the second.
TEST_F(ExplanationReaderTest, StopFlagEndsBeforeTheNextBlock)
{
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"));
    LfdBuilder lfd;
    lfd.capture(QStringLiteral("A.LZH"), QStringLiteral("1"));
    lfd.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
    writeFile(file(), lfd.bytes());
    TextReader in(file());
    std::atomic<bool> stop{false};
    ExplanationScanOptions options;
    // The options hold only a pointer, so the flag has to outlive the scan.
    options.stop = &stop;
    std::vector<int> slotsSeen;
    const ExplanationScanResult res =
        scanExplanations(in, ExplanationNameIndex(table), options, {}, [&](const ExplanationBlock& blk) {
            slotsSeen.push_back(blk.slot);
            stop = true;
        });
    EXPECT_TRUE(res.stopped);
    EXPECT_EQ(slotsSeen, std::vector<int>{1});
}

} // namespace
