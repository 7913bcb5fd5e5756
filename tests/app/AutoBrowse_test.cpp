// The main window during Tidewire's automatic browsing: the close that hides instead of
// ending, the notice to Tidewire, the watch timer that ends the program once browsing is over,
// and Esc on the relabelled exit item.
#include "AppTestSupport.h"

#include "comms/TidewireFixture.h"
#include "platform/NamedMutex.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Holding a mutex of this name is what stands for running browsing in these tests: creating it
// starts a walk and closing it ends one. A test of the plain close needs it absent.
const QString BrowseMutex = QStringLiteral("hTDWAutoBrowse");

// Tidewire naming `log` as its current library; `notify` is its answer to "notice at close?".
void serveContext(FakeTidewire& tidewire, const QString& log, qint64 notify)
{
    // The fake listens inside the test's own process, so the process number it gives is the
    // test's.
    tidewire.setNumber(comms::ProcessCheck, QCoreApplication::applicationPid());
    tidewire.setText(comms::ContextKind, "4");
    tidewire.setText(comms::ForumTitle, cp932::fromUnicode(u"サンプル"));
    tidewire.setText(comms::LibraryTitle, cp932::fromUnicode(u"ツール"));
    tidewire.setText(comms::LibraryNumber, "1");
    tidewire.setText(comms::ForumGo, "FSAMPLE");
    tidewire.setText(comms::LogFilePath, cp932::fromUnicode(log));
    tidewire.setNumber(comms::CloseNoticeWanted, notify);
}

// Keeps only the close notices, since other messages may reach the fake too. The list is empty
// until one has been delivered, so a caller lets the event loop run before it counts.
QList<BusMessage> closeNotices(const FakeTidewire& tidewire)
{
    QList<BusMessage> notices;
    for (const BusMessage& m : tidewire.received())
        if (m.number == comms::CloseNotice)
            notices.append(m);
    return notices;
}

// Null until the window has a timer of this name, which tells a window that never began to watch
// from one whose timer has stopped. The window owns the timer, so the pointer must not outlive
// `w`.
QTimer* watchTimer(TestWindow& w) { return w->findChild<QTimer*>(QStringLiteral("TDWAutoBrowseWatchTimer")); }

// A blank line, which the program does not write back: its absence shows a write-back.
const QByteArray Unwritten = "\r\n";

// A failed ASSERT here returns from this helper only; the calling test is marked as failed but
// runs on.
void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(AutoBrowse, ACloseWithoutBrowsingFlushesWritesBackReleasesAndEnds)
{
    // With the mutex present, the close below would hide the window and return false.
    ASSERT_FALSE(NamedMutex::exists(BrowseMutex));
    const QString path = writeListing(QStringLiteral("browse/plain.log"), {listingLine(1, "ONE.LZH"), ""});
    FakeTidewire tidewire;
    // The answer is 1, so a missing notice below comes from browsing not running and not from
    // Tidewire declining it.
    serveContext(tidewire, path, 1);
    ASSERT_TRUE(tidewire.listen());
    TestWindow w;
    int flushes = 0;
    w.session().setReservationFlush([&] { ++flushes; });
    ASSERT_TRUE(w.showAndSettle());
    // No path is passed to the window, so this row can only come from the log that Tidewire names.
    ASSERT_EQ(w.tray().rowCount(), 1);
    QSignalSpy ended(w.window.get(), &TQmapMain::autoBrowseEnded);

    EXPECT_TRUE(w->close());
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    // Lets the event loop run, so that a notice sent by mistake could arrive; checked at once, the
    // empty list would prove little.
    QTest::qWait(100);
    EXPECT_TRUE(closeNotices(tidewire).isEmpty()) << "Tidewire is told only while it browses";
    EXPECT_EQ(watchTimer(w), nullptr);
    EXPECT_EQ(ended.count(), 0);
}

