/*
 * Drives ReserveSelected and ClearSelected over three records, through a ReservationMaker whose
 * settings point at two temporary folders. Answers are queued in the prompt and the file-name
 * question before a command runs. Afterwards the tests compare the boxes and beeps, the marks
 * handed to the row callback and the reservation held by each record. A reservation is a list of
 * script lines, so whole entries can be compared line by line.
 */
#include "pad/ReservationCommands.h"

#include "PadTestSupport.h"

#include "pad/RecordingFileNameQuestion.h"
#include "pad/ReservationMaker.h"
#include "platform/RecordingPrompt.h"

#include <gtest/gtest.h>
#include <map>

namespace qm {
namespace {

using test::padRecord;
using test::sj;

// Three items of a listing, reserved into a script in a scratch upload folder.
class ReservationCommands : public testing::Test {
protected:
    // Runs after maker_ has been built, so the tests count on the maker looking up the folders
    // when it reserves, not at construction.
    ReservationCommands()
    {
        // The slash belongs to the value: the script path is this text directly followed by the
        // script's name.
        env_.set(QStringLiteral("UploadFolder"), upload_.path() + QStringLiteral("/"));
        env_.set(QStringLiteral("DownloadFolder"), downloads_.path() + QStringLiteral("/"));
        maker_.setForumTitle(sj("ツール検索"));
        // Number, size, forum and library differ in each record, so a line taken from the wrong
        // record shows up in the entry.
        records_.push_back(padRecord(101, 2048, "ONE.LZH first", "FONE", 1));
        records_.push_back(padRecord(102, 4096, "TWO.LZH second", "FTWO", 2));
        records_.push_back(padRecord(103, 8192, "THREE.LZH third", "FTHREE", 3));
    }

    // The items in list order, "番号" 11, 12, 13.
    QList<SelectedItem> items(std::initializer_list<int> indexes)
    {
        // The items point into records_, which gets no more elements after the constructor; adding
        // one later could move the records and leave the pointers dangling.
        QList<SelectedItem> list;
        // Index 1 gives row 1 and list number 12, while its record has Number 102, so an entry
        // shows which of the two numbers it was built from.
        for (const int i : indexes)
            list.append({i, &records_[static_cast<size_t>(i)], 11 + i});
        return list;
    }
    void reserve(ReservationKind kind, const QList<SelectedItem>& selected, ReservationPlace place = {})
    {
        ReserveSelected(kind, selected, place, maker_, prompt_, [this](int row, int mark) { marks_[row] = mark; });
    }
    // Dereferences without a check, so a test calls it after a reservation is known to exist.
    Reservation& entry(int i) { return *records_[static_cast<size_t>(i)].reservation; }
    QStringList warnings() const
    {
        // Leaves out the batch question, which is not a Warning box, but keeps the question about
        // deleting an existing file, which is one.
        QStringList texts;
        for (const auto& box : prompt_.boxes())
            if (box.box == BoxKind::Warning)
                texts << box.text;
        return texts;
    }

