/*
 * Settles a proposed download name against a real folder: whether the bytes can serve as a file
 * name there, and what follows when they cannot or when the name is taken. Tests queue answers in
 * a recording message box and a recording name question, call the resolver, then look at the
 * recorded boxes and questions, the name and the disk. The name goes in by reference, and a
 * replacement comes back in it together with AskAgain, so the new name has not been accepted yet.
 * Accept leaves the name free on disk, while Cancel ends the matter without a usable name.
 */
#include "pad/DownloadNameCheck.h"

#include "PadTestSupport.h"

#include "pad/DownloadFileName.h"
#include "pad/RecordingFileNameQuestion.h"
#include "platform/RecordingPrompt.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::sj;

// Tells the invalid-name question from the one for a taken name, whose warning begins with that
// name instead.
const QString InvalidName = QStringLiteral("ファイル名が無効です");

class DownloadNameCheck : public testing::Test {
protected:
    // Ends in a slash because file names, and the "missing/" of the last test, are appended to it
    // directly.
    QString folder() const { return downloads_.path() + QStringLiteral("/"); }
    QString inFolder(const QString& name) const { return folder() + name; }

    NameAnswer resolve(QByteArray& name) { return ResolveDownloadName(name, folder(), prompt_, question_); }

    QTemporaryDir downloads_;
    // Holds link targets beyond the download folder, where a deletion that followed a link would
    // show.
    QTemporaryDir outside_;
    RecordingPrompt prompt_;
    RecordingFileNameQuestion question_;
};

TEST_F(DownloadNameCheck, DerivedNamesThatAreNoPlainFileName)
{
    struct Case {
        const char* dataName;
        bool plain;
    };
    // The check sees the derived name, not the data name: "..:" loses its colon in
    // DataNameToFileName and is then refused as "..".
    const Case cases[] = {
        {"LHA255.EXE LHA Ver2.55", true},
        {"", false},
        {"/tool", false}, // cut to nothing
        {":", false},     // every ":" goes
        {".", false},
        {"..", false},
        {"..:", false},
        {"A\\B.LZH", false},  // a separator of Tidewire's own system
        {"..LZH", true},      // dots are fine inside a name
        {"ソフト.LZH", true}, // "ソ" ends in the byte of "\", as a trail byte
        {"表計算.LZH", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(DataNameToFileName(sj(c.dataName))), c.plain) << c.dataName;
    EXPECT_FALSE(IsPlainFileName(QByteArray("A.LZH\x82"))); // a lead byte without its trail
}

TEST_F(DownloadNameCheck, AFreeNameIsTriedAndAcceptedWithoutLeavingAFile)
{
    // The trailing blank belongs to the name, as in the "LHA255.EXE " that DataNameToFileName
    // derives, so the disk is searched with the blank too.
    QByteArray name = sj("新しい.LZH ");
    EXPECT_EQ(resolve(name), NameAnswer::Accept);
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("新しい.LZH "))));
    EXPECT_TRUE(prompt_.events().empty());
    EXPECT_TRUE(question_.questions().empty());
}

TEST_F(DownloadNameCheck, AnExistingFileIsDeletedOnYes)
{
    test::writeBytes(inFolder(QStringLiteral("OLD.LZH")), "old");
    prompt_.queueAnswer(BoxAnswer::Yes);
    QByteArray name = "OLD.LZH";
    EXPECT_EQ(resolve(name), NameAnswer::Accept);
    // The old file is already gone when Accept comes back, so the caller finds the name free.
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("OLD.LZH"))));
    // Must be an ASSERT: with no box recorded, boxes()[0] below would read past the end.
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("OLD.LZH が存在します。削除しますか？"));
    EXPECT_EQ(prompt_.boxes()[0].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(prompt_.boxes()[0].box, BoxKind::Warning);
}

TEST_F(DownloadNameCheck, EnterOnTheDeleteQuestionKeepsTheFileAndAsksForAnotherName)
{
    // No answer scripted: the box takes the button Enter presses.
    test::writeBytes(inFolder(QStringLiteral("OLD.LZH")), "old");
    // Enter counts as No here, so the name question follows and needs an answer of its own.
    question_.queueAnswer(QStringLiteral("NEW.LZH"));
    QByteArray name = "OLD.LZH";
    EXPECT_EQ(resolve(name), NameAnswer::AskAgain);
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].defaultButton, BoxAnswer::No);
    EXPECT_EQ(test::fileBytes(inFolder(QStringLiteral("OLD.LZH"))), QByteArray("old"));
    EXPECT_EQ(name, QByteArray("NEW.LZH"));
}

