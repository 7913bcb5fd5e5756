// Opening listings into the data list, and the list's sorting, keyboard and mouse handling.
#include "AppTestSupport.h"
#include "support/StandinProcess.h"

#include "platform/Errors.h"
#include <QAction>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Reads the cells through the tray's model from the top row down, so the result is the order after
// the latest sort, not the order of the file.
QStringList column(FileTray& tray, int c)
{
    QStringList out;
    for (int r = 0; r < tray.rowCount(); ++r)
        out << tray.trayModel().text(r, c);
    return out;
}

// Forum listing, the host's order: descending numbers.
QString sampleListing()
{
    // The values tell the sorts apart. Sizes sorted as text would give 100, 20, 3000, 40, 500
    // instead of 20, 40, 100, 500, 3000, and a case-sensitive name sort would put Bravo and Delta
    // ahead of alpha.
    return writeListing(QStringLiteral("logs/sample.log"),
                        {listingLine(5, "echo.lzh", 500, 2), listingLine(4, "Delta.lzh", 40, 9),
                         listingLine(3, "charlie.lzh", 3000, 1), listingLine(2, "Bravo.lzh", 20, 7),
                         listingLine(1, "alpha.lzh", 100, 5)});
}

} // namespace

TEST(TQmapMainDataList, MissingListingGivesTheWarningBox)
{
    // No file is written at this path. The window is given it as its start listing, so the box has
    // to come from the opening done while it settles.
    const QString path = sandboxDir() + QStringLiteral("/logs/none.log");
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Warning);
    EXPECT_EQ(w.prompt.boxes()[0].text, QStringLiteral("ﾌｧｲﾙ\"") + path + QStringLiteral("が存在しません"));
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>({BeepKind::Warning}));
    EXPECT_EQ(w.tray().rowCount(), 0);
    EXPECT_EQ(w.session().context().CurrentLogFile, path); // nothing else changes
}

TEST(TQmapMainDataList, NotAListingGivesTheFormatErrorBox)
{
    // The first line is a good record and the second is not, so the reader has already taken one
    // record when it finds the fault. The empty table expected below shows that this record is
    // dropped as well.
    const QString path =
        writeListing(QStringLiteral("logs/bad.log"), {listingLine(2, "TWO.LZH"), "this is not a listing line"});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Error);
    EXPECT_EQ(w.prompt.boxes()[0].text, path + QStringLiteral("は、ﾗｲﾌﾞﾗﾘ形式のﾌｧｲﾙではありません"));
    EXPECT_EQ(w.prompt.beeps(), std::vector<BeepKind>({BeepKind::Warning}));
    EXPECT_EQ(w.tray().rowCount(), 0);
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    // A missing file leaves its path in the context; a file of the wrong format leaves neither
    // path nor title.
    EXPECT_TRUE(w.session().context().CurrentLogFile.isEmpty());
    EXPECT_TRUE(w.session().context().CurrentForumTitle.isEmpty());
    // Nothing is written back over the file at close.
    const QByteArray before = readAll(path);
    // The bytes were read before the close and are compared after it, since closing is the moment
    // at which a listing could be written back.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(readAll(path), before);
}