    QTemporaryDir upload_, downloads_;
    test::TidewireEnv env_;
    RecordingPrompt prompt_;
    RecordingFileNameQuestion fileNames_;
    QByteArray scriptName_ = "QMAP.PAD";
    // Declared after the settings, prompt and file-name question because members are built in this
    // order. The lambda reads scriptName_ at each call, so a test can still clear the name later.
    ReservationMaker maker_{[this] { return scriptName_; }, env_.settings, prompt_, fileNames_};
    std::vector<DataRecord> records_;
    // The last mark reported for each row; a row the command did not report has no key.
    std::map<int, int> marks_;
};

TEST_F(ReservationCommands, NothingSelectedOnlyBeeps)
{
    reserve(ReservationKind::Download, {});
    EXPECT_EQ(prompt_.beeps(), std::vector<BeepKind>{BeepKind::Default});
    EXPECT_TRUE(prompt_.boxes().empty());
}

TEST_F(ReservationCommands, OneItemIsReservedWithoutAskingABatchAfterOneConfirmation)
{
    reserve(ReservationKind::Download, items({0}));
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_EQ(marks_[0], DownloadMark);

    // The next box takes this answer, so it has to be queued before the command runs.
    prompt_.queueAnswer(BoxAnswer::Cancel);
    reserve(ReservationKind::Explanation, items({1, 2}));
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("これら 2 個のファイルの説明文取得を予約しますか"));
    EXPECT_EQ(prompt_.boxes()[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(prompt_.beeps().back(), BeepKind::Question);
    EXPECT_FALSE(records_[1].reservation || records_[2].reservation);

    prompt_.queueAnswer(BoxAnswer::Ok);
    // A forum download shares the question and the mark of a plain download; the difference is in
    // the entry's lines.
    reserve(ReservationKind::ForumDownload, items({1, 2}));
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("これら 2 個のファイルをダウンロード予約しますか"));
    EXPECT_EQ(marks_[1], DownloadMark);
    EXPECT_EQ(marks_[2], DownloadMark);
}

TEST_F(ReservationCommands, ACancelInTheMiddleOfABatchWarnsForThatItemAndGoesOn)
{
    // The blank at the end is part of the name: "TWO.LZH second" gives the file name "TWO.LZH ",
    // and the collision needs a file of exactly that name.
    test::writeBytes(downloads_.path() + QStringLiteral("/TWO.LZH "), "taken");
    prompt_.queueAnswer(BoxAnswer::Ok);     // the batch
    prompt_.queueAnswer(BoxAnswer::Cancel); // "TWO.LZH  が存在します"
    reserve(ReservationKind::Download, items({0, 1, 2}));
    EXPECT_TRUE(records_[0].reservation);
    EXPECT_FALSE(records_[1].reservation);
    EXPECT_TRUE(records_[2].reservation);
    // Two boxes for one item: the question that was cancelled, then the report that this item was
    // not reserved. The double blank in the first is the name's own plus the one in the message.
    EXPECT_EQ(warnings(),
              (QStringList{QStringLiteral("TWO.LZH  が存在します。削除しますか？"),
                           QStringLiteral("「TWO.LZH second」のダウンロード予約できませんでした")}));
    // count() rather than [], which would itself insert a mark for the row.
    EXPECT_EQ(marks_.count(1), 0u);
    EXPECT_EQ(test::fileBytes(downloads_.path() + QStringLiteral("/TWO.LZH ")), QByteArray("taken"));
}

TEST_F(ReservationCommands, NoThenAnEmptyNameReachesTheInvalidNameQuestion)
{
    test::writeBytes(downloads_.path() + QStringLiteral("/ONE.LZH "), "taken");
    // No keeps the existing file and leads to the question for another name; an empty reply there
    // asks again with the invalid-name warning.
    prompt_.queueAnswer(BoxAnswer::No);
    fileNames_.queueAnswer(QString()); // OK with the field empty
    fileNames_.queueAnswer(QStringLiteral("ONE2.LZH"));
    reserve(ReservationKind::Download, items({0}));
    ASSERT_EQ(fileNames_.questions().size(), 2u);
    EXPECT_EQ(fileNames_.questions()[0].warning, QStringLiteral("ONE.LZH の代わりのファイル名"));
    EXPECT_EQ(fileNames_.questions()[1].warning, QStringLiteral("ファイル名が無効です"));
    ASSERT_TRUE(records_[0].reservation);
    EXPECT_EQ(entry(0)[5], QByteArray("ONE2.LZH"));
}

TEST_F(ReservationCommands, AnExplanationReplacedByADownloadChangesItsMark)
{
    reserve(ReservationKind::Explanation, items({0}));
    EXPECT_EQ(marks_[0], ExplanationMark);
    EXPECT_EQ(entry(0).last(), QByteArray("*EXPL 101"));
    reserve(ReservationKind::Download, items({0}));
    EXPECT_EQ(marks_[0], DownloadMark);
    // The new entry takes the place of the *EXPL lines instead of joining them. 2048 bytes become
    // 2K, and 101 is the record's own number.
    EXPECT_EQ(entry(0),
              Reservation({"/===    2K ONE.LZH first                            ===", "*GO FONE", "*LIB 1",
                           "*DOWN PROT:BPL", "101", "ONE.LZH ", ""}));
}

TEST_F(ReservationCommands, FileFindFormInTheListingForumFormOnTheResultTab)
{
    // In the file-find listing the download names the item by its list number, 12, since there is
    // no *GO or *LIB to give the library's number 102 a meaning.
    reserve(ReservationKind::Download, items({1}), {.fileFindContext = true, .resultTabShown = false});
    EXPECT_EQ(entry(1),
              Reservation({"/===    4K TWO.LZH second                           ===", "*FILEFIND " + sj("ツール検索"),
                           "*DOWN PROT:BPL", "12", "TWO.LZH ", ""}));
    reserve(ReservationKind::Explanation, items({1}), {.fileFindContext = true, .resultTabShown = false});
    EXPECT_EQ(entry(1)[1], "*FILEFIND " + sj("ツール検索"));
    // Unlike the download, the explanation keeps the record's number, 102, under *FILEFIND.
    EXPECT_EQ(entry(1)[2], QByteArray("*EXPL 102"));

    // With the result tab shown, the same item goes back to its forum, library and number 102.
    reserve(ReservationKind::Download, items({1}), {.fileFindContext = true, .resultTabShown = true});
    EXPECT_EQ(entry(1),
              Reservation({"/===    4K TWO.LZH second                           ===", "*GO FTWO", "*LIB 2",
                           "*DOWN PROT:BPL", "102", "TWO.LZH ", ""}));
    // The forum download goes by the forum also in the file-find listing.
    reserve(ReservationKind::ForumDownload, items({2}), {.fileFindContext = true, .resultTabShown = false});
    EXPECT_EQ(entry(2)[1], QByteArray("*GO FTHREE"));
}

TEST_F(ReservationCommands, WithoutAScriptEveryReservationFailsAndTheOldOneStays)
{
    reserve(ReservationKind::Explanation, items({0}));
    // A copy, because the entry itself is what a wrongly replaced reservation would change.
    const Reservation before = entry(0);
    // ScriptFilePath still gives a non-empty path from a folder alone or a name alone, so both are
    // taken away.
    env_.registry.deleteValue(QStringLiteral("Env"), QStringLiteral("UploadFolder"));
    scriptName_.clear();
    prompt_.queueAnswer(BoxAnswer::Ok);
    reserve(ReservationKind::Download, items({0, 1}));
    EXPECT_EQ(entry(0), before);
    EXPECT_FALSE(records_[1].reservation);
    // One warning for each item: the first failure does not end the batch.
    EXPECT_EQ(warnings().size(), 2);
}

TEST_F(ReservationCommands, ClearingAsksOnlyForSeveralItems)
{
    // Reserved one at a time so that no batch question is recorded before the check for no boxes
    // below.
    reserve(ReservationKind::Explanation, items({0}));
    reserve(ReservationKind::Explanation, items({1}));
    ClearSelected(items({0}), prompt_, [this](int row, int mark) { marks_[row] = mark; });
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_FALSE(records_[0].reservation);
    EXPECT_EQ(marks_[0], NoMark);

    prompt_.queueAnswer(BoxAnswer::No);
    // The question counts the selected items, not the reserved ones: record 2 has no reservation,
    // yet the text says 2.
    ClearSelected(items({1, 2}), prompt_, [this](int row, int mark) { marks_[row] = mark; });
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("これら、2個のファイルのPAD予約を解除しますか"));
    EXPECT_TRUE(records_[1].reservation);
    prompt_.queueAnswer(BoxAnswer::Yes);
    ClearSelected(items({1, 2}), prompt_, [this](int row, int mark) { marks_[row] = mark; });
    EXPECT_FALSE(records_[1].reservation);
    EXPECT_EQ(marks_[2], NoMark);

    // Clearing an empty selection adds no prompt event, whereas reserving one beeps.
    const size_t before = prompt_.events().size();
    ClearSelected({}, prompt_, [this](int row, int mark) { marks_[row] = mark; });
    EXPECT_EQ(prompt_.events().size(), before);
}

} // namespace
} // namespace qm
