// The searching dialog: its texts, its moving picture, the stop, and the host that shows and
// releases it for the worker.
#include "platform/WorkerPool.h"
#include "search/ui/SearchAnimation.h"
#include "search/ui/SearchDlgHost.h"
#include "search/ui/TSearchDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace qm;

// The dialog reads its figures through the first callable, which returns the local progress.
// Assigning to progress is therefore all it takes to feed the dialog new figures: it picks them up
// by itself after a while, or at once when refresh() is called.
TEST(TSearchDlg, ShowsTheProgressAndStopsOnce)
{
    SearchProgress progress{3, 10, 42};
    int stops = 0;
    TSearchDlg dialog([&] { return progress; }, [&] { ++stops; });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("検索中"));
    EXPECT_FALSE(dialog.isModal());
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    auto* logs = dialog.findChild<QLabel*>(QStringLiteral("LogsLabel"));
    auto* hits = dialog.findChild<QLabel*>(QStringLiteral("HitsLabel"));
    auto* stop = dialog.findChild<QPushButton*>(QStringLiteral("StopButton"));
    ASSERT_TRUE(message && logs && hits && stop);
    EXPECT_EQ(message->text(), QStringLiteral("検索しています..."));
    EXPECT_EQ(logs->text(), QStringLiteral("読んだﾛｸﾞ: 3 / 10"));
    EXPECT_EQ(hits->text(), QStringLiteral("見つかったﾃﾞｰﾀ: 42個"));
    EXPECT_EQ(stop->text(), QStringLiteral("中止"));

    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("ReadBar"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible()) << "no sizes: nothing to measure by";

    // No refresh() here, so the wait passes only if the open dialog reads its figures again by
    // itself.
    progress = {.logsRead = 7, .logsTotal = 10, .hitsFound = 50, .bytesRead = 2500, .bytesTotal = 10000};
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits->text() == QStringLiteral("見つかったﾃﾞｰﾀ: 50個"); }, 5000));
    EXPECT_EQ(logs->text(), QStringLiteral("読んだﾛｸﾞ: 7 / 10"));
    EXPECT_TRUE(bar->isVisible());
    // Scaling to 10000 keeps the check free of the bar's own maximum: 25 of 100 gives 25 * 10000 /
    // 100 = 2500. Counting logs instead of bytes, 7 of 10, would give 7000.
    EXPECT_EQ(bar->value() * 10000 / bar->maximum(), 2500) << "the bar follows the bytes, within a log too";
    // bytesTotal is still 10000, so 12000 read would run past the end. The bar has to stop at its
    // maximum.
    progress.bytesRead = 12000; // a log that grew meanwhile
    dialog.refresh();
    EXPECT_EQ(bar->value(), bar->maximum());
    // The fourth member lies between hitsFound and bytesRead, so the designated list above left it
    // at zero and the text showed no explanation files. This list in turn sets both byte counts
    // back to zero.
    progress = {8, 10, 51, 4}; // explanation files read for an explanation text
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits->text() == QStringLiteral("見つかったﾃﾞｰﾀ: 51個"); }, 5000));
    EXPECT_EQ(logs->text(), QStringLiteral("読んだﾛｸﾞ: 8 / 10  説明文ﾌｧｲﾙ: 4"));

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(message->text(), QStringLiteral("中止しています..."));
    // By default QDialog hides itself on Esc. Here the key must neither do that nor count a second
    // stop after the click.
    QTest::keyClick(&dialog, Qt::Key_Escape); // Esc asks for the same stop
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(dialog.isVisible()) << "the worker closes it once the search has ended";

    // A total of zero logs selects the narrowing text instead of "0 / 0", and with no bytes to
    // measure the bar goes away again.
    progress = {0, 0, 5}; // a narrowing search reads no log
    dialog.refresh();
    EXPECT_EQ(logs->text(), QStringLiteral("前回の結果から絞り込んでいます"));
    EXPECT_FALSE(bar->isVisible());
}

