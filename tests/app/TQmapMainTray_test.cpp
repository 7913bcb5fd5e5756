// The window's introduction text on the clipboard, its download tray beside the viewer and
// the explanation file organizer as a command.
#include "AppTestSupport.h"
#include "app/organizer/OrganizerPresenter.h"

#include "app/tray/DownloadTrayPresenter.h"
#include "core/ExplanationFile.h"
#include "pad/IntroductionText.h"
#include "settings/Settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

// Forum listing, descending: echo, Delta, charlie, Bravo, alpha.
QString sampleListing()
{
    // Rows follow the order of these calls, so the row index and the item number run opposite
    // ways: row 0 is echo with number 5, row 2 is charlie with number 3, row 4 is alpha with
    // number 1. The tests select by row but look records up by number, so row r goes with
    // table().at(5 - r).
    return writeListing(QStringLiteral("logs/sample.log"),
                        {listingLine(5, "echo.lzh", 500), listingLine(4, "Delta.lzh", 40),
                         listingLine(3, "charlie.lzh", 3000), listingLine(2, "Bravo.lzh", 20),
                         listingLine(1, "alpha.lzh", 100)});
}

// The trailing slash belongs to the value: tests append a bare file name to it, and the same
// string is stored as Tidewire's setting, so the expected paths match letter for letter.
QString downloadFolder() { return sandboxDir() + QStringLiteral("/download/"); }

// Tidewire's download folder, read when the window is created, with these files in it.
void downloaded(const QStringList& names)
{
    // The setting has to be written before the TrayWindow is constructed. It lives under
    // Tidewire's name and not Quillmap's, so this helper and viewerAtStart() can be called in
    // either order.
    Registry tidewire(QStringLiteral("Tidewire"));
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("DownloadFolder"), downloadFolder());
    // A fatal assertion returns from this helper and not from the test that called it, which is
    // also why the helper must return void.
    ASSERT_TRUE(QDir().mkpath(downloadFolder()));
    for (const QString& name : names)
        writeSandboxFile(QStringLiteral("download/") + name, "archive of " + name.toUtf8());
}

// The viewer open or closed when the window first shows (not in full-switch mode).
void viewerAtStart(bool open)
{
    // Runs before the two writes below, so that they stand on top of fresh settings. Call the
    // helper before constructing the window whose start it describes.
    freshOwnSettings();
    Registry own(QStringLiteral("Quillmap"));
    own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
    own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), open);
}

// The clipboard is the process's: each test that fills it empties it again.
struct ClipboardGuard {
    // Being a destructor, this also runs when an ASSERT leaves the test early. Tests declare the
    // guard ahead of their window, so the clipboard is emptied after the window is gone.
    ~ClipboardGuard() { QGuiApplication::clipboard()->clear(); }
};

