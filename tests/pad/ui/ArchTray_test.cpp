// The download tray's item and the commands of its pop-up menu.
#include "pad/ui/ArchTray.h"

#include "platform/RecordingPrompt.h"
#include "platform/RecordingShell.h"
#include "support/TempFolderTest.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Gives each test a tray showing one file that really exists, with its item selected, and an empty
// second folder as a target. The commands act on the selected item, so without the selection they
// would do nothing.
class ArchTrayTest : public test::TempFolderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("download")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("chosen")));
        file_ = writeFile(QStringLiteral("download/TOOL.LZH"), "archive");
        // Asks the shell for the file's icon once, which tests that count shell calls must allow
        // for.
        tray_.showFile(file_);
        tray_.item(0)->setSelected(true);
    }
    QString chosen() const { return path(QStringLiteral("chosen")); }

    RecordingPrompt prompt_;
    RecordingShell shell_;
    // Declared after the prompt and the shell it is given, so it is built after them and destroyed
    // before them.
    ArchTray tray_{prompt_, shell_};
    QString file_;
};

TEST_F(ArchTrayTest, HoldsOneItemNamedAfterTheFileWithTheDesktopsIcon)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    shell_.setIcon(QIcon(red));
    // Drops the icon call made by SetUp, so the count below covers the two calls that follow.
    shell_.clear();
    tray_.showFile(file_);
    // Showing the file again replaces the item instead of adding one, and asks for the icon anew.
    tray_.showFile(file_);
    ASSERT_EQ(tray_.count(), 1);
    EXPECT_EQ(tray_.item(0)->text(), QStringLiteral("TOOL.LZH"));
    // Pixel (8, 8) lies in the middle of the 16 by 16 icon, away from any edge.
    EXPECT_EQ(tray_.item(0)->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    ASSERT_EQ(shell_.calls(RecordingShell::CallKind::FileIcon).size(), 2u);
    EXPECT_EQ(shell_.calls(RecordingShell::CallKind::FileIcon)[0].path, file_);
    EXPECT_EQ(tray_.viewMode(), QListView::IconMode);
    EXPECT_FALSE(tray_.wordWrap());
}

TEST_F(ArchTrayTest, TheMenuHoldsEveryItemWithItsCaptionAndShortCut)
{
    // Listed in menu order, as the loop compares by position. The key is separate from the
    // caption's underlined letter: moving has &M but the key V.
    const struct {
        const char* name;
        QString caption;
        QKeySequence key;
    } items[] = {
        {"KX1", QStringLiteral("実行(&X)"), QKeySequence(Qt::Key_Return)},
        {"ArchFileCopyMove", QStringLiteral("ﾌｫﾙﾀﾞを指定してｺﾋﾟｰ(&C)"), QKeySequence(Qt::Key_C)},
        {"KM1", QStringLiteral("ﾌｫﾙﾀﾞを指定して移動(&M)"), QKeySequence(Qt::Key_V)},
        {"KD1", QStringLiteral("ﾌｧｲﾙの削除(&D)"), QKeySequence(Qt::Key_Delete)},
        {"X1", QStringLiteral("ｴｸｽﾌﾟﾛｰﾗ(&X)"), QKeySequence(Qt::Key_X)},
    };
    const QList<QAction*> actions = tray_.menu()->actions();
    // A separator would be an action as well, so five also means that there is none.
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(items[i].name));
        EXPECT_EQ(actions[i]->text(), items[i].caption) << items[i].name;
        EXPECT_EQ(actions[i]->shortcut(), items[i].key) << items[i].name;
    }
    EXPECT_EQ(tray_.menu()->defaultAction(), tray_.menuAction(ArchTray::Item::Open));
}

TEST_F(ArchTrayTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheItem)
{
    tray_.show();
    // The menu key and Shift+F10 have to behave alike, so both run through the same checks.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString());
        // A new spy in each round, so the expected count is 1 and not a running total.
        QSignalSpy asked(&tray_, &QWidget::customContextMenuRequested);
        QTest::keyClick(&tray_, k.key, k.modifiers);
        ASSERT_EQ(asked.size(), 1);
        // The point comes from the item, not from the mouse, since a key press has no position of
        // its own.
        EXPECT_EQ(asked[0][0].toPoint(), tray_.visualItemRect(tray_.item(0)).center());
        EXPECT_TRUE(tray_.menu()->isVisible());
        // Hidden so that the next round's visibility check proves its own opening.
        tray_.menu()->hide();
    }
    // F10 alone is not the menu's.
    QSignalSpy asked(&tray_, &QWidget::customContextMenuRequested);
    QTest::keyClick(&tray_, Qt::Key_F10);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ArchTrayTest, OpenAndExplorerHandTheShellThePathAsOneArgument)
{
    tray_.openFile();
    tray_.showFolder();
    ASSERT_EQ(shell_.calls(RecordingShell::CallKind::OpenFile).size(), 1u);
    EXPECT_EQ(shell_.calls(RecordingShell::CallKind::OpenFile)[0].path, file_);
    ASSERT_EQ(shell_.calls(RecordingShell::CallKind::ShowFolder).size(), 1u);
    // The shell gets the folder that holds the file, not the file's path.
    EXPECT_EQ(shell_.calls(RecordingShell::CallKind::ShowFolder)[0].path, path(QStringLiteral("download")));
    EXPECT_TRUE(shell_.calls(RecordingShell::CallKind::StartProgram).empty());
    // A double click on the item opens it too.
    tray_.show();
    // The item's rectangle is needed for the clicks, so the window must be on screen and the items
    // laid out before it is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tray_));
    tray_.doItemsLayout();
    const QPoint onItem = tray_.visualItemRect(tray_.item(0)).center();
    QTest::mouseClick(tray_.viewport(), Qt::LeftButton, {}, onItem); // the press a double click follows
    QTest::mouseDClick(tray_.viewport(), Qt::LeftButton, {}, onItem);
    // One call from openFile and one from the double click; the single click before it opens
    // nothing.
    EXPECT_EQ(shell_.calls(RecordingShell::CallKind::OpenFile).size(), 2u);
    // A shell that fails says nothing.
    shell_.setResult(false);
    tray_.openFile();
    EXPECT_TRUE(prompt_.events().empty());
}