TEST(TQmapMainDataList, ForumListingWithGapsCountsTheHighestNumber)
{
    QList<QByteArray> lines;
    for (int n = 120; n >= 1; --n) {
        if (n % 6 != 1) // 20 numbers missing: 1, 7, … 115
            lines << listingLine(n, QStringLiteral("F%1.LZH").arg(n));
    }
    const QString path = writeListing(QStringLiteral("logs/gaps.log"), lines);
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    EXPECT_EQ(w.tray().rowCount(), 100);
    // The panel goes by the highest record number and not by the 100 rows shown, so gaps in the
    // numbering count as files.
    EXPECT_EQ(w.statusText(1), "ﾌｧｲﾙの数 120個");
    EXPECT_EQ(w.statusText(0), "ﾌｫｰﾗﾑ名称不明");
    EXPECT_EQ(w.tray().trayModel().text(0, FileTrayModel::NumberColumn), "120"); // descending
    // Opening a listing selects its first row without the user doing anything; later tests start
    // from this selection.
    EXPECT_EQ(w.tray().selectedRows(), QList<int>({0}));
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(TQmapMainDataList, StatusTitleOfForumAndFileFindListings)
{
    const QString path = sampleListing();
    // Built without a path, so nothing is opened at start. The context is filled by hand first,
    // because openListing takes the path, the titles and the library number from it.
    TestWindow w;
    w.session().context().CurrentForumTitle = cp932::fromUnicode(u"テストフォーラム");
    w.session().context().CurrentLibraryTitle = cp932::fromUnicode(u"ツール");
    w.session().context().CurrentLibraryNo = 12;
    w.session().context().CurrentLogFile = path;
    w.session().openListing();
    EXPECT_EQ(w.statusText(0), "テストフォーラム LIB 12 ツール");
    // Closing keeps the path and titles in the context: the second opening finds the same file and
    // forum name although only the file-find flag is changed in between.
    w.session().closeListing();
    w.session().context().IsFileFindContext = true;
    w.session().openListing();
    EXPECT_EQ(w.statusText(0), "ﾌｧｲﾙ検索ｻｰﾋﾞｽ｢テストフォーラム｣");
    EXPECT_EQ(w.tray().trayModel().text(0, FileTrayModel::NumberColumn), "1"); // ascending
}

TEST(TQmapMainDataList, ShiftF10OpensTheListsPopupMenu)
{
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    w->activateWindow();
    // The list can take the keyboard focus only in an active window, and activation is answered by
    // the window system some events later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    w.tray().setFocus();
    auto* popup = w->findChild<QMenu*>(QStringLiteral("FileTrayPopupMenu"));
    ASSERT_NE(popup, nullptr);
    // The key click must return with the menu still up. A menu run in a nested event loop would
    // hold the test here until someone closed it.
    QTest::keyClick(&w.tray(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(popup->isVisible());
    // An open popup takes the mouse and keyboard input in Qt, so it is put away before the window
    // is destroyed.
    popup->hide();
}

TEST(TQmapMainDataList, StatusPanelTwoNamesTheDownloadFileOfTheSelectedRow)
{
    // Three names that cannot be shown as they stand: the first is cut after the blank that
    // follows LHA255.EXE, the second loses its colon, and the third ends before the full-width
    // slash.
    const QString path = writeListing(
        QStringLiteral("logs/names.log"),
        {listingLine(3, "LHA255.EXE LHA Ver2.55"), listingLine(2, "C:TOOL.LZH"), listingLine(1, "圧縮／解凍ツール")});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    FileTray& tray = w.tray();
    ASSERT_EQ(tray.rowCount(), 3);
    const struct {
        int row;
        QString shown;
    } cases[] = {{0, QStringLiteral("LHA255.EXE ")}, {1, QStringLiteral("CTOOL.LZH")}, {2, QStringLiteral("圧縮")}};
    for (const auto& c : cases) {
        // selectRow adds to the selection, so the row of the round before has to be taken out
        // first. Otherwise two rows would be selected and the panel would keep the old name.
        tray.deselectAll();
        tray.selectRow(c.row);
        EXPECT_EQ(w.statusText(2), c.shown) << c.row;
    }
    // Several rows selected: the panel keeps the name it shows.
    tray.selectRow(0);
    // The loop ended with row 2 selected, and adding row 0 makes two. The panel still shows the
    // name of row 2.
    EXPECT_EQ(tray.selectedCount(), 2);
    EXPECT_EQ(w.statusText(2), QStringLiteral("圧縮"));
}

TEST(TQmapMainDataList, AStatusTitleTooLongForItsPanelShowsWholeInTheTip)
{
    const QString path = sampleListing();
    TestWindow w;
    // The window is shown before the title is set, so the panel has its laid-out width by the time
    // the text is measured against it.
    ASSERT_TRUE(w.showAndSettle());
    w.session().context().CurrentForumTitle =
        cp932::fromUnicode(u"パソコン通信とオンラインソフトウェアの総合フォーラム");
    w.session().context().CurrentLibraryTitle = cp932::fromUnicode(u"ユーティリティ・ツール・その他いろいろ");
    w.session().context().CurrentLibraryNo = 12;
    w.session().context().CurrentLogFile = path;
    w.session().openListing();
    const QString whole = QStringLiteral(
        "パソコン通信とオンラインソフトウェアの総合フォーラム LIB 12 ユーティリティ・ツール・その他いろいろ");
    auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), whole);
    // A precondition for the tip check: if the title fitted the panel, this would not be the case
    // of a text that is cut.
    EXPECT_GT(panel->fontMetrics().horizontalAdvance(whole), panel->contentsRect().width()) << "the panel cuts it";
    EXPECT_EQ(panel->toolTip(), whole);
    w.session().closeListing();
    // After the close the panel shows another text. A tip left over from the long title would fail
    // here.
    EXPECT_EQ(panel->toolTip(), panel->text()) << "the tip follows the panel";
}

TEST(TQmapMainDataList, EachColumnKeepsItsOwnSortDirection)
{
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // Clicks the middle of the column's header section, away from its edges, where a press would
    // take hold of the resize handle instead of sorting. The position is worked out anew for the
    // header's current layout.
    const auto click = [&](int c) {
        QHeaderView* h = w.tray().header();
        const QPoint p(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    };
    click(FileTrayModel::SizeColumn);
    EXPECT_EQ(column(w.tray(), 3), QStringList({"20", "40", "100", "500", "3000"}));
    // The second click on the same column turns its direction round, and Size is left descending.
    click(FileTrayModel::SizeColumn);
    EXPECT_EQ(column(w.tray(), 3), QStringList({"3000", "500", "100", "40", "20"}));
    // Size was left descending, yet Name starts ascending: the direction belongs to the column and
    // is not carried over from the one sorted before.
    click(FileTrayModel::NameColumn); // its first click: ascending
    EXPECT_EQ(column(w.tray(), 0), QStringList({"alpha.lzh", "Bravo.lzh", "charlie.lzh", "Delta.lzh", "echo.lzh"}));
    // The listing opened in descending number order, but that is not counted as a click, so the
    // column's first click still sorts ascending.
    click(FileTrayModel::NumberColumn);
    EXPECT_EQ(column(w.tray(), 5), QStringList({"1", "2", "3", "4", "5"}));
    click(FileTrayModel::NumberColumn);
    EXPECT_EQ(column(w.tray(), 5), QStringList({"5", "4", "3", "2", "1"}));
    const QStringList before = column(w.tray(), 0);
    // Two clicks on this column leave the rows as the last number sort put them: echo, Delta,
    // charlie, Bravo, alpha.
    click(FileTrayModel::LibraryColumn);
    click(FileTrayModel::LibraryColumn);
    EXPECT_EQ(column(w.tray(), 0), before);
    // The selected record moved with its row and stays the one selected.
    ASSERT_EQ(w.tray().selectedCount(), 1);
    // echo.lzh was in row 0 at opening and has been through the sorts since. The row is asked for
    // instead of assumed, so the check follows the record and not the position.
    EXPECT_EQ(w.tray().trayModel().text(w.tray().firstSelectedRow(), 0), "echo.lzh");
}

TEST(TQmapMainDataList, SpaceMovesTheSelectionThroughTheList)
{
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    FileTray& tray = w.tray();
    tray.setFocus();
    ASSERT_EQ(tray.selectedRows(), QList<int>({0}));
    // A plain Space goes one row down and takes the selection and the focus along. Both are
    // checked, because the list keeps them separately.
    QTest::keyClick(&tray, Qt::Key_Space);
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(tray.focusedRow(), 1);
    EXPECT_EQ(w.statusText(2), "Delta.lzh"); // the row moved to is shown
    QTest::keyClick(&tray, Qt::Key_Space);
    QTest::keyClick(&tray, Qt::Key_Space);
    // The two presses went from row 1 over row 2 to row 3; Space with Shift then goes one back, to
    // row 2.
    EXPECT_EQ(tray.selectedRows(), QList<int>({3}));
    QTest::keyClick(&tray, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(tray.selectedRows(), QList<int>({2}));
    // At the ends nothing moves.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&tray, Qt::Key_Space);
    // Five presses from row 2 reach row 4 after two, and the other three find no row below and
    // change nothing.
    EXPECT_EQ(tray.selectedRows(), QList<int>({4}));
    // Six presses from row 4 reach row 0 after four. The two left over must not wrap round to the
    // end.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&tray, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(tray.selectedRows(), QList<int>({0}));
    // With several rows selected, Space is consumed and moves nothing.
    tray.selectRow(2);
    QTest::keyClick(&tray, Qt::Key_Space);
    // Row 0 was still selected from the presses before, so adding row 2 makes two. Neither the
    // selection nor the prompt shows any trace of the key.
    EXPECT_EQ(tray.selectedRows(), QList<int>({0, 2}));
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(TQmapMainDataList, SpacePagesTheOpenViewerFirst)
{
    // The settings are reset and written before the window is built, because it takes them up at
    // its start. FullChange off keeps list and viewer side by side, and ExplEditDisp on opens the
    // viewer.
    freshOwnSettings();
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
        own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), true);
    }
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // The viewer opened as stored, beside the list.
    QTextEdit& viewer = w.explEdit();
    ASSERT_TRUE(viewer.isVisible());
    QStringList text;
    // Enough lines to be taller than the viewer. With a text that fitted there would be no page to
    // turn, and Space would go straight to the list.
    for (int i = 0; i < 300; ++i)
        text << QStringLiteral("line %1").arg(i);
    viewer.setPlainText(text.join('\n'));
    // Lets the viewer lay the text out, since the scroll bar has its range only after that.
    QCoreApplication::processEvents();
    QScrollBar* bar = viewer.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    w.tray().setFocus();
    QTest::keyClick(&w.tray(), Qt::Key_Space);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(w.tray().selectedRows(), QList<int>({0})); // the page turned, the row stayed
    // With the bar at its end no page is left below, so the same key now moves the selection from
    // row 0 to row 1.
    bar->setValue(bar->maximum());
    QTest::keyClick(&w.tray(), Qt::Key_Space);
    EXPECT_EQ(w.tray().selectedRows(), QList<int>({1}));
    EXPECT_TRUE(viewer.toPlainText().isEmpty()); // the next record's data replaced the text
    // Shift+Space pages back up while the viewer is not at its top.
    viewer.setPlainText(text.join('\n'));
    QCoreApplication::processEvents();
    // The viewer starts at its end so that there is something to page back through. Row 1 stays
    // selected because the page takes the key.
    bar->setValue(bar->maximum());
    QTest::keyClick(&w.tray(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(w.tray().selectedRows(), QList<int>({1}));
    bar->setValue(0);
    // Called directly with the upward direction while the bar is at 0: the answer false says that
    // no page was turned, which leaves the key free for the list.
    EXPECT_FALSE(w.scrollViewerPage(false));
}

TEST(TQmapMainDataList, AChangeOfTheSameRowIsHandledOnceUnlessRefreshed)
{
    // Written in ascending order, as a file-find listing has it, so ONE.LZH is row 0 and TWO.LZH
    // is row 1.
    const QString path =
        writeListing(QStringLiteral("logs/find.log"), {listingLine(1, "ONE.LZH"), listingLine(2, "TWO.LZH")});
    TestWindow w;
    w.session().context().IsFileFindContext = true;
    w.session().context().CurrentLogFile = path;
    w.session().openListing();
    FileTray& tray = w.tray();
    ASSERT_EQ(tray.rowCount(), 2);
    // Whether this command is visible serves as the witness below: it changes only when a row is
    // handled, so an unchanged state after a call shows that the call did nothing.
    QAction* padf1 = w.command(Command::ReserveForumDownload);
    // Row 0 is handled (selected by openListing); its explanation is not read.
    EXPECT_FALSE(padf1->isVisible());
    // The record is changed behind the list's back. Handling row 0 anew would offer the download,
    // so the command staying hidden shows that the repeated change was dropped.
    tray.trayModel().recordAt(0)->ExplStart = 10;
    w.fileTrayChange(0);
    EXPECT_FALSE(padf1->isVisible()); // the same row again: nothing
    // Forgets that row 0 was handled and handles it again, this time with the explanation start at
    // 10, so the download is offered.
    w.dataList().refreshSelection();
    EXPECT_TRUE(padf1->isVisible()); // a file-find record with explanation
    // Back to -1, the mark for no explanation. If the next change were handled, the command would
    // be hidden; that it stays visible shows the refresh counted as the handling of row 0.
    tray.trayModel().recordAt(0)->ExplStart = -1;
    w.fileTrayChange(0);
    EXPECT_TRUE(padf1->isVisible()) << "a refresh handles the row once, as a change does";
    // Selecting the other row (no explanation) hides the items again.
    tray.deselectAll();
    tray.selectRow(1);
    EXPECT_FALSE(padf1->isVisible());
    EXPECT_EQ(w.statusText(2), "TWO.LZH");
    // Row 1 again, after its name was overwritten: nothing is shown again.
    w.setStatusText(2, {});
    // The emptied panel is the marker here: handling row 1 a second time would write TWO.LZH back
    // into it.
    w.fileTrayChange(1);
    EXPECT_EQ(w.statusText(2), "");
    // Several rows selected: the items stay as they are.
    tray.trayModel().recordAt(0)->ExplStart = 10;
    // Row 1 is still selected, so this makes two. Row 0 now has an explanation, which would offer
    // the download if the newly added row were handled on its own.
    tray.selectRow(0);
    EXPECT_FALSE(padf1->isVisible());
    EXPECT_EQ(w.statusText(2), "");
    // One of them left: it shows, whichever row the list reports.
    {
        // The guard holds back the list's change report while it lives, so that taking row 1 out
        // is not handled yet. The report is then given by hand after the scope ends.
        auto mute = tray.muteChange();
        tray.deselectRow(1);
    }
    // Reports row 1, although row 0 is the one left selected. ONE.LZH in the panel shows that the
    // selection decides and not the row passed in.
    w.fileTrayChange(1);
    EXPECT_TRUE(padf1->isVisible());
    EXPECT_EQ(w.statusText(2), "ONE.LZH");
}

TEST(TQmapMainDataList, TheSelectedRecordIsShownOnceUntilRefreshed)
{
    // Each show of a record with an explanation reads the explanation file; one that does not
    // open (a folder) beeps, so the beeps count the shows.
    const QString path = writeListing(QStringLiteral("logs/unreadable.log"),
                                      {listingLine(4, "echo.lzh"), listingLine(3, "Delta.lzh"),
                                       listingLine(2, "charlie.lzh"), listingLine(1, "alpha.lzh")});
    // The explanation file has the listing's name with the ending lfd. A folder in its place
    // exists but cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(sandboxDir() + QStringLiteral("/logs/unreadable.lfd")));
    freshOwnSettings();
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
        own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), true);
    }
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_TRUE(w.explEdit().isVisible());
    // The marks below are set by hand, so the background reader has to be done with the records
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().readerRunning(); }, 20000));
    FileTray& tray = w.tray();
    // A start of 0 counts as an explanation, so showing any of these records from here on tries
    // the unreadable file and beeps.
    for (int row = 0; row < tray.rowCount(); ++row)
        tray.trayModel().recordAt(row)->ExplStart = 0;
    // Counts from the start of the window. The row selected at opening had no explanation yet and
    // added nothing, so the first click below brings the count to 1.
    const auto shows = [&] { return w.prompt.beeps().size(); };
    const auto click = [&](const char* name, Qt::KeyboardModifiers modifiers = {}) {
        // Looks the row up by name at the time of the click, because the sort further down moves
        // the records to other rows.
        const int row = static_cast<int>(column(tray, 0).indexOf(QLatin1String(name)));
        QTest::mouseClick(tray.viewport(), Qt::LeftButton, modifiers,
                          tray.visualRect(tray.trayModel().index(row, 0)).center());
    };
    // The list reports the click's new selection and its new current row: one show.
    click("Delta.lzh");
    EXPECT_EQ(tray.selectedRows(), QList<int>({1}));
    EXPECT_EQ(w.statusText(2), "Delta.lzh");
    EXPECT_EQ(shows(), 1u);
    click("Delta.lzh");
    // A second click on the record already shown reads nothing again, so the count stays at 1.
    EXPECT_EQ(shows(), 1u);
    // A sort moves the selected record to another row.
    QHeaderView* h = tray.header();
    const int c = FileTrayModel::NameColumn;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    // Ascending by name the order is alpha, charlie, Delta, echo: Delta.lzh goes from row 1 to row
    // 2 and stays selected. The row is new but the record is not, so it is not shown again.
    EXPECT_EQ(tray.selectedRows(), QList<int>({2}));
    EXPECT_EQ(tray.trayModel().text(2, 0), "Delta.lzh");
    EXPECT_EQ(shows(), 1u);
    // A refresh shows it anyway.
    w.dataList().refreshSelection();
    EXPECT_EQ(shows(), 2u);
    // Another row added with Ctrl: several rows show nothing; the one left when the first is
    // taken out again shows.
    click("alpha.lzh", Qt::ControlModifier);
    // alpha.lzh is in row 0 since the sort, and Ctrl adds it to Delta.lzh in row 2.
    ASSERT_EQ(tray.selectedRows(), QList<int>({0, 2}));
    EXPECT_EQ(shows(), 2u);
    // With Ctrl a click on a selected row takes it out. What is left is a different record from
    // the one last shown, so the count goes up to 3.
    click("Delta.lzh", Qt::ControlModifier);
    ASSERT_EQ(tray.selectedRows(), QList<int>({0}));
    EXPECT_EQ(w.statusText(2), "alpha.lzh");
    EXPECT_EQ(shows(), 3u);
    // The window is destroyed before the settings are reset, so that nothing it stores on its way
    // out ends up in the fresh settings of the next test.
    w.window.reset();
    freshOwnSettings();
}