TEST_F(DownloadNameCheck, NoAsksForAnotherNameAndCancelEndsIt)
{
    test::writeBytes(inFolder(QStringLiteral("OLD.LZH")), "old");
    prompt_.queueAnswer(BoxAnswer::No);
    question_.queueAnswer(QStringLiteral("NEW.LZH"));
    QByteArray name = "OLD.LZH";
    EXPECT_EQ(resolve(name), NameAnswer::AskAgain);
    EXPECT_EQ(name, QByteArray("NEW.LZH"));
    ASSERT_EQ(question_.questions().size(), 1u);
    EXPECT_EQ(question_.questions()[0].warning, QStringLiteral("OLD.LZHの代わりのファイル名"));
    // Starts empty, unlike the invalid-name question, which offers the rejected name for editing.
    EXPECT_EQ(question_.questions()[0].initial, QString());
    EXPECT_EQ(test::fileBytes(inFolder(QStringLiteral("OLD.LZH"))), QByteArray("old"));

    prompt_.queueAnswer(BoxAnswer::Cancel);
    // The first call left "NEW.LZH" in the variable, so the taken name has to be put back.
    name = "OLD.LZH";
    EXPECT_EQ(resolve(name), NameAnswer::Cancel);
    EXPECT_EQ(test::fileBytes(inFolder(QStringLiteral("OLD.LZH"))), QByteArray("old"));
}

TEST_F(DownloadNameCheck, NamesThatCannotBeAFileThereGoToTheInvalidNameQuestion)
{
    // Joined to the folder, the first three would mean the folder itself or its parent. The length
    // 3 keeps the embedded null byte; without it the array would end after "A", which is a usable
    // name.
    const QByteArray names[] = {"", ".", "..", "A\\B", QByteArray("A\0B", 3)};
    for (const QByteArray& unsafe : names) {
        // An empty optional stands for a question closed without a name, which ends in Cancel
        // rather than AskAgain.
        question_.queueAnswer(std::nullopt);
        QByteArray name = unsafe;
        EXPECT_EQ(resolve(name), NameAnswer::Cancel) << unsafe.toStdString();
        ASSERT_FALSE(question_.questions().empty());
        // Questions pile up over the loop, so back() is the one from this round.
        EXPECT_EQ(question_.questions().back().warning, InvalidName);
    }
    // Nothing was asked about existing files, and nothing of the folders was touched.
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_TRUE(QFileInfo(downloads_.path()).isDir());
    EXPECT_TRUE(QDir(downloads_.path()).isEmpty());
}

TEST_F(DownloadNameCheck, InvalidNameQuestionOffersTheNameAndTakesTheAnswer)
{
    QByteArray name = "..";
    question_.queueAnswer(QStringLiteral("OK.LZH"));
    EXPECT_EQ(resolve(name), NameAnswer::AskAgain);
    EXPECT_EQ(name, QByteArray("OK.LZH"));
    // The variable holds the answer by now, so the rejected ".." can be read only from the
    // recorded question.
    EXPECT_EQ(question_.questions()[0].initial, QStringLiteral(".."));
}

TEST_F(DownloadNameCheck, YesNeverDeletesAFolderOrThroughALink)
{
    ASSERT_TRUE(QDir(downloads_.path()).mkdir(QStringLiteral("SUB.LZH")));
    test::writeBytes(downloads_.path() + QStringLiteral("/SUB.LZH/inside"), "keep");
    const QString target = outside_.path() + QStringLiteral("/precious");
    test::writeBytes(target, "precious");
    ASSERT_TRUE(QFile::link(target, inFolder(QStringLiteral("LINK.LZH"))));
    // QFileInfo::exists() follows links and reports false for this one, so a test for existence
    // alone would take the name for free. The final checks use isSymLink(), which looks at the
    // link itself.
    ASSERT_TRUE(QFile::link(outside_.path() + QStringLiteral("/gone"), inFolder(QStringLiteral("DANGLING.LZH"))));

    for (const char* existing : {"SUB.LZH", "LINK.LZH", "DANGLING.LZH"}) {
        // Even with a Yes waiting, each of these names must be turned down as invalid.
        prompt_.queueAnswer(BoxAnswer::Yes);
        question_.queueAnswer(std::nullopt);
        QByteArray name = existing;
        EXPECT_EQ(resolve(name), NameAnswer::Cancel) << existing;
        EXPECT_EQ(question_.questions().back().warning, InvalidName) << existing;
    }
    EXPECT_EQ(test::fileBytes(downloads_.path() + QStringLiteral("/SUB.LZH/inside")), QByteArray("keep"));
    EXPECT_EQ(test::fileBytes(target), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(inFolder(QStringLiteral("LINK.LZH"))).isSymLink());
    EXPECT_TRUE(QFileInfo(inFolder(QStringLiteral("DANGLING.LZH"))).isSymLink());
}

TEST_F(DownloadNameCheck, AMissingDownloadFolderMakesEveryNameInvalid)
{
    question_.queueAnswer(std::nullopt);
    QByteArray name = "A.LZH";
    // Calls the resolver directly because resolve() passes the folder that exists. "A.LZH" is a
    // good name in itself, so the refusal comes from the folder.
    EXPECT_EQ(ResolveDownloadName(name, folder() + QStringLiteral("missing/"), prompt_, question_), NameAnswer::Cancel);
    ASSERT_EQ(question_.questions().size(), 1u);
    EXPECT_EQ(question_.questions()[0].warning, InvalidName);
    EXPECT_EQ(question_.questions()[0].initial, QStringLiteral("A.LZH"));
}

} // namespace
} // namespace qm