// Adds to TestWindow the download tray's parts, checks of where the tray is docked, and selection
// helpers. Mind the names: tray() is the file list, while archTray() is the tray with the
// downloaded file.
struct TrayWindow : TestWindow {
    using TestWindow::TestWindow;
    // Found by object name at each call, so no pointer is kept here that could outlive the window.
    ArchTray& archTray() { return part<ArchTray>("ArchTray"); }
    DownloadTrayPresenter& presenter() { return part<DownloadTrayPresenter>("DownloadTrayPresenter"); }
    // A part's place in the window, as the user sees it.
    QRect placeOf(const QWidget& part) const { return {part.mapTo(window.get(), QPoint(0, 0)), part.size()}; }
    // Docked on the right: the tray stands right of the viewer, from the list's top down.
    bool trayBesideViewer()
    {
        // The local name hides the tray() method, hence this->tray() for the list. Both rectangles
        // are in window coordinates, so widgets with different parents compare correctly.
        // QRect::right() is left + width - 1: a viewer at 0 with width 300 ends at 299, and a tray
        // starting at 300 passes.
        const QRect tray = placeOf(archTray());
        return tray.left() > placeOf(explEdit()).right() && tray.top() <= placeOf(this->tray()).top();
    }
    // Docked below: the tray lies under the list, within the list's width.
    bool trayBelowList()
    {
        // QRect::bottom() is inclusive as well: a list at top 50 with height 200 ends at 249, so a
        // tray must start at 250 or lower. The left and right checks tell this dock from one that
        // spans more than the list's column.
        const QRect tray = placeOf(archTray());
        const QRect list = placeOf(this->tray());
        return tray.top() > list.bottom() && tray.left() >= list.left() && tray.right() <= list.right();
    }
    void select(int row)
    {
        // selectRow() adds to the selection, so the old one is dropped first; otherwise select(2)
        // after row 0 would leave two rows selected, and the tray shows nothing for two rows.
        // Tests that want several rows call tray().selectRow() directly.
        tray().deselectAll();
        tray().selectRow(row);
        tray().focusRow(row);
    }
    // Selects the tray's item, as the user's click on it does.
    void pickTrayItem()
    {
        // Stops here when the tray is empty, since item(0) would then give nothing to select.
        // Selecting does not give the tray the keyboard focus; tests of its keys call setFocus()
        // themselves.
        ASSERT_EQ(archTray().count(), 1);
        archTray().item(0)->setSelected(true);
    }
};

// Walks the selection through a row without a file (echo, selected at start), one with a file
// (charlie), and one without again (Delta). unrelated.lzh is in the folder but in no row, so it
// must not turn up in the tray.
TEST(TQmapMainTray, ShowsTheSelectedItemsFileBesideTheViewerAndNothingForOthers)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("charlie.lzh"), QStringLiteral("unrelated.lzh")});
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    EXPECT_TRUE(w.archTray().isHidden()); // echo.lzh has no file
    EXPECT_EQ(w.archTray().count(), 0);

    // Row 2 is charlie. The item is expected at once, without waiting: with the viewer open there
    // is no delay before the lookup.
    w.select(2);
    ASSERT_EQ(w.archTray().count(), 1);
    EXPECT_EQ(w.archTray().item(0)->text(), QStringLiteral("charlie.lzh"));
    EXPECT_FALSE(w.archTray().isHidden());
    // The contents change at once but the dock's geometry follows through the event loop, so the
    // position is polled for up to two seconds.
    EXPECT_TRUE(waitFor([&] { return w.trayBesideViewer(); }, 2000));
    EXPECT_FALSE(w.trayBelowList());
    // One icon request in the window's whole life so far: the start on echo, which has no file,
    // must not have asked for one.
    const auto icons = w.shell.calls(RecordingShell::CallKind::FileIcon);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].path, downloadFolder() + QStringLiteral("charlie.lzh"));

    // Row 1 is Delta, whose file was not put in the folder. The tray has to drop charlie's icon
    // and hide, not keep the previous item.
    w.select(1);
    EXPECT_TRUE(w.archTray().isHidden());
    EXPECT_EQ(w.archTray().count(), 0);

    // The listing closing takes the tray's file with it.
    w.select(2);
    ASSERT_EQ(w.archTray().count(), 1);
    // The count was just checked to be 1, so the zero that follows can only come from closing the
    // listing.
    w.session().closeListing();
    EXPECT_EQ(w.archTray().count(), 0);
    EXPECT_TRUE(w.archTray().isHidden());
}

