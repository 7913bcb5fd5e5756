// Rewriting an explanation file down to the one block the reader linked to each record.
#include "core/ExplanationOrganizer.h"

#include "ExplanationTestData.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationReader.h"
#include "platform/Errors.h"
#include "support/TempFolderTest.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

class ExplanationOrganizerTest : public TempFolderTest {
protected:
    QString lfd() const { return path(QStringLiteral("LIB01.lfd")); }

    // Reads the file into the table, as the reader does when the listing opens.
    void read(DataTable& table) const { readExplanations(lfd(), table); }

    void organize(DataTable& table) const { applyOrganizedRanges(table, organizeExplanationFile(lfd(), table)); }

    // The text the viewer shows for the record in `slot`.
    QString shown(const DataTable& table, int slot) const
    {
        const DataRecord& r = *table.at(slot);
        return cp932::toUnicode(readExplanationRange(lfd(), r.ExplStart, r.ExplEnd).bytes);
    }
};

// One block with its answer line, as the organized file holds it.
QByteArray organizedBlock(const QString& name, int slot, const QString& text,
                          const QString& answer = QStringLiteral("：1"))
{
    LfdBuilder b;
    b.block(name, QString::number(slot), {QStringLiteral("    データ番号：%1").arg(slot), text, PromptDownload});
    b.line(answer);
    b.line({});
    return b.bytes();
}

TEST_F(ExplanationOrganizerTest, AListingWithoutExplanationsLeavesAnEmptyFile)
{
    LfdBuilder b;
    b.capture(QStringLiteral("OTHER.LZH"), QStringLiteral("9"));
    b.line(QStringLiteral("：1"));
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());
    DataTable table;
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"));
    read(table);
    organize(table);
    EXPECT_EQ(readFile(lfd()), QByteArray());
    EXPECT_EQ(table.at(1)->ExplStart, -1);
    EXPECT_EQ(table.at(2)->ExplEnd, -1);
}

TEST_F(ExplanationOrganizerTest, KeepsOnlyTheLinkedCaptureOfEachItemInDescendingSlotOrder)
{
    LfdBuilder b;
    b.line(QStringLiteral("Tidewire の記録 開始"));
    for (const QString& text : {QStringLiteral("一回目"), QStringLiteral("二回目")}) {
        b.block(QStringLiteral("TWO.LZH"), QStringLiteral("2"),
                {QStringLiteral("    データ番号：2"), text, PromptDownload});
        b.line(QStringLiteral("：2"));
        b.line(QStringLiteral("ほかの取り込み行"));
    }
    b.block(QStringLiteral("ONE.LZH"), QStringLiteral("1"),
            {QStringLiteral("    データ番号：1"), QStringLiteral("一の説明"), PromptDownload});
    b.line(QStringLiteral("：1"));
    // An item the listing does not hold.
    b.block(QStringLiteral("GONE.LZH"), QStringLiteral("7"),
            {QStringLiteral("    データ番号：7"), QStringLiteral("消える"), PromptDownload});
    b.line(QStringLiteral("：1"));
    b.block(QStringLiteral("TWO.LZH"), QStringLiteral("2"),
            {QStringLiteral("    データ番号：2"), QStringLiteral("三回目"), PromptDownload});
    b.line(QStringLiteral("：1"));
    b.line(QStringLiteral("E"));
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());

    DataTable table;
    addRecord(table, 1, QStringLiteral("ONE.LZH"));
    addRecord(table, 2, QStringLiteral("TWO.LZH"));
    addRecord(table, 3, QStringLiteral("NONE.LZH"));
    read(table);
    organize(table);

    const QByteArray expected = organizedBlock(QStringLiteral("TWO.LZH"), 2, QStringLiteral("三回目"))
        + organizedBlock(QStringLiteral("ONE.LZH"), 1, QStringLiteral("一の説明"));
    EXPECT_EQ(readFile(lfd()), expected);
    // Each range covers the block through its prompt, as the reader would set it.
    EXPECT_EQ(shown(table, 2),
              cp932::toUnicode(organizedBlock(QStringLiteral("TWO.LZH"), 2, QStringLiteral("三回目")))
                  .chopped(QStringLiteral("：1\r\n\r\n").size()));
    EXPECT_EQ(table.at(3)->ExplStart, -1);

    // Opening the listing again finds the same ranges.
    DataTable reopened;
    addRecord(reopened, 1, QStringLiteral("ONE.LZH"));
    addRecord(reopened, 2, QStringLiteral("TWO.LZH"));
    read(reopened);
    for (const int slot : {1, 2}) {
        EXPECT_EQ(reopened.at(slot)->ExplStart, table.at(slot)->ExplStart) << slot;
        EXPECT_EQ(reopened.at(slot)->ExplEnd, table.at(slot)->ExplEnd) << slot;
    }
}

