// Searches started from the window: the result tab and its pages, the tab keys, the searching
// dialog's stop, and what a running search refuses.
#include "AppTestSupport.h"
#include "support/PipeLog.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "search/ui/TSearchDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// A library log of `count` items, numbered from `count` down to 1 as the host lists them.
RangeEntry libraryOf(int count, const QString& name = QStringLiteral("LIB1.LOG"), qint32 library = 1)
{
    // Position and number run in opposite directions: with 101 items, H101 is the first line and
    // H1 the last. Several page checks below depend on this.
    QList<QByteArray> lines;
    for (int n = count; n >= 1; --n)
        lines << listingLine(n, QStringLiteral("H%1.LZH").arg(n));
    // The logs share one folder, so a test that needs two different libraries has to pass two
    // different names.
    return {writeListing(QStringLiteral("log/FA/") + name, lines), "FA", library};
}

// The window's page bar and tabs.
struct PageBar {
    // Finds the widgets once by object name. The pointers belong to the window, so a PageBar must
    // not be used after its window is gone.
    explicit PageBar(TQmapMain& w)
        : panel(w.findChild<QWidget*>(QStringLiteral("PageContPanel"))),
          prev(w.findChild<QPushButton*>(QStringLiteral("PrevButton"))),
          next(w.findChild<QPushButton*>(QStringLiteral("NextButton"))),
          all(w.findChild<QPushButton*>(QStringLiteral("SearchAllDispButton"))),
          label(w.findChild<QLabel*>(QStringLiteral("PageDispPanel"))),
          tabs(w.findChild<QTabBar*>(QStringLiteral("TabControl1")))
    {
        // An expectation, because googletest's fatal assertions return from the function and
        // cannot be used in a constructor. A missing widget is reported here, but the test goes
        // on.
        EXPECT_TRUE(panel && prev && next && all && label && tabs);
    }
    // Asks whether the panel itself was hidden. isVisible() would also depend on its parents being
    // shown.
    bool shown() const { return !panel->isHidden(); }
    QWidget* panel;
    QPushButton* prev;
    QPushButton* next;
    QPushButton* all;
    QLabel* label;
    QTabBar* tabs;
};

// Starts a search from the window and waits until its hits show.
bool searchAndWait(TestWindow& w, const SearchCriteria& criteria, const SearchRange& range)
{
    w.searchPresenter().startSearch(criteria, range);
    return waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000);
}

// The HitList positions of the rows shown, first and last.
std::pair<int, int> shownPositions(TestWindow& w)
{
    // Turns the first and last row shown into their places in the hit list, comparing record
    // pointers and not names. Hits count from 1 and rows from 0; a record that is no hit gives -1,
    // and an empty list gives {0, 0}.
    const HitList& hits = w.session().hitList();
    const auto positionOf = [&](const DataRecord* r) {
        for (int i = 1; i <= hits.HitCount(); ++i)
            if (hits.at(i) == r)
                return i;
        return -1;
    };
    FileTrayModel& model = w.tray().trayModel();
    if (model.rowCount() == 0)
        return {0, 0};
    return {positionOf(model.recordAt(0)), positionOf(model.recordAt(model.rowCount() - 1))};
}

void pressTabKey(TestWindow& w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The key goes to whichever widget has the focus, as a real key press would, and to the list
    // if none has it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w.tray();
    QTest::keyClick(target, key, modifiers);
}

} // namespace