TEST(TSearchDlg, TheFiguresAreNeverCut)
{
    // Many logs and explanation files, counted in the one line beside the picture.
    SearchProgress progress{3, 10, 42};
    TSearchDlg dialog([&] { return progress; }, [] {});
    dialog.show();
    auto* logs = dialog.findChild<QLabel*>(QStringLiteral("LogsLabel"));
    auto* hits = dialog.findChild<QLabel*>(QStringLiteral("HitsLabel"));
    ASSERT_TRUE(logs && hits);
    EXPECT_GE(dialog.width(), 300);
    progress = {123456, 123456, 1234567, 123456};
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits->text() == QStringLiteral("見つかったﾃﾞｰﾀ: 1234567個"); }, 5000));
    // The label's text changes before the layout has given it room, so the width needs a wait of
    // its own after the text has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logs->width() >= logs->sizeHint().width(); }, 5000))
        << logs->width() << " < " << logs->sizeHint().width() << ": " << logs->text().toStdString();
    EXPECT_GE(hits->width(), hits->sizeHint().width());
}

// Here Esc comes first, without a click before it, so it must reach the stop callable by itself.
TEST(TSearchDlg, EscapeStopsTheSearch)
{
    int stops = 0;
    TSearchDlg dialog([] { return SearchProgress{}; }, [&] { ++stops; });
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

TEST(TSearchDlg, ThePictureMovesWhileShownAndStartsAtTheFirstFrame)
{
    SearchAnimation picture;
    picture.show();
    EXPECT_EQ(picture.frame(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture.frame() >= 3; }, 5000));
    // No event runs between the grab and reading the frame number, so both belong to the same
    // frame.
    const QImage a = picture.grab().toImage();
    const int at = picture.frame();
    // Compared for a difference, not for a greater number, so the wait also ends when the frames
    // start over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture.frame() != at; }, 5000));
    EXPECT_NE(picture.grab().toImage(), a) << "each frame is drawn differently";
    picture.hide();
    const int stopped = picture.frame();
    // qWait keeps the event loop running, so a picture still moving while hidden would have
    // advanced by now.
    QTest::qWait(3 * SearchAnimation::FrameInterval);
    EXPECT_EQ(picture.frame(), stopped);
    picture.show();
    EXPECT_EQ(picture.frame(), 0);
}

TEST(SearchDlgHost, ShowsAndReleasesTheDialogForACallerOnAnotherThread)
{
    QWidget window;
    window.show();
    WorkerPool workers;
    SearchDlgHost host(
        workers, &window, [] { return SearchProgress{}; }, [] {});
    QSignalSpy shown(&host, &SearchDlgHost::dialogShown);
    QSignalSpy closed(&host, &SearchDlgHost::dialogClosed);
    // Neither call waits for this thread, which here does not run its loop until both returned.
    std::thread worker([&] {
        host.ShowSearchingDialog();
        host.CloseSearchingDialog();
    });
    worker.join();
    // The thread has finished both calls, yet no dialog exists: the requests wait for this
    // thread's event loop.
    EXPECT_EQ(host.dialog(), nullptr);
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(host.dialog(), nullptr);
    // The dialog is a child of the window, so finding none shows it was deleted and not merely
    // hidden.
    EXPECT_EQ(window.findChild<TSearchDlg*>(), nullptr);

    host.ShowSearchingDialog();
    // The spy waits for a signal emitted from now on. Even when called on the window's own thread,
    // the show must happen later, from the event loop.
    ASSERT_TRUE(shown.wait(5000));
    ASSERT_NE(host.dialog(), nullptr);
    EXPECT_EQ(host.dialog()->parentWidget(), &window);
    EXPECT_TRUE(host.dialog()->isVisible());
    host.CloseSearchingDialog();
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(host.dialog(), nullptr);
}