// With the viewer closed the lookup waits until the selection has rested for 200 ms, so moving
// quickly through the list does not look up each row on the way.
TEST(TQmapMainTray, WithTheViewerOffOnlyTheRowThatStays200msShowsItsFile)
{
    // All three rows passed over have a file. A lookup that was not cancelled would therefore show
    // a wrong name or an extra icon request, and not go unnoticed as a missing file.
    downloaded({QStringLiteral("Delta.lzh"), QStringLiteral("charlie.lzh"), QStringLiteral("Bravo.lzh")});
    viewerAtStart(false);
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_FALSE(w.command(Command::ToggleViewer)->isChecked());
    // Forgets the calls made during start, so that the single FileIcon call counted below belongs
    // to the row the selection came to rest on.
    w.shell.clear();

    // The loop does not wait between rows, so the delay has no time to run out for Delta (row 1)
    // or charlie (row 2); Bravo (row 3) is where the selection stays.
    for (const int row : {1, 2, 3})
        w.select(row);
    EXPECT_TRUE(w.archTray().isHidden()); // nothing before the delay
    ASSERT_TRUE(waitFor([&] { return w.archTray().count() > 0; }, 2000));
    // Longer than the 200 ms delay, so a leftover timer of an earlier row would have fired before
    // the name and the number of icon requests are checked.
    QTest::qWait(250); // no late lookup of the rows passed over
    EXPECT_EQ(w.archTray().item(0)->text(), QStringLiteral("Bravo.lzh"));
    EXPECT_FALSE(w.archTray().isHidden());
    EXPECT_TRUE(waitFor([&] { return w.trayBelowList(); }, 2000));
    EXPECT_FALSE(w.trayBesideViewer());
    // 309 is the height asked for below the list. In a small window the tray gets less, so this is
    // an upper bound and not an equality.
    EXPECT_LE(w.archTray().height(), 309); // as much of it as leaves the list room (below)
    ASSERT_EQ(w.shell.calls(RecordingShell::CallKind::FileIcon).size(), 1u);
    EXPECT_EQ(w.shell.calls(RecordingShell::CallKind::FileIcon)[0].path,
              downloadFolder() + QStringLiteral("Bravo.lzh"));

    // Two rows selected: no lookup.
    w.tray().selectRow(2);
    QTest::qWait(300);
    EXPECT_TRUE(w.archTray().isHidden());
}

TEST(TQmapMainTray, BelowTheListTheTrayLeavesTheListRoomForSeveralRows)
{
    // The first row's file is there and the viewer is closed: the tray docks below the list
    // of a window at its first start's size, 500 × 400.
    downloaded({QStringLiteral("echo.lzh")});
    viewerAtStart(false);
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // The room the cases below share out depends on this size, so a different starting size ends
    // the test here.
    ASSERT_EQ(w->size(), QSize(500, 400));
    ASSERT_TRUE(waitFor([&] { return w.archTray().isVisible(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return w.trayBelowList(); }, 2000));
    FileTray& list = w.tray();
    // The unit for "keeps its rows". A height of 0 would make the check for four rows below pass
    // for any list, hence the assertion after it.
    const int row = list.sizeHintForRow(0);
    ASSERT_GT(row, 0);

    struct Case {
        int windowHeight;
        int trayHeight; // the tray's own height (the settings dialog sets it while it is below)
        bool fits;      // it is at most a third of the room and the list keeps its rows
    };
    // The third is taken of list and tray together. At window height 400 that is less than 134, so
    // 309 cannot be granted, while 40 fits as soon as the two share 117 pixels (117 / 3 + 1 = 40).
    // The first case comes again at the end to show that the sizes in between leave no trace in
    // the result.
    const Case cases[] = {{400, 309, false}, {400, 40, true}, {260, 309, false}, {560, 60, true}, {400, 309, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowHeight << " / " << c.trayHeight);
        // Resized before the height is applied, so the number is weighed against the new room. The
        // same window serves all cases, and each starts from the layout the previous one left.
        w->resize(500, c.windowHeight);
        w.presenter().applyArchTrayWidth(c.trayHeight);
        // Polled as a whole, because list and tray change size together while the layout settles.
        // The + 1 allows for rounding in the integer division: a shared 330 permits a tray of 111.
        // A case that fits must also get exactly the height it asked for.
        const auto settled = [&] {
            const int shared = list.height() + w.archTray().height();
            return list.isVisible() && list.viewport()->height() >= 4 * row && w.archTray().height() <= shared / 3 + 1
                && (!c.fits || w.archTray().height() == c.trayHeight);
        };
        EXPECT_TRUE(waitFor(settled, 2000)) << "list " << list.height() << " (rows area " << list.viewport()->height()
                                            << "), tray " << w.archTray().height();
        EXPECT_GT(w.archTray().height(), 0);
        // The presenter still reports the number asked for, even when the tray is shown smaller.
        // With 309 in a 400 pixel window the tray is cut down but the setting stays 309, so it can
        // be used again in a taller window.
        EXPECT_EQ(w.presenter().archTraySize(), c.trayHeight);
    }
}

TEST(TQmapMainTray, MovingTheFileAwayRemovesTheIconCopyingKeepsIt)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("echo.lzh")});
    const QString elsewhere = sandboxDir() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());

    // Selected first, because the menu actions work on the tray's selected item.
    w.pickTrayItem();
    // The answer to the folder dialog has to be queued before the action is triggered, since the
    // dialog is answered within trigger().
    w.prompt.queueFolder(elsewhere);
    w.archTray().menuAction(ArchTray::Item::CopyTo)->trigger();
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/echo.lzh")));
    EXPECT_EQ(w.archTray().count(), 1);
    EXPECT_FALSE(w.archTray().isHidden());

    const QString third = sandboxDir() + QStringLiteral("/third");
    ASSERT_TRUE(QDir().mkpath(third));
    // Selected anew for the second command, since a command can rebuild the tray and drop the
    // selection. That echo.lzh is still there to be moved also shows that copying left the
    // original in place.
    w.pickTrayItem();
    w.prompt.queueFolder(third);
    w.archTray().menuAction(ArchTray::Item::MoveTo)->trigger();
    EXPECT_TRUE(QFileInfo::exists(third + QStringLiteral("/echo.lzh")));
    // The tray mirrors the download folder: once the file has left it, the selected row has
    // nothing to show, although the selection itself did not change.
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + QStringLiteral("echo.lzh")));
    EXPECT_EQ(w.archTray().count(), 0);
    EXPECT_TRUE(w.archTray().isHidden());
    EXPECT_TRUE(w.prompt.boxes().empty());
}

