// The listing session without a window: the order of opening and closing, the write-back, the
// explanation reader's rule and the activation, against a recording view.
#include "ListingFiles.h"
#include "SessionUnderTest.h"

#include "comms/TidewireFixture.h"
#include "platform/Errors.h"
#include "platform/RecordingPrompt.h"
#include "platform/WorkerPool.h"
#include "session/ListingRescue.h"
#include "session/ListingSession.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

using Session = SessionUnderTest;

// A listing in a layout the program does not write (a quoted line, a blank line), so that its
// write-back shows on disk.
QString unusualListing(const QString& name)
{
    // The full-width quote mark and the blank line are accepted on reading but not written again.
    // An untouched file therefore differs from canonicalListing(), and comparing the two tells
    // whether the write-back has happened.
    return writeListing(name, {cp932::fromUnicode(u"＞") + listingLine(2, "TWO.LZH"), "", listingLine(1, "ONE.LZH")});
}

// What unusualListing() turns into once it is written back: the same two records in the same
// order, each ended by CR LF.
QByteArray canonicalListing() { return listingLine(2, "TWO.LZH") + "\r\n" + listingLine(1, "ONE.LZH") + "\r\n"; }

// A listing of two items with an explanation file for both, so that opening it starts the reader.
QString listingWithExplanations(const QString& stem)
{
    // The session is never given this path. It finds the explanations because the file has the
    // stem of the log and lies beside it.
    writeSandboxFile(stem + QStringLiteral(".lfd"),
                     explanationBlock(QStringLiteral("TWO.LZH"), 2, 3)
                         + explanationBlock(QStringLiteral("ONE.LZH"), 1, 3));
    return writeListing(stem + QStringLiteral(".log"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
}

} // namespace

TEST(ListingSession, OpeningFillsTheListAndShowsTheFirstRecord)
{
    const QString path = unusualListing(QStringLiteral("session-open.log"));
    Session s;
    // openListing() takes no path; it opens what the context names, so CurrentLogFile has to be
    // set first.
    s.session.context().CurrentLogFile = path;
    s.session.openListing();
    // The first record is shown as part of opening only because no reader was started. With a
    // reader the view gets a plain "opened" instead.
    EXPECT_EQ(s.view.calls, QStringList({"fill", "opened+showFirst"}));
    EXPECT_EQ(s.session.table().MaxDataNo(), 2);
    // Back at 0, the waits begun while opening have all been ended.
    EXPECT_EQ(s.view.waitDepth, 0);
    EXPECT_FALSE(s.session.readerRunning()); // no explanation file
    EXPECT_TRUE(s.prompt.events().empty());
}

TEST(ListingSession, ClosingFlushesTheReservationsThenWritesBackThenReleases)
{
    const QString path = unusualListing(QStringLiteral("session-close.log"));
    const QByteArray original = readAll(path);
    Session s;
    // Holds the file's content as it was at the moment of the flush. Comparing it with the
    // original afterwards proves the order, which the view's calls alone could not, as the
    // write-back leaves no entry there.
    QByteArray onDiskAtFlush;
    s.session.setReservationFlush([&] {
        onDiskAtFlush = readAll(path);
        s.view.calls << QStringLiteral("flush");
    });
    // A fatal failure inside a helper returns from the helper only; this wrapper ends the test as
    // well. The calls made while opening are not in the lists expected later, so after open() the
    // record starts with the closing.
    ASSERT_NO_FATAL_FAILURE(s.open(path));

    s.session.closeListing();
    EXPECT_EQ(onDiskAtFlush, original) << "the reservations go before the write-back";
    // The view lets go of its rows before the table is released; the opposite order would leave it
    // showing records that are gone.
    EXPECT_EQ(s.view.calls, QStringList({"flush", "empty", "clearDisplay"}));
    EXPECT_EQ(readAll(path), canonicalListing());
    EXPECT_FALSE(s.session.listingOpen());
    EXPECT_TRUE(s.prompt.events().empty());
}

TEST(ListingSession, AFailedWriteBackKeepsTheListingOpen)
{
    // The blank second line is not written back, so the last comparison can tell a written file
    // from the one created here.
    const QString path = writeListing(QStringLiteral("session-gone/keep.log"), {listingLine(1, "ONE.LZH"), ""});
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.open(path));
    // The whole folder goes, not just the log, so the write-back has no place to create a file in.
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());

    // A switch of the listing: the error goes to the caller, the listing and its rows stay.
    EXPECT_THROW(s.session.closeListing(), FileError);
    EXPECT_TRUE(s.session.listingOpen());
    EXPECT_TRUE(s.view.calls.isEmpty());

    // The window's close: the user is asked; staying keeps the listing as it was.
    s.prompt.queueChoice(StayButton);
    // closeAtExit() asks during the call, so the answer has to be queued before it. Staying
    // returns false and must leave the table and the view untouched.
    EXPECT_FALSE(s.session.closeAtExit());
    EXPECT_TRUE(s.session.listingOpen());
    EXPECT_TRUE(s.view.calls.isEmpty());
    // One question in all: closeListing() passed its error on by throwing and asked nothing.
    EXPECT_EQ(s.prompt.count(RecordingPrompt::EventKind::Choice), 1);

    // Once the folder is back, the next close writes it and releases the table.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // No answer is queued this time, because a write-back that succeeds has nothing to ask.
    EXPECT_TRUE(s.session.closeAtExit());
    EXPECT_FALSE(s.session.listingOpen());
    // Closing at exit only empties the list. The "clearDisplay" that follows in closeListing()
    // does not occur here.
    EXPECT_EQ(s.view.calls, QStringList({"empty"}));
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    EXPECT_EQ(s.prompt.pendingAnswers(), 0);
}