// Pages through results of different sizes in one window. The sizes lie around the page limit of
// 100: exactly one page, one hit more, exactly two pages, and a part-filled third page.
TEST(TQmapMainSearch, PagesOfTheResultTab)
{
    // The state expected after one click: the positions of the first and last hit shown, whether
    // the bar and its two buttons are available, and the page label.
    struct Step {
        const char* click; // "" for the state after the search
        int first, last;
        bool bar, prev, next;
        const char* label;
    };
    struct Case {
        int hits;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {250,
         {{"", 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/3"},
          {"next", 101, 200, true, true, true, "ﾍﾟｰｼﾞ 2/3"},
          {"next", 201, 250, true, true, false, "ﾍﾟｰｼﾞ 3/3"},
          {"prev", 101, 200, true, true, true, "ﾍﾟｰｼﾞ 2/3"}}},
        {200, {{"", 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/2"}, {"next", 101, 200, true, true, false, "ﾍﾟｰｼﾞ 2/2"}}},
        {100, {{"", 1, 100, false, false, false, "ﾍﾟｰｼﾞ 1/1"}}},
        {101, {{"", 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/2"}, {"next", 101, 101, true, true, false, "ﾍﾟｰｼﾞ 2/2"}}},
    };
    // Clears stored settings first, so that the default page size of 100 applies.
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    PageBar bar(*w);
    EXPECT_FALSE(bar.shown());
    EXPECT_EQ(bar.tabs->count(), 1);
    EXPECT_EQ(bar.prev->text(), QStringLiteral("前の100を表示(&P)"));
    EXPECT_EQ(bar.next->text(), QStringLiteral("次の100を表示(&N)"));
    EXPECT_EQ(bar.all->text(), QStringLiteral("すべて表示(&A)"));

    int library = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hits << " hits");
        ++library;
        // Empty criteria let every item pass, so the number of hits equals the size of the log.
        // The rising library number gives each case a log of its own.
        ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(c.hits, QStringLiteral("LIB%1.LOG").arg(library), library)}));
        ASSERT_EQ(w.session().hitList().HitCount(), c.hits);
        EXPECT_EQ(bar.tabs->count(), 2) << "the tab is added once";
        EXPECT_EQ(bar.tabs->tabText(1), QStringLiteral("検索"));
        EXPECT_EQ(bar.tabs->currentIndex(), 1);
        EXPECT_EQ(w.statusText(0), QStringLiteral("検索結果"));
        EXPECT_EQ(w.statusText(1), QStringLiteral("ﾌｧｲﾙの数 %1個").arg(c.hits));
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.label);
            // The view compares the text. Comparing the two char pointers directly would compare
            // addresses.
            if (QByteArrayView(s.click) == "next")
                QTest::mouseClick(bar.next, Qt::LeftButton);
            else if (QByteArrayView(s.click) == "prev")
                QTest::mouseClick(bar.prev, Qt::LeftButton);
            EXPECT_EQ(shownPositions(w), std::make_pair(s.first, s.last));
            // Both ends are included: the last page of 250 hits runs from 201 to 250, which makes
            // 50 rows. With the two end positions this also rules out gaps.
            EXPECT_EQ(w.tray().rowCount(), s.last - s.first + 1);
            EXPECT_EQ(bar.shown(), s.bar);
            EXPECT_EQ(bar.prev->isEnabled(), s.prev);
            EXPECT_EQ(bar.next->isEnabled(), s.next);
            EXPECT_TRUE(bar.all->isEnabled());
            EXPECT_EQ(bar.label->text(), QString::fromUtf8(s.label));
        }
    }
    // The rows are the hits': their records, "番号" the data number, the forum and library.
    FileTrayModel& model = w.tray().trayModel();
    ASSERT_GT(model.rowCount(), 0);
    // The last case ended on page two of 101 hits, where the one row is hit 101. The log lists
    // H101 first, so that hit is H1, and its ListItem is 0, the row on the page and not the place
    // among the hits.
    const DataRecord* first = model.recordAt(0);
    EXPECT_EQ(first->ListItem, 0);
    EXPECT_EQ(model.text(0, FileTrayModel::NameColumn), QStringLiteral("H1.LZH"));
    EXPECT_EQ(model.text(0, FileTrayModel::NumberColumn), QStringLiteral("1"));
    EXPECT_EQ(model.text(0, FileTrayModel::ForumColumn), QStringLiteral("FA"));
    EXPECT_EQ(model.text(0, FileTrayModel::LibraryColumn), QString::number(library));
    EXPECT_EQ(FileTrayModel::caption(FileTrayModel::ForumColumn), QStringLiteral("ﾌｫｰﾗﾑ"));
    EXPECT_EQ(FileTrayModel::caption(FileTrayModel::LibraryColumn), QStringLiteral("LIB"));
}