TEST(AutoBrowse, ACloseWhileBrowsingHidesTellsTidewireWhenAskedAndStartsTheWatch)
{
    struct Case {
        const char* name;
        qint64 notify;        // Tidewire's answer to "notice at close?"
        bool tidewireAtClose; // its window still there when the window closes
        bool noticed;
    };
    // 0x100 is 256: not zero, but its low byte is 0, so it counts as no. A plain test against zero
    // would send a notice in that case.
    const Case cases[] = {
        {"no notice wanted", 0, true, false},
        {"notice wanted", 1, true, true},
        {"only the low byte counts", 0x100, true, false},
        {"notice wanted, Tidewire gone", 1, false, false},
    };
    // Held across all the cases, as none of them ends the browsing; each has its own Tidewire and
    // window.
    NamedMutex browsing;
    ASSERT_TRUE(browsing.create(BrowseMutex));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeListing(QStringLiteral("browse/hide.log"), {listingLine(2, "TWO.LZH"), ""});
        FakeTidewire tidewire;
        serveContext(tidewire, path, c.notify);
        ASSERT_TRUE(tidewire.listen());
        TestWindow w;
        int flushes = 0;
        w.session().setReservationFlush([&] { ++flushes; });
        ASSERT_TRUE(w.showAndSettle());
        ASSERT_EQ(w.tray().rowCount(), 1);
        // Tidewire goes only after the first show, because the window needs its context to open
        // the listing. The close must then manage without a receiver and without showing a box.
        if (!c.tidewireAtClose)
            tidewire.close();

        // Qt returns false when the close event is refused, so the window is hidden by its own
        // code and the program lives on.
        EXPECT_FALSE(w->close());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(flushes, 1);
        EXPECT_EQ(readAll(path), listingLine(2, "TWO.LZH") + "\r\n");
        EXPECT_EQ(w.session().table().MaxDataNo(), 0);
        QTimer* timer = watchTimer(w);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        // In milliseconds. The waits of 1300 and 3000 in the tick test are chosen around this
        // interval and have to change with it.
        EXPECT_EQ(timer->interval(), 1000);

        // The hidden window can still be found on the bus, and its handle is what the notice
        // carries in lParam.
        const auto self = WindowBus::findWindow(comms::QuillmapWindowClass);
        ASSERT_TRUE(self.has_value());
        if (c.noticed) {
            ASSERT_TRUE(waitFor([&] { return !closeNotices(tidewire).isEmpty(); }, 5000));
            const BusMessage notice = closeNotices(tidewire).first();
            EXPECT_EQ(notice.wParam, 0u);
            EXPECT_EQ(notice.lParam, self->handle);
        } else {
            QTest::qWait(200);
        }
        EXPECT_EQ(closeNotices(tidewire).size(), c.noticed ? 1 : 0);
        EXPECT_TRUE(w.prompt.events().empty());
    }
}