TEST_F(ExplanationOrganizerTest, AFileFindListingIsAlsoWrittenInDescendingSlotOrder)
{
    LfdBuilder b;
    for (const int slot : {1, 2, 3}) {
        b.capture(QStringLiteral("F%1.LZH").arg(slot), QString::number(slot));
        b.line(QStringLiteral("：2"));
    }
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());
    DataTable table;
    for (const int slot : {1, 2, 3})
        addRecord(table, slot, QStringLiteral("F%1.LZH").arg(slot));
    read(table);
    organize(table);
    const QByteArray after = readFile(lfd());
    const qsizetype three = after.indexOf(sj(QStringLiteral("データ名：F3.LZH")));
    const qsizetype two = after.indexOf(sj(QStringLiteral("データ名：F2.LZH")));
    const qsizetype one = after.indexOf(sj(QStringLiteral("データ名：F1.LZH")));
    EXPECT_EQ(three, 0);
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);
    EXPECT_EQ(table.at(3)->ExplStart, 0);
    EXPECT_EQ(table.at(1)->ExplStart, one);
}

TEST_F(ExplanationOrganizerTest, ASecondRunGivesTheSameFileAndTheSameExplanations)
{
    // Blocks of every ending: an answer, a prompt at the end of its capture without an
    // answer, no prompt before the next header, a last line without a line end.
    LfdBuilder b({"\r\n", "\n"});
    b.capture(QStringLiteral("A.LZH"), QStringLiteral("1"));
    b.line(QStringLiteral("：1"));
    b.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
    b.line(QStringLiteral("ここは答えではない"));
    b.block(QStringLiteral("C.LZH"), QStringLiteral("3"), {QStringLiteral("途中で切れた取り込み")});
    b.block(QStringLiteral("D.LZH"), QStringLiteral("4"),
            {QStringLiteral("    データ番号：4"), QStringLiteral("最後")});
    b.bytes().chop(b.bytes().endsWith("\r\n") ? 2 : 1);
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());

    DataTable table;
    for (const int slot : {1, 2, 3, 4})
        addRecord(table, slot, QStringLiteral("%1.LZH").arg(QChar(u'A' + slot - 1)));
    read(table);
    organize(table);
    const QByteArray first = readFile(lfd());
    QStringList shownFirst;
    for (const int slot : {1, 2, 3, 4})
        shownFirst << shown(table, slot);

    organize(table);
    EXPECT_EQ(readFile(lfd()), first);
    for (const int slot : {1, 2, 3, 4})
        EXPECT_EQ(shown(table, slot), shownFirst[slot - 1]) << slot;

    // The block that ran into the next header does not take that header along.
    EXPECT_EQ(shownFirst[2], QStringLiteral("データ名：C.LZH\r\n3\r\n途中で切れた取り込み\r\n"));
    // Only an answer that follows the prompt is part of a block.
    EXPECT_FALSE(cp932::toUnicode(first).contains(QStringLiteral("ここは答えではない")));
    EXPECT_TRUE(first.endsWith(sj(QStringLiteral("：1\r\n\r\n"))));
    EXPECT_TRUE(first.startsWith(sj(QStringLiteral("データ名：D.LZH\r\n4\r\n    データ番号：4\r\n最後\r\n\r\n"))));
}

TEST_F(ExplanationOrganizerTest, AFailedWriteLeavesTheOldFileWholeAndTheRangesAsTheyWere)
{
    // A file-size limit makes the system refuse the new file partway, as a full disk does.
    LfdBuilder b;
    QStringList text;
    for (int i = 0; i < 2000; ++i)
        text << QStringLiteral("長い説明の %1 行目").arg(i);
    text << PromptDownload;
    b.block(QStringLiteral("BIG.LZH"), QStringLiteral("1"), text);
    b.line(QStringLiteral("：1"));
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());
    ASSERT_GT(b.bytes().size(), 32 * 1024);
    DataTable table;
    addRecord(table, 1, QStringLiteral("BIG.LZH"));
    read(table);
    const qint32 start = table.at(1)->ExplStart;
    const qint32 end = table.at(1)->ExplEnd;

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 32 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
        organize(table);
    } catch (const FileError& e) {
        message = e.text();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(lfd()))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("ファイルが大きすぎます"))) << message.toStdString();
    EXPECT_EQ(readFile(lfd()), b.bytes());
    EXPECT_EQ(table.at(1)->ExplStart, start);
    EXPECT_EQ(table.at(1)->ExplEnd, end);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("LIB01.lfd")});
}

TEST_F(ExplanationOrganizerTest, RangesThatNoLongerFitTheFileStopTheRunBeforeAnythingIsLost)
{
    LfdBuilder b;
    b.capture(QStringLiteral("A.LZH"), QStringLiteral("1"));
    b.line(QStringLiteral("：1"));
    writeFile(QStringLiteral("LIB01.lfd"), b.bytes());
    DataTable table;
    addRecord(table, 1, QStringLiteral("A.LZH"));
    read(table);
    // Rewritten by someone else since it was read: the range no longer starts at a header.
    const QByteArray replaced = sj(QStringLiteral("別の内容\r\n")) + b.bytes();
    writeFile(QStringLiteral("LIB01.lfd"), replaced);
    EXPECT_THROW(organizeExplanationFile(lfd(), table), FileError);
    EXPECT_EQ(readFile(lfd()), replaced);
}

} // namespace