TEST(TQmapMainTray, TheTraysKeysWinOverTheWindowsWhileItHasTheFocus)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("echo.lzh")});
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // Key presses reach shortcuts and the focused widget only in an active window, so the test
    // waits for that before sending the first one.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    w.pickTrayItem();
    w.archTray().setFocus();
    // V is also the viewer's toggle in the menu bar.
    QTest::keyClick(&w.archTray(), Qt::Key_V);
    // V in the tray asks for a folder. None was queued, so the dialog counts as cancelled. Had the
    // menu bar taken the key instead, the viewer would be unchecked on the next line.
    EXPECT_EQ(w.prompt.count(RecordingPrompt::EventKind::BrowseFolder), 1);
    EXPECT_TRUE(w.command(Command::ToggleViewer)->isChecked());
    w.pickTrayItem(); // the cancelled dialog rebuilt the tray
    w.archTray().setFocus();
    // Return opens the selected item through the shell; the recording shell notes the call, so no
    // program starts.
    QTest::keyClick(&w.archTray(), Qt::Key_Return);
    EXPECT_EQ(w.shell.calls(RecordingShell::CallKind::OpenFile).size(), 1u);
}

TEST(TQmapMainTray, DeletingTheFirstRowsFileHidesTheTray)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("echo.lzh")});
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // The first row is selected from the start, without a click. The tray therefore has to be
    // refreshed after the deletion itself, as no change of selection follows.
    ASSERT_EQ(w.tray().selectedRows(), QList<int>({0}));
    w.pickTrayItem();
    w.archTray().menuAction(ArchTray::Item::Delete)->trigger();
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + QStringLiteral("echo.lzh")));
    EXPECT_TRUE(w.archTray().isHidden());
    EXPECT_EQ(w.archTray().count(), 0);
    // No prompt event of any kind: the tray's delete neither asks for confirmation nor beeps.
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(TQmapMainTray, TheSettingsWidthAppliesToTheDockedSide)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("echo.lzh")});
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // The width is read only once the dock is shown in its place, because a hidden or unsettled
    // dock may still have another size.
    ASSERT_TRUE(waitFor([&] { return w.archTray().isVisible() && w.trayBesideViewer(); }, 2000));
    // 100 is the width beside the viewer with fresh settings. Beside the viewer the presenter's
    // number means a width; below the list the same number means a height.
    EXPECT_EQ(w.archTray().width(), 100);
    w.presenter().applyArchTrayWidth(150);
    EXPECT_EQ(w.presenter().archTraySize(), 150);
    EXPECT_TRUE(waitFor([&] { return w.archTray().width() == 150 && w.trayBesideViewer(); }, 2000))
        << w.archTray().width();
}