TEST(TQmapMainDataList, APressRightOfTheLastColumnSelectsThatRow)
{
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    FileTray& tray = w.tray();
    // Eight narrow columns, 60 + 7 × 20 = 200 pixels in all, leave an empty strip between the last
    // column and the right edge of the list.
    tray.setColumnWidths({60, 20, 20, 20, 20, 20, 20, 20});
    QCoreApplication::processEvents();
    const QRect row2 = tray.visualRect(tray.trayModel().index(2, 0));
    // Five pixels inside the right edge, at the height of row 2.
    const QPoint beyond(tray.viewport()->width() - 5, row2.center().y());
    // A precondition: the list itself finds no row at this point, so the selection below cannot
    // come from its ordinary hit test.
    ASSERT_EQ(tray.rowAt(beyond), -1);
    QTest::mouseClick(tray.viewport(), Qt::LeftButton, {}, beyond);
    EXPECT_EQ(tray.selectedRows(), QList<int>({2}));
    EXPECT_EQ(tray.focusedRow(), 2);
    // With a modifier held, the press is left to the list.
    QTest::mouseClick(tray.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(beyond.x(), tray.visualRect(tray.trayModel().index(3, 0)).center().y()));
    // Says no more than that row 3 did not become the sole selection, as it would have with a
    // plain press.
    EXPECT_NE(tray.selectedRows(), QList<int>({3}));
}