// A new page size from the settings shows the page again at once: the page that was shown
// keeps its first hit, and no hit is skipped by the next page.
TEST(TQmapMainSearch, ANewPageSizeShowsThePageAgainFromItsFirstHit)
{
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    PageBar bar(*w);
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(250)}));
    const auto pageSizeSaved = [&](const char* size) {
        Registry(QStringLiteral("Quillmap"))
            .writeString(QStringLiteral("Env"), QStringLiteral("PageOffset"), QString::fromLatin1(size));
        w.searchPresenter().readPageSize(); // as the settings dialog's OK does
    };
    pageSizeSaved("1");
    EXPECT_EQ(shownPositions(w), std::make_pair(1, 1));
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 1/250"));
    pageSizeSaved("100");
    EXPECT_EQ(shownPositions(w), std::make_pair(1, 100));
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 1/3"));
    QTest::mouseClick(bar.next, Qt::LeftButton);
    EXPECT_EQ(shownPositions(w), std::make_pair(101, 200));
    pageSizeSaved("30");
    EXPECT_EQ(shownPositions(w), std::make_pair(101, 130));
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 4/9"));
    EXPECT_EQ(bar.next->text(), QStringLiteral("次の30を表示(&N)"));

    // On the data list tab nothing is shown again until the results are chosen.
    bar.tabs->setCurrentIndex(0);
    pageSizeSaved("50");
    EXPECT_EQ(w.tray().rowCount(), 0);
    bar.tabs->setCurrentIndex(1);
    EXPECT_EQ(shownPositions(w), std::make_pair(101, 150));
}

TEST(TQmapMainSearch, AllShowsEveryHitAndTheDataListAndBackReturnsToPageOne)
{
    freshOwnSettings();
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeColor(QStringLiteral("Env"), QStringLiteral("Color1"), 0x000000FF); // red
        own.writeColor(QStringLiteral("Env"), QStringLiteral("Color2"), 0x0000FF00); // green
    }
    const QString listing =
        writeListing(QStringLiteral("logs/open.log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    TestWindow w({listing});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.tray().rowCount(), 2);
    PageBar bar(*w);
    QAction* viewer = w.command(Command::ToggleViewer);
    if (!viewer->isChecked())
        viewer->trigger();
    ASSERT_TRUE(viewer->isChecked());
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(250)}));
    EXPECT_FALSE(viewer->isChecked()) << "the result page closes the explanation viewer";
    EXPECT_TRUE(w.explEdit().isHidden());
    EXPECT_EQ(w.tray().palette().color(QPalette::Base), QColor(0, 255, 0)) << "the search list's colour";
    QTest::mouseClick(bar.next, Qt::LeftButton);
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 2/3"));

    QTest::mouseClick(bar.all, Qt::LeftButton);
    EXPECT_EQ(w.tray().rowCount(), 250);
    EXPECT_EQ(shownPositions(w), std::make_pair(1, 250));
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(bar.prev->isEnabled());
    EXPECT_FALSE(bar.next->isEnabled());
    EXPECT_FALSE(bar.all->isEnabled());

    bar.tabs->setCurrentIndex(0); // as a click on the tab
    EXPECT_EQ(w.tray().rowCount(), 2);
    EXPECT_EQ(w.tray().trayModel().recordAt(0), w.session().table().at(2));
    EXPECT_EQ(w.tray().palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_FALSE(bar.shown());
    bar.tabs->setCurrentIndex(1);
    EXPECT_EQ(shownPositions(w), std::make_pair(1, 100));
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 1/3"));
    EXPECT_TRUE(bar.next->isEnabled());

    // Back to the data list and to the results again without All: the page shown stays.
    QTest::mouseClick(bar.next, Qt::LeftButton);
    bar.tabs->setCurrentIndex(0);
    bar.tabs->setCurrentIndex(1);
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 2/3"));

    // A click that lands after the tab changed (an Alt key clicks a moment later) leaves the
    // data list as it is.
    bar.tabs->setCurrentIndex(0);
    for (QPushButton* button : {bar.all, bar.next, bar.prev})
        button->click();
    EXPECT_EQ(w.tray().rowCount(), 2);
    EXPECT_EQ(w.tray().trayModel().recordAt(0), w.session().table().at(2));
}

TEST(TQmapMainSearch, CtrlTabTogglesTheTabsOnlyWhenThereAreTwo)
{
    freshOwnSettings();
    const QString listing =
        writeListing(QStringLiteral("logs/open.log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    TestWindow w({listing});
    ASSERT_TRUE(w.showAndSettle());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    PageBar bar(*w);

    pressTabKey(w, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar.tabs->count(), 1);
    EXPECT_EQ(bar.tabs->currentIndex(), 0);
    EXPECT_EQ(w.tray().rowCount(), 2);

    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(150)}));
    ASSERT_EQ(bar.tabs->currentIndex(), 1);
    QTest::mouseClick(bar.next, Qt::LeftButton);
    ASSERT_EQ(w.tray().rowCount(), 50);

    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
        int rows;
    };
    const Press presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 1, 50},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, 50}, // Shift+Tab as keyboards send it
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(testing::Message() << "to tab " << p.tab);
        pressTabKey(w, p.key, p.modifiers);
        EXPECT_EQ(bar.tabs->currentIndex(), p.tab);
        EXPECT_EQ(w.tray().rowCount(), p.rows) << "the list is drawn again";
        EXPECT_EQ(w.statusText(0), p.tab == 1 ? QStringLiteral("検索結果") : QStringLiteral("ﾌｫｰﾗﾑ名称不明"));
    }
}