TEST(ListingSession, AFailingFlushEndsASwitchButNotTheWindowsClose)
{
    const QString path = unusualListing(QStringLiteral("session-flush.log"));
    Session s;
    // The flush throws on each call, so both ways of closing meet the same error and differ only
    // in how they handle it.
    s.session.setReservationFlush([] { throw FileError(QStringLiteral("書けません")); });
    ASSERT_NO_FATAL_FAILURE(s.open(path));
    EXPECT_THROW(s.session.closeListing(), FileError);
    EXPECT_TRUE(s.session.listingOpen());
    // The flush comes first and its error leaves closeListing() at once, so the file still has its
    // unusual layout.
    EXPECT_NE(readAll(path), canonicalListing());
    // Here the same error is shown in a box and the closing goes on to the write-back, so a failed
    // flush does not cost the user the listing.
    EXPECT_TRUE(s.session.closeAtExit());
    EXPECT_EQ(readAll(path), canonicalListing());
    // The close tells what the flush could not write.
    EXPECT_EQ(s.prompt.boxTexts(), QStringList{QStringLiteral("書けません")});
}

TEST(ListingSession, NothingSwitchesWhileTheReaderRuns)
{
    const QString first = listingWithExplanations(QStringLiteral("session-reader"));
    const QString other = writeListing(QStringLiteral("session-reader-other.log"), {listingLine(7, "SEVEN.LZH")});
    // Tidewire has a context and another log to offer. If the activation got as far as asking, the
    // listing would change, so an unchanged one proves that the running reader held it back.
    FakeTidewire tidewire;
    tidewire.setText(comms::ContextKind, "4");
    tidewire.setText(comms::LogFilePath, cp932::fromUnicode(other));
    ASSERT_TRUE(tidewire.listen());

    Session s;
    s.session.context().CurrentLogFile = first;
    s.session.openListing();
    // The reader hands its blocks over through the event loop, which has not run yet.
    ASSERT_TRUE(s.session.readerRunning());
    EXPECT_EQ(s.view.calls, QStringList({"fill", "readerStarted", "opened"}));
    s.view.calls.clear();

    s.session.ActivateMessage();
    EXPECT_TRUE(tidewire.received().empty()) << "the activation asked Tidewire while the reader ran";
    // The activation still reports its end to the view, but without the "+changed" that a switch
    // adds.
    EXPECT_EQ(s.view.calls, QStringList({"activated"}));
    EXPECT_EQ(s.session.context().CurrentLogFile, first);
    EXPECT_TRUE(s.session.listingOpen());

    // qWaitFor() runs the event loop while it waits, which is what lets the reader deliver its
    // blocks and finish. The limit is 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.session.readerRunning(); }, 20000));
    EXPECT_EQ(s.view.calls, QStringList({"activated", "readerFinished"}));
    // A start other than -1 shows that record 1 was linked to its explanation, so the ignored
    // activation did not disturb the reader.
    EXPECT_NE(s.session.table().at(1)->ExplStart, -1);
    EXPECT_TRUE(s.prompt.events().empty());
}