TEST(TQmapMainDataList, OpenDoesNothingForARecordWithoutExplanation)
{
    freshOwnSettings(); // the default: full switch
    TestWindow w({sampleListing()});
    ASSERT_TRUE(w.showAndSettle());
    // Row 0 is selected since the opening and its explanation start is still -1, so the command
    // has nothing to open and its text stays as it was.
    w.openExplanation();
    EXPECT_FALSE(w.explEdit().isVisible());
    EXPECT_EQ(w.command(Command::OpenExplanation)->text(), "開く");
    // 0 is a valid start, the first byte of the explanation file; -1 is what stands for none. A
    // test for a start above 0 would refuse this record.
    w.tray().trayModel().recordAt(0)->ExplStart = 0;
    w.openExplanation();
    EXPECT_TRUE(w.explEdit().isVisible());
    EXPECT_FALSE(w.tray().isVisible()); // full switch: the viewer replaces the list
    EXPECT_EQ(w.command(Command::OpenExplanation)->text(), "説明文ﾋﾞｭｰﾜを閉じる");
    // The same command closes the viewer when it is open, and the list and the command's text come
    // back with it.
    w.openExplanation();
    EXPECT_FALSE(w.explEdit().isVisible());
    EXPECT_TRUE(w.tray().isVisible());
    EXPECT_EQ(w.command(Command::OpenExplanation)->text(), "開く");
}