TEST(TQmapMainSearch, ASecondSearchReplacesTheListOnlyWhenItFinishes)
{
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    PageBar bar(*w);
    const SearchRange range{libraryOf(250)};
    ASSERT_TRUE(searchAndWait(w, {}, range));
    ASSERT_EQ(w.tray().rowCount(), 100);
    std::vector<const DataRecord*> before;
    for (int r = 0; r < w.tray().rowCount(); ++r)
        before.push_back(w.tray().trayModel().recordAt(r));

    // Find and a command on the selected records, enabled as their handlers' binding does.
    QAction* find = w.command(Command::Find);
    QAction* copy = w.command(Command::CopyIntroduction, CommandPlace::FileTrayPopup);
    find->setEnabled(true);
    copy->setEnabled(true);
    SearchCriteria criteria;
    criteria.Substring = "H1";
    w.searchPresenter().startSearch(criteria, range);
    EXPECT_EQ(w.statusText(1), QStringLiteral("検索中!"));
    EXPECT_TRUE(w.searchPresenter().searchRunning());
    // Without the event loop the window does not take the hits over, however far the worker
    // has come: let it end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(w.tray().rowCount(), 100);
    QByteArray names;
    for (int r = 0; r < w.tray().rowCount(); ++r) {
        const DataRecord* record = w.tray().trayModel().recordAt(r);
        EXPECT_EQ(record, before[static_cast<size_t>(r)]);
        names += record->Name.view(); // a freed record is a use after free here
    }
    EXPECT_TRUE(names.startsWith("H250.LZHH249.LZH"));
    EXPECT_FALSE(find->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    copy->setEnabled(true); // whoever enables it meanwhile is not obeyed until the end
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(bar.tabs->isEnabled());
    EXPECT_FALSE(bar.next->isEnabled());
    w.searchPresenter().startSearch({}, range); // refused: one search at a time, the first goes on

    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 20000));
    // H1, H10 … H19, H100 … H199: 111 hits.
    EXPECT_EQ(w.session().hitList().HitCount(), 111);
    EXPECT_EQ(w.tray().rowCount(), 100);
    EXPECT_EQ(bar.tabs->count(), 2);
    EXPECT_EQ(w.statusText(1), QStringLiteral("ﾌｧｲﾙの数 111個"));
    EXPECT_TRUE(find->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(bar.tabs->isEnabled());

    // A narrowing search reads the hits shown and keeps those that pass.
    SearchCriteria narrow;
    narrow.Narrow = true;
    narrow.Substring = "H19";
    ASSERT_TRUE(searchAndWait(w, narrow, {}));
    EXPECT_EQ(w.session().hitList().HitCount(), 11); // H19, H190 … H199
    EXPECT_EQ(w.tray().rowCount(), 11);
    EXPECT_FALSE(bar.shown());
}

TEST(TQmapMainSearch, WhileASearchRunsTheTabKeysAreRefusedAndSaySo)
{
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    PageBar bar(*w);
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(3)}));
    const QString pipePath = sandboxDir() + QStringLiteral("/log/FA/LIB9.LOG");
    PipeLog pipe(pipePath);
    w.searchPresenter().startSearch({}, {{pipePath, "FA", 9}});
    // The keys go to the active window: the searching dialog takes them when it comes, and the
    // window has them only once its activation has come back (both arrive later, under load
    // much later). The user clicks back into the window while the dialog is up.
    ASSERT_TRUE(waitFor(
        [&] {
            auto* dialog = w->findChild<TSearchDlg*>();
            return dialog && QApplication::activeWindow() == dialog;
        },
        10000));
    ASSERT_TRUE(w.takeKeys());
    w.setStatusText(0, {});
    pressTabKey(w, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar.tabs->currentIndex(), 1);
    EXPECT_TRUE(w.statusText(0).startsWith(QStringLiteral("検索中は"))) << w.statusText(0).toStdString();
    // The reader may not have opened the pipe yet: it must find a writer there.
    w.session().search().requestStop();
    pipe.write(QByteArray("-- no item here --\r\n").repeated(1000));
    ASSERT_TRUE(
        waitFor([&] { return !w.searchPresenter().searchRunning() && w->findChild<TSearchDlg*>() == nullptr; }, 20000));
    ASSERT_TRUE(w.waitForKeys());
    pressTabKey(w, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(bar.tabs->currentIndex(), 0);
}