TEST(ListingSession, ClosingEndsARunningReaderBeforeTheRecordsGo)
{
    const QString path = listingWithExplanations(QStringLiteral("session-reader-close"));
    Session s;
    s.session.context().CurrentLogFile = path;
    s.session.openListing();
    ASSERT_TRUE(s.session.readerRunning());
    s.view.calls.clear();
    // The event loop has not run since the opening, so closeListing() itself has to bring the
    // reader to an end. "readerFinished" must come before "empty": the reader's results go into
    // the records that are released next.
    s.session.closeListing();
    EXPECT_FALSE(s.session.readerRunning());
    EXPECT_EQ(s.view.calls, QStringList({"readerFinished", "empty", "clearDisplay"}));
    EXPECT_FALSE(s.session.listingOpen());
    // This listing was already in the program's own layout, so the write-back leaves the same
    // bytes.
    EXPECT_EQ(readAll(path), listingLine(2, "TWO.LZH") + "\r\n" + listingLine(1, "ONE.LZH") + "\r\n");
}

TEST(ListingSession, TheActivationClosesFetchesThenOpensTheNewListing)
{
    const QString before = unusualListing(QStringLiteral("session-activate-before.log"));
    const QString after = writeListing(QStringLiteral("session-activate-after.log"), {listingLine(7, "SEVEN.LZH")});
    FakeTidewire tidewire;
    tidewire.setText(comms::ContextKind, "4");
    tidewire.setText(comms::ForumTitle, cp932::fromUnicode(u"ゲームフォーラム"));
    tidewire.setText(comms::LibraryTitle, cp932::fromUnicode(u"パズル"));
    tidewire.setText(comms::LibraryNumber, "12");
    tidewire.setText(comms::ForumGo, "FGAME");
    tidewire.setText(comms::LogFilePath, cp932::fromUnicode(after));
    ASSERT_TRUE(tidewire.listen());

    Session s;
    ASSERT_NO_FATAL_FAILURE(s.open(before));
    // Tidewire is asked only once the open listing is written back.
    qsizetype askedAtWriteBack = -1;
    s.session.setReservationFlush([&] { s.view.calls << QStringLiteral("flush"); });
    // Takes the number of requests at the first "empty". That call comes after the write-back,
    // since a failed write-back leaves the view without it. The value -1 means not seen yet, and
    // the test for it keeps a later "empty" from overwriting the number.
    s.view.onCall = [&](const QString& call) {
        if (call == u"empty" && askedAtWriteBack < 0)
            askedAtWriteBack = qsizetype(tidewire.received().size());
    };

    s.session.ActivateMessage();
    // The old listing is closed completely before the viewer closes and the new one fills. The
    // window comes to the front only when there is something new to show.
    EXPECT_EQ(s.view.calls,
              QStringList({"flush", "empty", "clearDisplay", "closeViewer", "fill", "opened+showFirst", "repaint",
                           "show+activate", "activated+changed"}));
    // 0 rather than -1: the call was seen, and Tidewire had received nothing by then.
    EXPECT_EQ(askedAtWriteBack, 0);
    EXPECT_EQ(readAll(before), canonicalListing());
    EXPECT_EQ(s.session.context().CurrentLogFile, after);
    EXPECT_EQ(s.session.context().CurrentForumName, "FGAME");
    EXPECT_EQ(s.session.context().CurrentLibraryNo, 12);
    // The new listing has a single record, but it is numbered 7, and the table counts by the
    // highest number.
    EXPECT_EQ(s.session.table().MaxDataNo(), 7);
    // The kind of context is asked first, as the other questions make sense only if there is one.
    // The request for a close notice comes last, after the log's path.
    EXPECT_EQ(tidewire.numbers(),
              QList<quint32>({comms::ContextKind, comms::ForumTitle, comms::LibraryTitle, comms::LibraryNumber,
                              comms::ForumGo, comms::LogFilePath, comms::CloseNoticeWanted}));
    EXPECT_TRUE(s.prompt.events().empty());
}

TEST(ListingSession, AnActivationWithoutAContextOnlyClosesTheListing)
{
    const QString path = unusualListing(QStringLiteral("session-activate-none.log"));
    Session s; // no Tidewire
    ASSERT_NO_FATAL_FAILURE(s.open(path));
    s.session.ActivateMessage();
    // Without a context the sequence stops after the closing: no viewer is closed, nothing is
    // filled and the window is not raised. There is no "flush" because this test sets no callback
    // for it.
    EXPECT_EQ(s.view.calls, QStringList({"empty", "clearDisplay", "activated"}));
    // The write-back is done although no other listing takes the place of this one.
    EXPECT_EQ(readAll(path), canonicalListing());
    EXPECT_FALSE(s.session.listingOpen());
}
