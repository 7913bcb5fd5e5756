// The window's search without a window: a running search fills a list of its own, and the hits
// shown go only when the view has let go of them.
#include "platform/WorkerPool.h"
#include "session/SearchSession.h"
#include "support/ListingLines.h"
#include "support/PipeLog.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::crlf;
using qm::test::listingLine;

namespace {

// Only the number and the name vary, so the tests can tell the records apart by these two alone.
QByteArray item(int number, const QByteArray& name)
{
    return listingLine(number, "ABC00001", "97/01/23", 100, 1, name);
}

class SearchSessionTest : public testing::Test {
protected:
    // Declared before the session and so destroyed after it. The session's destructor may still
    // have to stop a search that runs on these workers.
    WorkerPool workers;
    SearchSession search{workers};
    // One log with three records. ONE is found in two of the names and TWO in one, so the number
    // of hits tells which criterion was used.
    SearchRange range{{qm::test::writeSandboxFile(QStringLiteral("log/FA/LIB1.LOG"),
                                                  crlf({item(1, "ONE.LZH"), item(2, "TWO.LZH"), item(3, "ONE.TXT")})),
                       "FA", 1}};

    // Starts a search and waits for its end, without taking it over.
    void runToEnd(const SearchCriteria& criteria)
    {
        // Has to exist before the start, or a quick search could end unseen. As takeFinished() is
        // left to the caller, a test can look at the state in between.
        QSignalSpy ended(&search, &SearchSession::finished);
        ASSERT_TRUE(search.start(criteria, range, nullptr));
        EXPECT_TRUE(search.isRunning());
        ASSERT_TRUE(ended.wait(10000));
    }
    // Returns the records' addresses, not copies, so that a test can check whether they are the
    // same objects. The pointers hold only as long as the list that owns the records.
    std::vector<DataRecord*> shown() const
    {
        std::vector<DataRecord*> out;
        for (int i = 1; i <= search.hitList().HitCount(); ++i)
            out.push_back(search.hitList().at(i));
        return out;
    }
};

} // namespace

TEST_F(SearchSessionTest, ASecondSearchLeavesTheShownHitsUntilTheyAreTakenOver)
{
    // Empty criteria let all three records through.
    runToEnd({});
    ASSERT_TRUE(search.takeFinished());
    const std::vector<DataRecord*> first = shown();
    ASSERT_EQ(first.size(), 3u);

    SearchCriteria two;
    two.Substring = "TWO";
    runToEnd(two);
    // The worker has ended; the hits shown are those of the first search, whole.
    EXPECT_TRUE(search.isRunning());
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(first[1]->Name.view(), QByteArrayView("TWO.LZH"));

    // The caller now owns the old hits and decides when they go. The pointers in first stay usable
    // as long as this list lives.
    const std::unique_ptr<HitList> previous = search.takeFinished();
    ASSERT_TRUE(previous);
    EXPECT_FALSE(search.isRunning());
    ASSERT_EQ(previous->HitCount(), 3);
    EXPECT_EQ(previous->at(2), first[1]); // still alive, for the caller to release
    ASSERT_EQ(search.hitList().HitCount(), 1);
    EXPECT_EQ(search.hitList().at(1)->Number, 2);
    // The same line of the log, but another object: a new search reads records of its own and
    // shares none with the old hits.
    EXPECT_NE(search.hitList().at(1), first[1]);
}

TEST_F(SearchSessionTest, NarrowingKeepsTheSameRecordsWithTheirReservations)
{
    runToEnd({});
    search.takeFinished();
    const std::vector<DataRecord*> first = shown();
    // Attached to ONE.TXT, which the narrowing keeps. If narrowing read the records again or
    // copied them, the reservation would be lost.
    first[2]->reservation = std::make_unique<Reservation>(Reservation{"DOWNLOAD 3"});

    SearchCriteria narrow;
    narrow.Narrow = true;
    narrow.Substring = "ONE";
    runToEnd(narrow);
    EXPECT_EQ(shown(), first); // nothing moved yet
    // After a narrowing the list handed back holds only what fell out, here TWO.LZH. The other two
    // records stay shown, at the same addresses and in the same order.
    const std::unique_ptr<HitList> dropped = search.takeFinished();
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->HitCount(), 1);
    EXPECT_EQ(dropped->at(1), first[1]);
    EXPECT_EQ(shown(), std::vector<DataRecord*>({first[0], first[2]}));
    ASSERT_TRUE(first[2]->reservation);
    EXPECT_EQ(first[2]->reservation->value(0), QByteArray("DOWNLOAD 3"));
}