TEST(TQmapMainTray, TheTrayFollowsTheViewerFromBesideItToBelowTheListAndBack)
{
    viewerAtStart(true);
    downloaded({QStringLiteral("echo.lzh")});
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_TRUE(waitFor([&] { return w.archTray().isVisible() && w.trayBesideViewer(); }, 2000));

    // Closing the viewer moves the tray without a change of selection, so the shown file has to
    // survive the move; shownPath() checks that.
    w.command(Command::ToggleViewer)->trigger();
    ASSERT_FALSE(w.command(Command::ToggleViewer)->isChecked());
    EXPECT_TRUE(waitFor([&] { return w.archTray().isVisible() && w.trayBelowList(); }, 2000));
    EXPECT_EQ(w.archTray().shownPath(), downloadFolder() + QStringLiteral("echo.lzh"));
    // Below the list the settings number is the tray's height; its width stays for beside.
    EXPECT_EQ(w.presenter().archTraySize(), 309);

    w.command(Command::ToggleViewer)->trigger();
    ASSERT_TRUE(w.command(Command::ToggleViewer)->isChecked());
    EXPECT_TRUE(waitFor([&] { return w.archTray().isVisible() && w.trayBesideViewer(); }, 2000));
    EXPECT_EQ(w.presenter().archTraySize(), 100);
    EXPECT_TRUE(waitFor([&] { return w.archTray().width() == 100; }, 2000)) << w.archTray().width();
}

TEST(TQmapMainTray, IntroductionOfTheSelectedRowsGoesToTheClipboard)
{
    viewerAtStart(true);
    ClipboardGuard guard;
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // Set by hand because the sample listing leaves the forum name empty, and without it the
    // command warns and copies nothing.
    w.session().context().CurrentForumName = "FSAMPLE";
    // Joins row 0, selected since the start, so echo and charlie are selected together.
    w.tray().selectRow(2);
    w.command(Command::CopyIntroduction)->trigger();

    const DataTable& table = w.session().table();
    // Items 5 and 3 are rows 0 and 2. The text runs in the list's order from the top, not by
    // ascending number.
    const QByteArray expected = introductionLines(*table.at(5)) + introductionLines(*table.at(3));
    // The reference names the record's own forum and library, unknown until explained.
    EXPECT_TRUE(expected.startsWith("nifty:/LIB/0/5\r\n   5  ABC00001 97/01/23     500 B echo.lzh\r\n"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The clipboard carries the text twice: as raw Shift-JIS bytes under a type of its own, and as
    // Unicode text for other programs. Both must come from the same lines.
    EXPECT_EQ(data->data(ShiftJisTextType), expected);
    EXPECT_EQ(data->text(), cp932::toUnicode(expected));
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>({BeepKind::Information}));
    EXPECT_TRUE(w.prompt.boxes().empty());

    // Ctrl+C in the list.
    QGuiApplication::clipboard()->clear();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    w.tray().setFocus();
    QTest::keyClick(&w.tray(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(ShiftJisTextType), expected);

    // The list's pop-up, the toolbar button and the viewer's item run the same command.
    QAction* viewerItem = w.command(Command::CopyIntroduction, CommandPlace::ViewerPopup);
    ASSERT_NE(viewerItem, nullptr);
    for (QAction* item : {w.command(Command::CopyIntroduction, CommandPlace::FileTrayPopup),
                          w.command(Command::CopyIntroduction, CommandPlace::Toolbar), viewerItem}) {
        QGuiApplication::clipboard()->clear();
        item->trigger();
        ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr) << item->objectName().toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(ShiftJisTextType), expected)
            << item->objectName().toStdString();
    }
}