TEST(TQmapMainDataList, AnUnhandledErrorIsReportedAndTheProgramGoesOn)
{
    TestWindow w;
    // Neither exception may leave runCommand: it ends the command, reports the text in a box and
    // returns, so the next call can run. The second is a plain standard exception, not one of the
    // program's own types.
    w.session().runCommand([] { throw FileError(QStringLiteral("読めません")); });
    w.session().runCommand([] { throw std::runtime_error("plain failure"); });
    EXPECT_EQ(w.prompt.boxTexts(), QStringList({"読めません", "plain failure"}));
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Error);
    // A file that fails while it is read: the error is reported, no half-read table is kept
    // for a close to write back over the file.
    w.session().context().CurrentLogFile = QStringLiteral("/proc/self/mem");
    w.session().runCommand([&] { w.session().openListing(); });
    ASSERT_EQ(w.prompt.boxes().size(), 3u);
    EXPECT_EQ(w.prompt.boxes().back().box, BoxKind::Error);
    // An empty table and no rows: the error leaves the same state as a file of the wrong format.
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    EXPECT_EQ(w.tray().rowCount(), 0);
}

TEST(TQmapMainDataList, TheExplanationReaderMarksTheRowsItFinds)
{
    const QString path =
        writeListing(QStringLiteral("logs/expl.log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    // The reader looks for the explanations beside the listing, under the same name with the
    // ending lfd.
    QFile lfd(sandboxDir() + QStringLiteral("/logs/expl.lfd"));
    ASSERT_TRUE(lfd.open(QIODevice::WriteOnly));
    // One captured block for ONE.LZH with its forum, library number, data number and text, closed
    // by the host's prompt. TWO.LZH has none, to show that a record without a block stays
    // unmarked.
    for (const QString& line :
         {QStringLiteral("データ名：ONE.LZH"), QStringLiteral("1"), QStringLiteral("  フォーラム名：FGAME"),
          QStringLiteral("ライブラリ番号：3"), QStringLiteral("    データ番号：123"), QStringLiteral("説明文です。"),
          QStringLiteral("処理 (1:ダウンロード  E:終了)")})
        lfd.write(cp932::fromUnicode(line) + "\r\n");
    // Closed before the window starts, since buffered bytes would otherwise be missing from what
    // the reader sees.
    lfd.close();

    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    // The reader works in the background after the listing is shown, so the marks can be checked
    // only once it has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().readerRunning(); }, 20000));
    FileTrayModel& model = w.tray().trayModel();
    ASSERT_EQ(model.rowCount(), 2);
    // The listing runs in descending order, so record 1 is in row 1.
    const DataRecord* one = model.recordAt(1);
    ASSERT_EQ(model.text(1, FileTrayModel::NameColumn), "ONE.LZH");
    EXPECT_NE(one->ExplStart, -1);
    EXPECT_NE(one->State, State::Listed);
    // The row's image has to follow the record's new state; marking the record alone would leave
    // the old image in the list.
    EXPECT_EQ(model.rowAt(1).image, StateIcon(one->State).image);
    // Forum and library come from the block: FGAME and 3 are not in the listing, which was written
    // with number and name alone.
    EXPECT_EQ(model.text(1, FileTrayModel::ForumColumn), "FGAME");
    EXPECT_EQ(model.text(1, FileTrayModel::LibraryColumn), "3");
    EXPECT_EQ(model.recordAt(0)->ExplStart, -1); // TWO.LZH has no block
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("ProgressBar"))->isVisible());
    EXPECT_TRUE(w.prompt.events().empty());
    // The viewer shows the block of a record that has one.
    w.tray().deselectAll();
    w.tray().selectRow(1);
    w.openExplanation();
    EXPECT_TRUE(w.explEdit().toPlainText().startsWith(QStringLiteral("データ名：ONE.LZH")));
}

