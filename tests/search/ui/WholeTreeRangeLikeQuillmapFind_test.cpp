// The whole-tree range of the criteria dialog (全範囲検索) and the range quillmap-find searches
// when given none are the same, library for library, for the sample archive's tree.
#include "SearchControlFixture.h"

#include <QProcess>

namespace qm::test {
namespace {

class WholeTreeRange : public SearchControlTest {};

TEST_F(WholeTreeRange, TheToolSearchesWhatTheDialogsWholeTreeRangeHolds)
{
    standin = std::make_unique<Standin>();
    ASSERT_TRUE(standin->start(makeSampleArchive() + QStringLiteral("/manifest.ini")));
    host.folder = Registry(comms::TidewireProduct).readString(QStringLiteral("Env"), QStringLiteral("LogFolder"));
    // As the window starts: the current library's forum is opened in the inspector.
    host.context.CurrentForumName = "FTOOLS";
    host.context.CurrentLibraryNo = 6;
    ASSERT_TRUE(inspector.LoadInspector());
    create();
    dialog->prepare({});
    dialog->FillAddTree();
    child<QPushButton>("AllNodeButton")->click();
    ASSERT_EQ(rangeTexts().size(), 1);
    ASSERT_TRUE(pressOk());
    QByteArray dialogRange;
    for (const RangeEntry& entry : dialog->range())
        dialogRange += cp932::toUnicode(entry.goWord).toUtf8() + '\t' + QByteArray::number(entry.libraryNo) + '\t'
            + entry.logPath.toUtf8() + '\n';
    ASSERT_GT(dialog->range().size(), 4u);

    QProcess find;
    find.start(programPath(QStringLiteral("quillmap-find")), {QStringLiteral("--list-range")});
    ASSERT_TRUE(find.waitForFinished(60000));
    EXPECT_EQ(find.exitCode(), 0) << find.readAllStandardError().toStdString();
    EXPECT_EQ(find.readAllStandardOutput(), dialogRange);
}

} // namespace
} // namespace qm::test