TEST(TQmapMainSearch, AStoredPageSizeOfZeroPagesByTheDefaultAndAReReadPagesAnew)
{
    // The paging itself shows every hit on one page for a size of 0 or less; the setting
    // never hands it one.
    freshOwnSettings();
    Registry(QStringLiteral("Quillmap")).writeInteger(QStringLiteral("Env"), QStringLiteral("PageOffset"), 0);
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    PageBar bar(*w);
    EXPECT_EQ(bar.prev->text(), QStringLiteral("前の100を表示(&P)"));
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(250)}));
    EXPECT_EQ(w.tray().rowCount(), 100);
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 1/3"));

    // The settings dialog's save: the window reads the page size again.
    Registry(QStringLiteral("Quillmap")).writeInteger(QStringLiteral("Env"), QStringLiteral("PageOffset"), 40);
    w.searchPresenter().readPageSize();
    EXPECT_EQ(w.pageSize(), 40);
    EXPECT_EQ(bar.prev->text(), QStringLiteral("前の40を表示(&P)"));
    EXPECT_EQ(bar.next->text(), QStringLiteral("次の40を表示(&N)"));
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(250)}));
    EXPECT_EQ(w.tray().rowCount(), 40);
    EXPECT_EQ(bar.label->text(), QStringLiteral("ﾍﾟｰｼﾞ 1/7"));
}