TEST(TQmapMainDataList, FilesThatAreNotListingsGiveTheErrorBoxAndNothingElse)
{
    QByteArray binary;
    // 37 is odd, so the low byte runs through all 256 values before it repeats, 16 times in 4096
    // bytes. Zero bytes and line breaks are among them.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    // The two megabytes run on from the first record's line, so they belong to its name. The file
    // is still a listing and gives one row.
    const QByteArray huge = listingLine(1, "HUGE.LZH") + QByteArray(2 * 1024 * 1024, 'x');
    struct Case {
        const char* label;
        QByteArray bytes;
        // 0 and above is the number of rows expected without any box. The empty file therefore
        // opens as a listing with no rows and is not an error.
        int rows; // -1: the format error box
    } cases[] = {
        {"binary", binary, -1},
        {"utf-8 text", QStringLiteral("これはUTF-8の文章です\r\n二行目").toUtf8(), -1},
        {"no blank after the number", "12345\r\n", -1},
        {"number above the table", listingLine(10000, "BIG.LZH"), -1},
        {"number zero", listingLine(0, "ZERO.LZH"), -1},
        {"a huge name", huge, 1},
        {"empty file", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        const QString path =
            writeSandboxFile(QStringLiteral("logs/bad-%1.log").arg(QString::fromLatin1(c.label)), c.bytes);
        // A window for each case, so that a box or a table from the case before cannot count in
        // this one.
        TestWindow w;
        w.session().context().CurrentLogFile = path;
        w.session().runCommand([&] { w.session().openListing(); });
        if (c.rows < 0) {
            ASSERT_EQ(w.prompt.boxes().size(), 1u) << c.label;
            EXPECT_EQ(w.prompt.boxes()[0].text, path + QStringLiteral("は、ﾗｲﾌﾞﾗﾘ形式のﾌｧｲﾙではありません")) << c.label;
            EXPECT_EQ(w.session().table().MaxDataNo(), 0) << c.label;
        } else {
            EXPECT_TRUE(w.prompt.boxes().empty()) << c.label;
            EXPECT_EQ(w.tray().rowCount(), c.rows) << c.label;
        }
        // Whatever happened, closing never damages the file.
        const QByteArray before = readAll(path);
        EXPECT_TRUE(w->close()) << c.label;
        // The bytes are compared where no row was loaded. For the huge name, which gives one row,
        // the close itself is what is checked.
        if (c.rows <= 0) {
            EXPECT_EQ(readAll(path), before) << c.label;
        }
    }
}

TEST(TQmapMainDataList, TheViewerComesBackAfterARestartAsItWasLeft)
{
    // Split mode: as stored, also after the first show has opened its listing. Full switch:
    // the list, since the item being read is not kept and the list is where to find it again.
    struct Case {
        const char* name;
        bool fullChange;
        bool leftOpen;
        // Differs from leftOpen in the full switch alone, where the viewer left open does not come
        // back.
        bool reopened;
    } cases[] = {
        {"split, left open", false, true, true},
        {"split, left closed", false, false, false},
        {"full switch, left open", true, true, false},
    };
    const QString path = sampleListing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each round, because the first window of the round before stored its own state.
        freshOwnSettings();
        {
            Registry own(QStringLiteral("Quillmap"));
            own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), c.fullChange);
            // The viewer is stored as closed in every case, so one that is open in the second
            // window can have come only from what the first one left behind.
            own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), false);
        }
        {
            // The scope ends the first window before the second is built, as a restart would: the
            // two share nothing but the settings and the listing.
            TestWindow first({path});
            ASSERT_TRUE(first.showAndSettle());
            ASSERT_FALSE(first.explEdit().isVisible());
            first.tray().trayModel().recordAt(0)->ExplStart = 0; // Open1Click opens on an explanation
            if (c.leftOpen)
                first.openExplanation();
            // Makes sure the first window was really left as the case says before its state is
            // stored.
            ASSERT_EQ(first.explEdit().isVisible(), c.leftOpen);
            ASSERT_TRUE(first->close());
        }
        TestWindow second({path});
        ASSERT_TRUE(second.showAndSettle());
        ASSERT_GT(second.tray().rowCount(), 0);
        EXPECT_EQ(second.explEdit().isVisible(), c.reopened);
        // The menu item's check mark has to agree with the viewer after the restart, or the first
        // use of the command would seem to do nothing.
        EXPECT_EQ(second.command(Command::ToggleViewer)->isChecked(), c.reopened);
        EXPECT_TRUE(second.tray().isVisible());
        EXPECT_TRUE(second.prompt.events().empty());
    }
    freshOwnSettings();
}

