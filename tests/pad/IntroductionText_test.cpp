// The introduction lines of library items and their clipboard content.
#include "pad/IntroductionText.h"

#include "comms/ListingContext.h"
#include "core/DataRecord.h"
#include "platform/Cp932.h"
#include "support/Cp932Text.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::sj;

// The name is converted to CP932, the encoding of the finished lines, while the other text fields
// are taken as bytes. Forum and library have defaults because few tests depend on them.
DataRecord record(qint32 number, QByteArrayView uploader, QByteArrayView date, qint32 size, QByteArrayView kind,
                  const QString& name, QByteArrayView forum = "FSAMPLE", quint16 library = 3)
{
    DataRecord r;
    r.Number = number;
    r.UploaderID = uploader;
    r.Date = date;
    r.Size = size;
    r.Kind = kind;
    r.Name = sj(name);
    r.ForumName = forum;
    r.LibraryNo = library;
    r.RefCount = 77; // not part of the text
    return r;
}

TEST(IntroductionText, TheExampleRecordByteForByte)
{
    const DataRecord r = record(152, "ABC01234", "97/05/12", 123456, "B", QStringLiteral("LHA255.EXE LHA Ver2.55"));
    // The columns are number (4, right-aligned), two blanks, uploader (8), date (8), size (7),
    // kind (1) and name, with single blanks between the later ones. So 152 gets one leading blank,
    // and 123456 gets one besides the separator.
    EXPECT_EQ(introductionLines(r),
              QByteArray("nifty:FSAMPLE/LIB/3/152\r\n"
                         " 152  ABC01234 97/05/12  123456 B LHA255.EXE LHA Ver2.55\r\n"));
}

TEST(IntroductionText, ColumnsWidenCutAndAlignAsTheListingDoes)
{
    struct Case {
        const char* what;
        DataRecord r;
        QByteArray listingLine;
    };
    // Widths are minimums: 12345678 outgrows its seven places and pushes the rest to the right
    // instead of losing a digit. Short values are padded on the left, so "AB1" gets five blanks to
    // fill eight places.
    const Case cases[] = {
        {"five-digit number and eight-digit size widen their columns",
         record(12345, "ABC01234", "97/05/12", 12345678, "B", QStringLiteral("BIG.LZH")),
         "12345  ABC01234 97/05/12 12345678 B BIG.LZH"},
        {"a short uploader ID is right-aligned, a short date too",
         record(7, "AB1", "97/5/1", 5, "T", QStringLiteral("S.TXT")), "   7       AB1   97/5/1       5 T S.TXT"},
        {"an empty kind is a blank, the name keeps its bytes and blanks",
         record(3, "ABC01234", "97/05/12", 0, "", QStringLiteral("名前  二つの空白 ")),
         "   3  ABC01234 97/05/12       0   " + sj(QStringLiteral("名前  二つの空白 "))},
    };
    for (const Case& c : cases) {
        const QByteArray text = introductionLines(c.r);
        const qsizetype firstEnd = text.indexOf("\r\n");
        // Skips the address line and its two end bytes, leaving the listing line alone to compare.
        EXPECT_EQ(text.mid(firstEnd + 2), c.listingLine + "\r\n") << c.what;
    }
}

TEST(IntroductionText, AFileFindRecordNotYetExplainedNamesNoForum)
{
    // An empty forum and library 0 still give a complete address line; the forum part is simply
    // empty.
    const DataRecord r = record(9, "ABC01234", "97/05/12", 1, "B", QStringLiteral("X.LZH"), "", 0);
    EXPECT_TRUE(introductionLines(r).startsWith("nifty:/LIB/0/9\r\n"));
}

TEST(IntroductionText, RecordsFollowEachOtherTwoLinesEach)
{
    const DataRecord a = record(1, "ABC01234", "97/05/12", 1, "B", QStringLiteral("A.LZH"));
    const DataRecord b = record(2, "ABC01234", "97/05/12", 2, "B", QStringLiteral("B.LZH"), "FOTHER", 12);
    const DataRecord* one[] = {&a};
    const QByteArray single = introductionText(one);
    EXPECT_EQ(single.count("\r\n"), 2);
    EXPECT_TRUE(single.endsWith("\r\n"));
    EXPECT_EQ(single.count('\n'), 2); // no bare line ends

    // The higher number comes first on purpose: the text follows the order of the pointers,
    // without sorting, and puts nothing between records.
    const DataRecord* two[] = {&b, &a};
    EXPECT_EQ(introductionText(two), introductionLines(b) + introductionLines(a));
}

TEST(IntroductionText, TheListingsForumNameDecidesBeforeTheSelection)
{
    using Outcome = IntroductionCopy::Outcome;
    // A file-find record carries a forum of its own; the check is the listing's all the same.
    const DataRecord a = record(1, "ABC01234", "97/05/12", 1, "B", QStringLiteral("A.LZH"), "FOTHER", 12);
    const DataRecord b = record(2, "ABC01234", "97/05/12", 2, "B", QStringLiteral("B.LZH"));
    // The spans in the cases only view this array, and the array only points to the records, so
    // all of them must outlive the loop.
    const DataRecord* both[] = {&b, &a};
    struct Case {
        const char* what;
        QByteArray forum;
        std::span<const DataRecord* const> selected;
        Outcome outcome;
        QByteArray text;
    };
    // The second case fails on both counts and still gives UnknownForum, which fixes the order of
    // the checks. In the last, "FELSE" permits the copy although the record says FSAMPLE: the
    // listing's forum name only has to be present, and the address keeps the record's own.
    const Case cases[] = {
        {"no forum name, rows selected", "", both, Outcome::UnknownForum, {}},
        {"no forum name, nothing selected", "", {}, Outcome::UnknownForum, {}},
        {"a forum name, nothing selected", "FSAMPLE", {}, Outcome::NothingSelected, {}},
        {"a forum name, rows in list order", "FSAMPLE", both, Outcome::Copy,
         introductionLines(b) + introductionLines(a)},
        {"a forum other than the records' own", "FELSE", std::span(both).first(1), Outcome::Copy, introductionLines(b)},
    };
    for (const Case& c : cases) {
        ListingContext context;
        context.CurrentForumName = c.forum;
        const IntroductionCopy copy = introductionCopy(context, c.selected);
        EXPECT_EQ(copy.outcome, c.outcome) << c.what;
        // The refused cases expect empty text, so a caller cannot pick up lines by mistake.
        EXPECT_EQ(copy.text, c.text) << c.what;
    }
}

TEST(IntroductionText, TheClipboardHoldsUnicodeTextAndTheCp932Bytes)
{
    // The Japanese name takes two bytes a character in CP932, so a missing or doubled conversion
    // would show in one of the two formats.
    const QByteArray cp932 =
        sj(QStringLiteral("nifty:FSAMPLE/LIB/3/1\r\n   1  ABC01234 97/05/12       1 B 圧縮ツール\r\n"));
    const auto data = introductionMimeData(cp932);
    EXPECT_EQ(data->text(),
              QStringLiteral("nifty:FSAMPLE/LIB/3/1\r\n   1  ABC01234 97/05/12       1 B 圧縮ツール\r\n"));
    // This format is compared as raw bytes: it has to hold the input unchanged, while text() gives
    // the decoded form.
    EXPECT_EQ(data->data(ShiftJisTextType), cp932);
}

} // namespace
} // namespace qm