TEST_F(ArchTrayTest, CopyAndMoveAskForAFolderStartingAtTheFilesOwn)
{
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // The folder dialog takes this answer, so it is queued before the command.
    prompt_.queueFolder(chosen());
    // Tag 0 copies and leaves the source in place; tag 1 below moves it.
    tray_.copyOrMoveFile(0);
    EXPECT_EQ(readFile(chosen() + QStringLiteral("/TOOL.LZH")), "archive");
    EXPECT_TRUE(QFileInfo::exists(file_));
    EXPECT_EQ(rebuilt.count(), 1);

    // A fresh folder, because the copy above already put a TOOL.LZH into the first one and the
    // move would stop at it.
    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkdir(other));
    prompt_.queueFolder(other);
    tray_.copyOrMoveFile(1);
    EXPECT_EQ(readFile(other + QStringLiteral("/TOOL.LZH")), "archive");
    EXPECT_FALSE(QFileInfo::exists(file_));
    EXPECT_EQ(rebuilt.count(), 2);

    ASSERT_EQ(prompt_.count(RecordingPrompt::EventKind::BrowseFolder), 2);
    // The two dialogs are the first two events, so they can be read by index. Each starts at the
    // folder of the shown file.
    const auto& events = prompt_.events();
    EXPECT_EQ(events[0].title, ArchTray::CopyTitle);
    EXPECT_EQ(events[0].initial, path(QStringLiteral("download")));
    EXPECT_EQ(events[1].title, ArchTray::MoveTitle);
    EXPECT_TRUE(prompt_.boxes().empty());
}

TEST_F(ArchTrayTest, AnExistingTargetStopsTheCommandWithTheSameNameBox)
{
    // Its content differs from the shown file's, so an overwrite would be noticed.
    const QString taken = writeFile(QStringLiteral("chosen/TOOL.LZH"), "another file");
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // Both tags, since a move must also leave source and target as they were.
    for (const int tag : {0, 1}) {
        prompt_.queueFolder(chosen());
        tray_.copyOrMoveFile(tag);
    }
    EXPECT_EQ(readFile(taken), "another file");
    EXPECT_EQ(readFile(file_), "archive");
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(prompt_.boxTexts(), QStringList({ArchTray::SameNameText, ArchTray::SameNameText}));
    EXPECT_EQ(prompt_.boxes()[0].box, BoxKind::Error);
    // The box is an Error box but the beep before or with it is of the Warning kind.
    EXPECT_EQ(prompt_.beeps(), std::vector<BeepKind>({BeepKind::Warning, BeepKind::Warning}));
}

TEST_F(ArchTrayTest, FailuresGiveTheirBoxesAndNoRebuild)
{
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // A target folder that does not exist makes the copy itself fail, which has a text other than
    // that for a name already taken.
    prompt_.queueFolder(path(QStringLiteral("no-such-folder")));
    tray_.copyOrMoveFile(0);
    ASSERT_TRUE(QFile::remove(file_));
    tray_.deleteFileNow(); // already gone
    EXPECT_EQ(prompt_.boxTexts(), QStringList({ArchTray::CopyFailedText, ArchTray::DeleteFailedText}));
    // Nothing on disk was changed by the commands, so no rebuild is asked for.
    EXPECT_EQ(rebuilt.count(), 0);
}

TEST_F(ArchTrayTest, DeleteRemovesTheFileAtOnceAndAsksForTheRebuild)
{
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // The short-cut reaches the command while the tray has the focus.
    tray_.show();
    tray_.activateWindow();
    // Qt triggers short-cuts in the active window, so the key press has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray_));
    tray_.setFocus();
    QTest::keyClick(&tray_, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(file_));
    EXPECT_EQ(rebuilt.count(), 1);
    // The file goes without a question or a box.
    EXPECT_TRUE(prompt_.events().empty());
}

TEST_F(ArchTrayTest, CancellingTheFolderDialogOnlyRebuilds)
{
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // No folder stands for a cancelled dialog.
    prompt_.queueFolder(std::nullopt);
    tray_.copyOrMoveFile(1);
    EXPECT_TRUE(QFileInfo::exists(file_));
    // Cancelling still asks for one rebuild, unlike a failed copy or an existing target.
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(ArchTrayTest, EveryCommandDoesNothingWithoutASelectedItem)
{
    tray_.clearSelection();
    QSignalSpy rebuilt(&tray_, &ArchTray::rebuildRequested);
    // Queued so that a command which wrongly went ahead would find a folder and leave traces in
    // the checks below.
    prompt_.queueFolder(chosen());
    tray_.openFile();
    tray_.copyOrMoveFile(0);
    tray_.copyOrMoveFile(1);
    tray_.deleteFileNow();
    tray_.showFolder();
    EXPECT_TRUE(QFileInfo::exists(file_));
    EXPECT_TRUE(prompt_.events().empty());
    EXPECT_EQ(shell_.calls().size(), 1u); // only the icon of showFile
    // The missing selection ends the command before the folder dialog, so there is not even the
    // rebuild that a cancelled dialog brings.
    EXPECT_EQ(rebuilt.count(), 0);
}

} // namespace
} // namespace qm