TEST(TQmapMainDataList, TheSelectedRecordShowsAsSoonAsTheReaderMarksIt)
{
    // A file-find listing of 40 items, each with a block; the selected first item's block comes
    // first, the others' follow.
    QList<QByteArray> lines;
    QByteArray file;
    const QByteArray answer = cp932::fromUnicode(QStringLiteral("：2")) + "\r\n";
    for (int slot = 1; slot <= 40; ++slot) {
        // Two digits with a leading zero, so slot 1 is F01.LZH and slot 40 is F40.LZH.
        const QString name = QStringLiteral("F%1.LZH").arg(slot, 2, 10, QLatin1Char('0'));
        lines << listingLine(slot, name);
        file += explanationBlock(name, slot, 3) + answer;
    }
    const QString path = writeListing(QStringLiteral("logs/marks.log"), lines);
    // Both files are complete before openListing, so the reader finds the blocks on its first
    // pass. Forty of them keep it busy after the first record has been marked.
    writeSandboxFile(QStringLiteral("logs/marks.lfd"), file);
    freshOwnSettings();
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
        own.writeBool(QStringLiteral("Env"), QStringLiteral("ExplEditDisp"), true);
    }
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    ExplanationViewer& viewer = w.explEdit();
    ASSERT_TRUE(viewer.isVisible());
    QAction* padf1 = w.command(Command::ReserveForumDownload);

    // Each time the viewer's text turns into an explanation: was the reader still running,
    // and was the forum download offered?
    struct Shown {
        bool readerRunning;
        bool forumDownload;
    };
    std::vector<Shown> shown;
    QString last;
    // Listens for changes of the viewer's text before the listing is opened, so that the first
    // show is not missed. The slot runs in the middle of the change and notes the state at that
    // moment.
    QObject::connect(&viewer, &QTextEdit::textChanged, &viewer, [&] {
        const QString text = viewer.toPlainText();
        // Qt also gives this signal for changes of format, which leave the text as it was. They
        // are not shows.
        if (text == last)
            return;
        last = text;
        // An empty text is remembered in last but not counted. An explanation that was cleared and
        // shown again would therefore be counted twice.
        if (!text.isEmpty())
            shown.push_back({w.session().readerRunning(), padf1->isVisible()});
    });

    w.session().context().IsFileFindContext = true;
    w.session().context().CurrentLogFile = path;
    w.session().openListing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().readerRunning(); }, 20000));
    ASSERT_EQ(w.tray().selectedRows(), QList<int>({0}));
    const DataRecord& first = *w.tray().trayModel().recordAt(0);
    ASSERT_NE(first.ExplStart, -1);
    // The viewer must hold the first record's block as cut out of the file by the start the reader
    // set.
    EXPECT_EQ(viewer.toPlainText(), shownText(file, first));
    // Shown once, while the reader still ran: not again for each record read after it.
    ASSERT_EQ(shown.size(), 1u);
    // True means that the show came while later records were still being read; one put off until
    // the reader's end would find it stopped.
    EXPECT_TRUE(shown[0].readerRunning);
    EXPECT_TRUE(shown[0].forumDownload);
    EXPECT_TRUE(padf1->isVisible());
    EXPECT_TRUE(w.prompt.events().empty());
    // shown and last are declared after w and so would be destroyed before it. The window goes
    // here, while the slot's references to them are still good.
    w.window.reset();
    freshOwnSettings();
}