TEST(TQmapMainTray, CtrlCInTheViewerCopiesItsSelectionAndTheIntroductionOtherwise)
{
    viewerAtStart(true);
    ClipboardGuard guard;
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    w.session().context().CurrentForumName = "FSAMPLE";
    // Only row 0 is selected after the start, so the introduction is that of item 5 alone.
    const QByteArray introduction = introductionLines(*w.session().table().at(5));
    ExplanationViewer& viewer = w.explEdit();
    viewer.showExplanation(sj(QStringLiteral("説明文の一行目\r\n二行目\r\n")));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    viewer.setFocus();
    QAction* copyItem = viewer.copyItem();
    ASSERT_NE(copyItem, nullptr);
    EXPECT_FALSE(copyItem->isEnabled()) << "nothing selected yet";

    QTextCursor cursor = viewer.textCursor();
    // Three steps with the anchor kept select 説明文, the first three characters of the text just
    // shown.
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    viewer.setTextCursor(cursor);
    QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("説明文"));
    // Copying an introduction ends with an Information beep, so silence proves that the viewer's
    // own copy took the key.
    EXPECT_TRUE(w.prompt.beeps().empty()) << "the introduction did not run";
    ASSERT_TRUE(copyItem->isEnabled());
    QGuiApplication::clipboard()->clear();
    copyItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("説明文"));

    // Without a selection the key is the introduction's, in the viewer as elsewhere.
    cursor.clearSelection();
    viewer.setTextCursor(cursor);
    EXPECT_FALSE(copyItem->isEnabled());
    QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(ShiftJisTextType), introduction);
}