TEST(AutoBrowse, TheEndOfBrowsingClosesTheProgramAtTheNextTick)
{
    struct Case {
        const char* name;
        bool nextLibraryShown; // the activation brought the next library before browsing ended
    };
    const Case cases[] = {{"while hidden", false}, {"while looking at the next library", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, since each one ends its browsing by closing it.
        NamedMutex browsing;
        ASSERT_TRUE(browsing.create(BrowseMutex));
        const QString path = writeListing(QStringLiteral("browse/tick.log"), {listingLine(3, "THREE.LZH"), ""});
        FakeTidewire tidewire;
        serveContext(tidewire, path, 1);
        ASSERT_TRUE(tidewire.listen());
        TestWindow w;
        int flushes = 0;
        w.session().setReservationFlush([&] { ++flushes; });
        ASSERT_TRUE(w.showAndSettle());
        QSignalSpy ended(w.window.get(), &TQmapMain::autoBrowseEnded);
        ASSERT_FALSE(w->close());
        ASSERT_FALSE(w->isVisible());
        ASSERT_EQ(flushes, 1);
        if (c.nextLibraryShown) {
            // Tidewire still names the same log, so the "next library" is this file read again,
            // with its one line.
            w.session().ActivateMessage();
            ASSERT_TRUE(w->isVisible());
            ASSERT_EQ(w.tray().rowCount(), 1);
        }
        // Written after the close: a second write-back would drop the blank line.
        appendFile(path, Unwritten);
        const QByteArray onDisk = readAll(path);

        // Ticks while browsing runs change nothing.
        QTest::qWait(1300);
        // The wait is longer than one interval, so at least one tick has found the mutex still
        // there.
        EXPECT_EQ(ended.count(), 0);
        EXPECT_FALSE(w.session().isWindowClosed());
        EXPECT_EQ(w->isVisible(), c.nextLibraryShown);

        browsing.close();
        ASSERT_TRUE(ended.wait(3000)) << "no tick closed the window";
        EXPECT_TRUE(w.session().isWindowClosed());
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(watchTimer(w)->isActive());
        // One flush came from the close that hid the window, the second from the tick that ended
        // it, even with no listing open.
        EXPECT_EQ(flushes, 2);
        EXPECT_EQ(w.session().table().MaxDataNo(), 0);
        // The shown listing was read before the blank line was appended, so writing it back drops
        // that line. The hidden window's table was emptied by the first close, and the file must
        // keep the appended line.
        if (c.nextLibraryShown) {
            EXPECT_EQ(readAll(path), listingLine(3, "THREE.LZH") + "\r\n") << "the listing shown is written back";
        } else {
            EXPECT_EQ(readAll(path), onDisk) << "the hidden window had nothing to write";
        }
        EXPECT_TRUE(w.prompt.events().empty());
    }
}

TEST(AutoBrowse, EscOnTheRelabelledExitItemRequestsTheClose)
{
    struct Case {
        const char* name;
        bool browsing;
    };
    const Case cases[] = {{"browsing: Esc closes, which hides", true}, {"not browsing: Esc is no shortcut", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedMutex browsing;
        if (c.browsing) {
            // In the other case the object stays without a mutex, so the window sees no browsing.
            ASSERT_TRUE(browsing.create(BrowseMutex));
        }
        const QString path = writeListing(QStringLiteral("browse/esc.log"), {listingLine(4, "FOUR.LZH"), ""});
        TestWindow w({path});
        ASSERT_TRUE(w.showAndSettle());
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QAction* exitItem = w.command(Command::Quit);
        EXPECT_EQ(exitItem->text(), c.browsing ? "自動観覧を進める(&P)" : "ｸｲﾙﾏｯﾌﾟの終了(&X)");

        // The key goes to the focused widget, as a real one would, or to the window itself when
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(), Qt::Key_Escape);
        // One flag decides all three: while browsing, Esc hides the window, closes the listing and
        // starts the watch; otherwise nothing changes.
        EXPECT_EQ(w->isVisible(), !c.browsing);
        EXPECT_EQ(w.session().listingOpen(), !c.browsing);
        EXPECT_EQ(watchTimer(w) != nullptr, c.browsing);
        if (c.browsing) {
            // Esc does what a click on the item does.
            w->show();
            exitItem->trigger();
            EXPECT_FALSE(w->isVisible());
        }
    }
}

TEST(AutoBrowse, AWalkStartedWhileTheWindowIsOpenTakesTheBrowsingFormAtItsFirstActivation)
{
    const QString path = writeListing(QStringLiteral("browse/open.log"), {listingLine(2, "TWO.LZH"), ""});
    FakeTidewire tidewire;
    serveContext(tidewire, path, 0);
    ASSERT_TRUE(tidewire.listen());
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QAction* exitItem = w.command(Command::Quit);
    ASSERT_EQ(exitItem->text(), "ｸｲﾙﾏｯﾌﾟの終了(&X)");

    // Tidewire starts a walk and sends its first library while the window is still shown.
    NamedMutex browsing;
    ASSERT_TRUE(browsing.create(BrowseMutex));
    // The window opened with the plain exit label. Creating the mutex does not tell it anything,
    // so this activation is where it takes the new label and the Esc shortcut.
    w.session().ActivateMessage();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(exitItem->text(), "自動観覧を進める(&P)");
    EXPECT_EQ(exitItem->shortcut(), QKeySequence(Qt::Key_Escape));

    // So the first Esc moves on.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_NE(watchTimer(w), nullptr);
}