TEST(TQmapMainSearch, TheSearchingDialogsStopEndsEarlyWithTheHitsFoundSoFar)
{
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    const QString pipePath = sandboxDir() + QStringLiteral("/log/FA/LIB2.LOG");
    const RangeEntry first = libraryOf(3);
    PipeLog pipe(pipePath);
    // Without the stop the search would wait for the end of the pipe's log.
    w.searchPresenter().startSearch({}, {first, {pipePath, "FA", 2}});

    TSearchDlg* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = w->findChild<TSearchDlg*>()) != nullptr; }, 10000));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("検索中"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("検索しています..."));
    auto* hits = dialog->findChild<QLabel*>(QStringLiteral("HitsLabel"));
    // The first library is found while the pipe's log keeps the search waiting.
    ASSERT_TRUE(waitFor([&] { return hits->text() == QStringLiteral("見つかったﾃﾞｰﾀ: 3個"); }, 10000))
        << hits->text().toStdString();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopButton")), Qt::LeftButton);
    pipe.write(QByteArray("-- no item here --\r\n").repeated(1000)); // wakes the waiting reader

    ASSERT_TRUE(waitFor([&] { return !w.searchPresenter().searchRunning(); }, 10000)) << "the stop was not answered";
    EXPECT_TRUE(waitFor([&] { return w->findChild<TSearchDlg*>() == nullptr; }, 5000));
    EXPECT_TRUE(w.session().search().lastStoppedEarly());
    EXPECT_EQ(w.session().hitList().HitCount(), 3);
    EXPECT_EQ(w.tray().rowCount(), 3);
    EXPECT_EQ(w.statusText(1), QStringLiteral("ﾌｧｲﾙの数 3個"));
    // Not to be taken for a whole search: the pipe's log was cut, the first one read.
    auto* tabs = w->findChild<QTabBar*>(QStringLiteral("TabControl1"));
    EXPECT_EQ(w.statusText(0), QStringLiteral("検索結果(中止: ﾛｸﾞ 1/2)"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("検索(中止)"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1); // the page shown again says the same
    EXPECT_EQ(w.statusText(0), QStringLiteral("検索結果(中止: ﾛｸﾞ 1/2)"));

    ASSERT_TRUE(searchAndWait(w, {}, {first}));
    EXPECT_EQ(w.statusText(0), QStringLiteral("検索結果"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("検索"));
}

// A hit found in the second of three captures of its item: Enter shows that capture, and the
// status bar says which of the three it is, also beside a long file name at the window's
// usual width.
TEST(TQmapMainSearch, AHitFoundInOneOfSeveralCapturesSaysWhichOneOnTheStatusBar)
{
    freshOwnSettings();
    const QString listing = writeListing(QStringLiteral("logs/open.log"), {listingLine(1, QStringLiteral("ONE.LZH"))});
    const QString log =
        writeListing(QStringLiteral("log/FA/LIB1.LOG"),
                     {listingLine(2, QStringLiteral("ABCDEFGHIJKLM.LZH")), listingLine(1, QStringLiteral("ONE.LZH"))});
    QByteArray lfd;
    for (const char* text : {"first", "second capture", "third"})
        lfd += sj(u"データ名：ABCDEFGHIJKLM.LZH\r\n") + listingLine(2, QStringLiteral("ABCDEFGHIJKLM.LZH")) + "\r\n"
            + text + "\r\n" + sj(u"処理 (1:ダウンロード  E:終了)\r\n：1\r\n");
    writeSandboxFile(QStringLiteral("log/FA/LIB1.lfd"), lfd);
    TestWindow w({listing});
    ASSERT_TRUE(w.showAndSettle());
    SearchCriteria criteria;
    criteria.ExplanationText = "SECOND";
    ASSERT_TRUE(searchAndWait(w, criteria, {{log, "FA", 1}}));
    ASSERT_EQ(w.tray().rowCount(), 1);
    ASSERT_TRUE(w.waitForKeys()); // Enter is a short-cut of the window's
    w.tray().setFocus();
    w.tray().selectRow(0);
    w.tray().focusRow(0);
    QTest::keyClick(&w.tray(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return w.explEdit().isVisible(); }, 5000));
    EXPECT_TRUE(w.explEdit().toPlainText().contains(QStringLiteral("second capture")));
    EXPECT_FALSE(w.explEdit().toPlainText().contains(QStringLiteral("first")));
    const QString shown = w.statusText(2);
    EXPECT_TRUE(shown.contains(QStringLiteral("ABCDEFGHIJKLM.LZH"))) << shown.toStdString();
    const qsizetype count = shown.indexOf(QStringLiteral("説明文 2/3"));
    ASSERT_GE(count, 0) << shown.toStdString();
    auto& panel = w.part<QLabel>("StatusPanel2");
    EXPECT_LE(panel.fontMetrics().horizontalAdvance(shown.left(count + 7)), panel.contentsRect().width())
        << "the count is cut off: " << shown.toStdString();
    EXPECT_EQ(panel.toolTip(), shown);
}

TEST(TQmapMainSearch, StatusPanel2NamesTheSelectedHitsFileAsTheDataListDoes)
{
    freshOwnSettings();
    const QString listing =
        writeListing(QStringLiteral("logs/open.log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    TestWindow w({listing});
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.statusText(2), QStringLiteral("TWO.LZH"));
    PageBar bar(*w);
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(3)}));
    ASSERT_EQ(bar.tabs->currentIndex(), 1);
    const auto selectedName = [&]() -> QString {
        const QList<int> rows = w.tray().selectedRows();
        return rows.size() == 1 ? cp932::toUnicode(w.tray().trayModel().recordAt(rows[0])->Name.view()) : QString();
    };
    EXPECT_EQ(w.statusText(2), selectedName()) << "not the listing's TWO.LZH";

    for (const int row : {0, 2}) {
        w.tray().deselectAll();
        w.tray().selectRow(row);
        EXPECT_EQ(w.statusText(2), cp932::toUnicode(w.tray().trayModel().recordAt(row)->Name.view()));
    }
    bar.tabs->setCurrentIndex(0);
    EXPECT_EQ(w.statusText(2), selectedName()) << "not the hit's name";
    w.tray().deselectAll();
    w.tray().selectRow(1);
    EXPECT_EQ(w.statusText(2), QStringLiteral("ONE.LZH"));
}

TEST(TQmapMainSearch, TabWalksThePageBarBetweenTheTabsAndTheList)
{
    freshOwnSettings();
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    PageBar bar(*w);
    ASSERT_TRUE(searchAndWait(w, {}, {libraryOf(250)}));
    QTest::mouseClick(bar.next, Qt::LeftButton); // page 2: both page buttons take the focus
    ASSERT_TRUE(bar.prev->isEnabled());
    ASSERT_TRUE(w.takeKeys());
    bar.tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return bar.tabs->hasFocus(); }, 5000));
    QStringList walked;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(walked, (QStringList{"PrevButton", "NextButton", "SearchAllDispButton", "FileTray"}));
}