TEST(TQmapMainTray, WithoutAForumNameTheIntroductionWarnsAndCopiesNothing)
{
    ClipboardGuard guard;
    // A marker text: if it is still there afterwards, the refused command has neither replaced nor
    // emptied the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TrayWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_TRUE(w.session().context().CurrentForumName.isEmpty());
    ASSERT_EQ(w.tray().selectedCount(), 1);
    w.command(Command::CopyIntroduction)->trigger();
    EXPECT_EQ(w.prompt.boxTexts(), QStringList{QStringLiteral("フォーラム名が特定できません")});
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Warning);
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>({BeepKind::Warning}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // No row selected: nothing at all.
    w.prompt.clearEvents();
    // The forum name is now known, so the empty selection is the sole reason left for the command
    // to do nothing. In this case it stays silent and does not warn.
    w.session().context().CurrentForumName = "FSAMPLE";
    w.tray().deselectAll();
    w.command(Command::CopyIntroduction)->trigger();
    EXPECT_TRUE(w.prompt.events().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// ---- the organizer ----------------------------------------------------------------------

// The sample listing's explanation file: alpha captured twice, an item not listed, charlie.
QByteArray sampleExplanations()
{
    // The last argument is the number of text lines: alpha's first capture has one line and its
    // second three, which lets a test tell which one was kept. Number 9 belongs to no row of the
    // listing. The line after each block stands outside the explanation text but travels with its
    // block when the file is rewritten.
    return explanationBlock(QStringLiteral("alpha.lzh"), 1, 1) + sj(QStringLiteral("：1\r\n"))
        + explanationBlock(QStringLiteral("gone.lzh"), 9, 2) + sj(QStringLiteral("：1\r\n"))
        + explanationBlock(QStringLiteral("charlie.lzh"), 3, 2) + sj(QStringLiteral("：2\r\n"))
        + explanationBlock(QStringLiteral("alpha.lzh"), 1, 3) + sj(QStringLiteral("：1\r\n"));
}

QStringList openViewer()
{
    // Called as the argument for the base class, so the settings are written before the window is
    // constructed. In OrganizerWindow's constructor body it would be too late.
    viewerAtStart(true);
    return {sampleListing()};
}

// The organizer's run as its presenter offers it, also while its command is disabled: the run
// itself refuses.
void organize(TestWindow& w) { w->findChild<OrganizerPresenter*>()->tidyExplanationFile(); }

// A window on the sample listing with its explanation file beside it. The name differs in case
// from sample.log on purpose, so these tests also cover finding the file whatever its case.
struct OrganizerWindow : TrayWindow {
    OrganizerWindow() : TrayWindow(openViewer())
    {
        // Written once the window exists but before it is shown, so a test has to call
        // settleWithReader() before it relies on the explanations.
        lfd = writeSandboxFile(QStringLiteral("logs/sample.LFD"), sampleExplanations());
    }
    bool settleWithReader()
    {
        // The reader works in the background and fills in each record's range in the file. Until
        // it ends the organizer is disabled, hence the second wait.
        return showAndSettle() && waitFor([this] { return !session().readerRunning(); }, 10000);
    }
    QAction* organizer() { return command(Command::OrganizeExplanations); }
    QString lfd;
};

TEST(TQmapMainOrganize, OfferedOnlyOnceTheReaderHasFinished)
{
    OrganizerWindow w;
    EXPECT_FALSE(w.organizer()->isEnabled());
    ASSERT_TRUE(w.settleWithReader());
    EXPECT_TRUE(w.organizer()->isEnabled());
    EXPECT_EQ(w.organizer()->text(), QStringLiteral("説明文ﾌｧｲﾙの整理(&E)"));
    // Starting the reader again must disable the command at once, without a turn of the event
    // loop, or it could be triggered on ranges that are half filled.
    w.restartReader();
    EXPECT_FALSE(w.organizer()->isEnabled());
    // Not even run directly while the reader writes the ranges.
    w.prompt.clearEvents();
    // Goes past the disabled menu item to check the presenter's own guard: the file stays byte for
    // byte the same and a plain beep is the whole answer.
    organize(w);
    EXPECT_EQ(readAll(w.lfd), sampleExplanations());
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>({BeepKind::Default}));
    ASSERT_TRUE(waitFor([&] { return !w.session().readerRunning(); }, 10000));
    EXPECT_TRUE(w.organizer()->isEnabled());
}

TEST(TQmapMainOrganize, RewritesTheFileFoundInAnyCaseAndTheViewerShowsTheSameText)
{
    OrganizerWindow w;
    ASSERT_TRUE(w.settleWithReader());
    w.select(4); // alpha
    const QString before = w.explEdit().toPlainText();
    ASSERT_TRUE(before.contains(QStringLiteral("alpha.lzh の説明 3 行目")));

    w.organizer()->trigger();
    const QByteArray once = readAll(w.lfd);
    // Of alpha, gone, charlie, alpha the first two blocks are dropped: the one as superseded, the
    // other as not listed. charlie comes first because its block stands before alpha's kept one in
    // the file; the order is neither that of the list nor by number. Each block gets a blank line
    // at its end.
    EXPECT_EQ(once,
              explanationBlock(QStringLiteral("charlie.lzh"), 3, 2) + sj(QStringLiteral("：2\r\n\r\n"))
                  + explanationBlock(QStringLiteral("alpha.lzh"), 1, 3) + sj(QStringLiteral("：1\r\n\r\n")));
    // alpha's block now starts elsewhere in the file, so an unchanged text means that the record's
    // range was moved along with it.
    EXPECT_EQ(w.explEdit().toPlainText(), before);
    EXPECT_TRUE(w.prompt.boxes().empty());
    // Four blocks (alpha twice, one of an item not listed) became two: the status bar says so.
    EXPECT_EQ(w.statusText(0), QStringLiteral("説明文ﾌｧｲﾙを整理しました (説明文 4件 → 2件)"));

    // A second run must change nothing: had it added a blank line after each block again, the file
    // would grow with every use.
    w.organizer()->trigger();
    EXPECT_EQ(readAll(w.lfd), once);
    EXPECT_EQ(w.explEdit().toPlainText(), before);
    EXPECT_EQ(w.statusText(0), QStringLiteral("説明文ﾌｧｲﾙを整理しました (説明文 2件 → 2件)"));
}

TEST(TQmapMainOrganize, WarnsWithoutAListingOrAnExplanationFile)
{
    TrayWindow none;
    ASSERT_TRUE(none.showAndSettle());
    EXPECT_FALSE(none.command(Command::OrganizeExplanations)->isEnabled());
    organize(none);
    EXPECT_EQ(none.prompt.boxTexts(), QStringList{QStringLiteral("処理するﾌｧｲﾙが読み込まれていません")});
    EXPECT_EQ(none.prompt.beeps(), std::vector<BeepKind>({BeepKind::Warning}));
    // The first window is destroyed before the second is built, so two windows are not working on
    // the same settings at once.
    none.window.reset();

    TrayWindow noFile({sampleListing()});
    ASSERT_TRUE(noFile.showAndSettle());
    EXPECT_FALSE(noFile.command(Command::OrganizeExplanations)->isEnabled());
    organize(noFile);
    EXPECT_EQ(noFile.prompt.boxTexts(), QStringList{QStringLiteral("処理する説明文ﾌｧｲﾙがありません")});
    // The refused run must not leave an empty explanation file behind either.
    EXPECT_FALSE(QFileInfo::exists(ExplanationPathFor(noFile.session().context().CurrentLogFile)));
}

TEST(TQmapMainOrganize, AFileGrownSinceItWasReadIsLeftAlone)
{
    OrganizerWindow w;
    ASSERT_TRUE(w.settleWithReader());
    // Tidewire captured another explanation meanwhile.
    const QByteArray grown = sampleExplanations() + explanationBlock(QStringLiteral("echo.lzh"), 5, 1);
    writeSandboxFile(QStringLiteral("logs/sample.LFD"), grown);
    w.organizer()->trigger();
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Warning);
    // The warning names the file with native separators, as the user knows its path.
    EXPECT_TRUE(w.prompt.boxes()[0].text.contains(QDir::toNativeSeparators(w.lfd)));
    EXPECT_EQ(readAll(w.lfd), grown);
}