TEST_F(SearchSessionTest, OneSearchAtATime)
{
    ASSERT_TRUE(search.start({}, range, nullptr));
    EXPECT_FALSE(search.start({}, range, nullptr));
    // A result not yet finished gives a null pointer and leaves the search running, so calling too
    // early does no harm.
    EXPECT_FALSE(search.takeFinished()) << "taken over before its end";
    // Set up only now, after the start, so the wait depends on the signal not arriving before the
    // event loop runs.
    QSignalSpy ended(&search, &SearchSession::finished);
    ASSERT_TRUE(ended.wait(10000));
    ASSERT_TRUE(search.takeFinished());
    EXPECT_EQ(search.hitList().HitCount(), 3);
    // A result can be taken over once; after that there is nothing left until the next search
    // ends.
    EXPECT_FALSE(search.takeFinished());
    EXPECT_TRUE(search.start({}, range, nullptr)); // the session's destructor stops it
}

TEST_F(SearchSessionTest, KeepsCopiesOfTheCriteriaAndRange)
{
    SearchCriteria criteria;
    criteria.Substring = "ONE";
    SearchRange mine = range;
    QSignalSpy ended(&search, &SearchSession::finished);
    ASSERT_TRUE(search.start(criteria, mine, nullptr));
    criteria.Substring = "TWO";
    mine.clear(); // the caller's are free to change while it runs
    ASSERT_TRUE(ended.wait(10000));
    search.takeFinished();
    // Two hits can only come from ONE in the original range. TWO would give one hit and the
    // cleared range none.
    EXPECT_EQ(search.hitList().HitCount(), 2);
    EXPECT_EQ(search.criteria().Substring, QByteArray("ONE"));
    EXPECT_EQ(search.range().size(), 1u);
}

TEST_F(SearchSessionTest, AStoppedSearchTellsHowFarItReadAndAWholeOneDoesNot)
{
    runToEnd({});
    search.takeFinished();
    EXPECT_FALSE(search.lastOutcome().stopped);
    EXPECT_EQ(search.lastOutcome().logsRead, 1);

    const QString pipePath = qm::test::sandboxDir() + QStringLiteral("/log/FA/LIB2.LOG");
    // A reader of this log has to wait until something is written to the pipe. That holds the
    // search in the middle, so the stop cannot come too late.
    qm::test::PipeLog pipe(pipePath);
    range.push_back({pipePath, "FA", 2});
    range.push_back({range.front().logPath, "FA", 3}); // read by another reader, or never
    QSignalSpy ended(&search, &SearchSession::finished);
    ASSERT_TRUE(search.start({}, range, nullptr));
    // The stop is asked for only after one log has been counted, which makes the lower bound of 1
    // below certain.
    ASSERT_TRUE(qm::test::waitFor([&] { return search.progress().logsRead >= 1; }, 10000));
    search.requestStop();
    // Without these lines the reader would stay blocked and never notice the stop. They contain no
    // item, so they add no hits.
    pipe.write(QByteArray("-- no item here --\r\n").repeated(1000)); // wakes the reader
    ASSERT_TRUE(ended.wait(10000));
    search.takeFinished();
    const SearchOutcome& outcome = search.lastOutcome();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.narrowing);
    // The total is that of the whole range, the fixture's log and the two added here, not of the
    // logs reached.
    EXPECT_EQ(outcome.logsTotal, 3);
    EXPECT_GE(outcome.logsRead, 1);
    EXPECT_LE(outcome.logsRead, 2) << "the pipe's log was cut by the stop";
}

TEST_F(SearchSessionTest, ASearchThatReachedTheHitLimitSaysSo)
{
    runToEnd({});
    search.takeFinished();
    EXPECT_FALSE(search.lastOutcome().full);

    // One record more than the limit is the smallest log that leaves something out. The numbers
    // run downwards from MaxHits + 1 to 1.
    QList<QByteArray> many;
    for (int n = MaxHits + 1; n >= 1; --n)
        many << item(n, "MANY.LZH");
    range = {{qm::test::writeSandboxFile(QStringLiteral("log/FA/LIB9.LOG"), crlf(many)), "FA", 9}};
    runToEnd({});
    search.takeFinished();
    EXPECT_EQ(search.hitList().HitCount(), MaxHits);
    EXPECT_TRUE(search.lastOutcome().full);
    // Reaching the limit is not a stop by the user; the two flags are separate, and the titles of
    // the result view depend on that.
    EXPECT_FALSE(search.lastOutcome().stopped);
}