TEST(TQmapMainOrganize, AFailedWriteKeepsTheOldFileAndRangesAndTellsTheUser)
{
    OrganizerWindow w;
    ASSERT_TRUE(w.settleWithReader());
    // Copies of the range are taken before the run, since the reference shows whatever the record
    // holds afterwards.
    const DataRecord& alpha = *w.session().table().at(1);
    const qint32 start = alpha.ExplStart;
    const qint32 end = alpha.ExplEnd;

    // A file-size limit below the new file's size refuses the write partway, as a full disk does.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error code, and that is the path under test.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered: a process may raise it again up to the hard limit without
    // special rights. At 100 bytes the write can begin but not finish.
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    w.organizer()->trigger();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal hold for the whole process, so both are put back before the checks. The
    // limit goes first, so no write can meet it with the default action in force.
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(readAll(w.lfd), sampleExplanations());
    // The ranges are positions in the old file, which is still the one on disk. Moved to the new
    // layout after a failed write, they would make the viewer show the wrong part.
    EXPECT_EQ(alpha.ExplStart, start);
    EXPECT_EQ(alpha.ExplEnd, end);
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Error);
    EXPECT_TRUE(w.prompt.boxes()[0].text.startsWith(QStringLiteral("説明文ﾌｧｲﾙの整理に失敗しました")));
    EXPECT_TRUE(w.prompt.boxes()[0].text.contains(QDir::toNativeSeparators(w.lfd)));
    // The message ends with the system's reason for the failure, here the text for a file that is
    // too large.
    EXPECT_TRUE(w.prompt.boxes()[0].text.endsWith(QStringLiteral("ファイルが大きすぎます")))
        << w.prompt.boxes()[0].text.toStdString();
}

} // namespace
