// The stop of a running search, its progress, and a narrowing search that reads another list.
#include "platform/WorkerPool.h"
#include "search/TSearchExec.h"

#include "SearchTestUtil.h"
#include "support/PipeLog.h"
#include "support/TestEnv.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qm::test::crlf;
using qm::test::listingLine;
using qm::test::PipeLog;
using qm::test::writeLog;

namespace {

// The number also makes the file name, 4 giving F4.LZH; the other fields are the same in every
// line.
QByteArray line(int number)
{
    return listingLine(number, "ABC00001", "97/01/23", 100, 1, "F" + QByteArray::number(number) + ".LZH");
}

QList<QByteArray> lines(std::initializer_list<int> numbers)
{
    QList<QByteArray> out;
    for (const int n : numbers)
        out << line(n);
    return out;
}

// Positions in a HitList run from 1 to HitCount(), not from 0.
QList<int> numbers(const HitList& hits)
{
    QList<int> out;
    for (int i = 1; i <= hits.HitCount(); ++i)
        out << hits.at(i)->Number;
    return out;
}

struct StopCase {
    // Goes into the trace, so a failure names the way of reading it happened in.
    const char* name;
    SearchTuning tuning;
};
const StopCase StopCases[] = {
    {"line by line", {false, 1}}, {"fast, one reader", {true, 1}}, {"fast, four readers", {true, 4}}};

} // namespace

// The middle log is a pipe that the test keeps open, so a reader is held there when the stop is
// asked. Items 7 and 8 lie behind it in the range and must not become hits, even when several
// readers run.
TEST(SearchStop, EndsARunningSearchEarlyWithTheHitsFoundSoFar)
{
    for (const StopCase& c : StopCases) {
        SCOPED_TRACE(c.name);
        WorkerPool workers;
        const QString first = writeLog(QStringLiteral("LIB1.LOG"), crlf(lines({1, 2, 3})));
        // The case's index makes the name, LIB2-0.LOG for the first, so each case has a pipe of
        // its own.
        const QString pipePath = qm::test::sandboxDir() + QStringLiteral("/LIB2-%1.LOG").arg(&c - StopCases);
        const QString last = writeLog(QStringLiteral("LIB3.LOG"), crlf(lines({7, 8})));
        const SearchRange range{{first, "FA", 1}, {pipePath, "FA", 2}, {last, "FA", 3}};
        HitList hits;
        const SearchCriteria criteria;
        TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr, c.tuning);
        PipeLog pipe(pipePath); // goes before the search, which may wait for its end
        exec.start();
        // With one thread the logs are read in turn, so waiting for the first makes items 1 to 3
        // certain hits. With four threads no such order is awaited, and the check on these items
        // below is left out too.
        if (c.tuning.threads == 1) {
            ASSERT_TRUE(qm::test::waitFor([&] { return exec.progress().logsRead >= 1; }, 10000));
        }
        // Whether items 4 and 5 become hits depends on when the stop is noticed, so nothing is
        // expected of them.
        pipe.write(crlf(lines({4, 5})));

        exec.requestStop();
        // Wakes the reader, which may wait for a whole buffer; no line of it is an item, and
        // without the stop the search would wait on for the end of the log.
        pipe.write(QByteArray("-- no item here --\r\n").repeated(1000));
        // The time limit turns an unanswered stop into a failure. The ASSERT then leaves the test,
        // and `pipe`, declared after `exec`, is destroyed first.
        ASSERT_TRUE(qm::test::waitFor([&] { return !exec.isRunning(); }, 10000)) << "the stop was not answered";
        pipe.close();
        exec.wait();

        EXPECT_TRUE(exec.stoppedEarly());
        const QList<int> found = numbers(hits);
        EXPECT_FALSE(found.contains(7)) << "the log after the stop was read";
        EXPECT_FALSE(found.contains(8));
        if (c.tuning.threads == 1) {
            ASSERT_GE(found.size(), 3);
            EXPECT_EQ(found.mid(0, 3), QList<int>({1, 2, 3}));
        }
        // The readers keep the count while they run; after the end it must agree with the list.
        EXPECT_EQ(exec.progress().hitsFound, hits.HitCount());
    }
}

TEST(SearchStop, AStopAskedBeforeTheStartReadsNothingAndTheNextSearchRunsWhole)
{
    WorkerPool workers;
    const SearchRange range{{writeLog(QStringLiteral("LIB1.LOG"), crlf(lines({1, 2}))), "FA", 1}};
    HitList hits;
    const SearchCriteria criteria;
    TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr);
    // The request has to outlast the start of the next Execute() and be used up by it, so that the
    // second Execute() finds none.
    exec.requestStop();
    exec.Execute();
    EXPECT_EQ(hits.HitCount(), 0);
    EXPECT_TRUE(exec.stoppedEarly());
    exec.Execute(); // the stop was for that search only
    EXPECT_EQ(hits.HitCount(), 2);
    EXPECT_FALSE(exec.stoppedEarly());
}

TEST(SearchStop, ProgressCountsTheLogsReadAndTheHits)
{
    for (const SearchTuning tuning : {SearchTuning{false, 1}, SearchTuning{true, 1}, SearchTuning{true, 4}}) {
        WorkerPool workers;
        const SearchRange range{{writeLog(QStringLiteral("LIB1.LOG"), crlf(lines({1, 2, 3}))), "FA", 1},
                                {writeLog(QStringLiteral("LIB2.LOG"), crlf(lines({3, 4}))), "FA", 2},
                                {writeLog(QStringLiteral("LIB3.LOG"), crlf(lines({1}))), "FA", 1}};
        HitList hits;
        const SearchCriteria criteria;
        TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr, tuning);
        EXPECT_EQ(exec.progress().logsRead, 0);
        exec.Execute();
        const SearchProgress p = exec.progress();
        EXPECT_EQ(p.logsRead, 3);
        EXPECT_EQ(p.logsTotal, 3);
        // The logs hold 3 + 2 + 1 = 6 lines. Item 3 counts in library 1 and again in library 2,
        // while the repeated item 1 of library 1 counts once, which leaves 5.
        EXPECT_EQ(p.hitsFound, 5); // item 1 of library 1 is listed twice
        EXPECT_EQ(hits.HitCount(), 5);
    }
}

TEST(SearchStop, ProgressFollowsTheReadersNotTheMergeInRangeOrder)
{
    // The first log of the range is a pipe that stays open: its reader sits in the middle of
    // it, as a reader does in a large log under a slow pattern, and the merge in range order
    // waits for it.
    struct Case {
        const char* name;
        SearchTuning tuning;
        int hitsWhileReading; // the pipe's three, and the second log's five once another reader read it
        int logsWhileReading;
    };
    // A single reader is held in the pipe, so only the pipe's 3 items count and no log is
    // finished. With four, another reader finishes the second log meanwhile: 3 + 5 = 8 hits and 1
    // log.
    const Case cases[] = {{"line by line", {false, 1}, 3, 0},
                          {"fast, one reader", {true, 1}, 3, 0},
                          {"fast, four readers", {true, 4}, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerPool workers;
        const QString pipePath = qm::test::sandboxDir() + QStringLiteral("/SLOW-%1.LOG").arg(&c - cases);
        const QByteArray second = crlf(lines({11, 12, 13, 14, 15}));
        const SearchRange range{{pipePath, "FA", 1}, {writeLog(QStringLiteral("LIB2.LOG"), second), "FA", 2}};
        HitList hits;
        const SearchCriteria criteria;
        TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr, c.tuning);
        PipeLog pipe(pipePath);
        exec.start();
        const QByteArray written = crlf(lines({1, 2, 3}));
        pipe.write(written);
        pipe.write(QByteArray("-- no item here --\r\n").repeated(500)); // more than a read buffer
        const bool moved = qm::test::waitFor(
            [&] {
                const SearchProgress p = exec.progress();
                // All three values come from one snapshot. The bytes are only a lower bound,
                // because the reader may also have taken some of the filler lines.
                return p.hitsFound == c.hitsWhileReading && p.logsRead == c.logsWhileReading
                    && p.bytesRead >= written.size();
            },
            10000);
        // Taken anew after the wait, so a failure message shows where the counters stood when time
        // ran out.
        const SearchProgress p = exec.progress();
        EXPECT_TRUE(moved) << "hits " << p.hitsFound << ", logs " << p.logsRead << ", bytes " << p.bytesRead;
        EXPECT_EQ(p.logsTotal, 2);
        EXPECT_EQ(p.bytesTotal, second.size()) << "a pipe has no size";

        // Stopped in the middle of the pipe: that log does not count as read.
        exec.requestStop();
        // Gives a reader that waits on the pipe something to read, so that it gets to see the
        // stop.
        pipe.write(QByteArray("-- no item here --\r\n").repeated(1000));
        ASSERT_TRUE(qm::test::waitFor([&] { return !exec.isRunning(); }, 10000));
        pipe.close();
        exec.wait();
        const SearchProgress end = exec.progress();
        // The stop must not add the pipe's log, nor may a single reader go on to the second log,
        // so the count stays at 0 or 1 as it was.
        EXPECT_EQ(end.logsRead, c.logsWhileReading);
        // While the search ran, the count could be ahead of the merge; once it has ended, it must
        // equal what the list really holds.
        EXPECT_EQ(end.hitsFound, hits.HitCount());
    }
}

TEST(SearchStop, NarrowingFromAnotherListLeavesItAsItWasAndNamesTheHitsKept)
{
    WorkerPool workers;
    HitList shown;
    const SearchRange range{{writeLog(QStringLiteral("LIB1.LOG"),
                                      crlf({listingLine(3, "A", "97/01/23", 1, 1, "ONE.LZH"),
                                            listingLine(2, "A", "97/01/23", 1, 1, "TWO.LZH"),
                                            listingLine(1, "A", "97/01/23", 1, 1, "ONE.TXT")})),
                             "FA", 1}};
    SearchCriteria criteria;
    // The criteria are still at their defaults, so all three items become hits and give the
    // narrowing a list to read.
    TSearchExec(workers, criteria, range, shown, nullptr, nullptr).Execute();
    ASSERT_EQ(shown.HitCount(), 3);
    // Keeps the addresses, so the check below asks for the very same records in the same places,
    // not just equal ones.
    const DataRecord* before[] = {shown.at(1), shown.at(2), shown.at(3)};

    criteria.Narrow = true;
    criteria.Substring = "one";
    HitList fresh;
    // The range is empty because the narrowing takes its records from `shown` instead of reading
    // logs.
    const SearchRange none;
    TSearchExec narrowing(workers, criteria, none, fresh, nullptr, nullptr);
    // Has to come before Execute(), which would otherwise not know of the other list.
    narrowing.narrowFrom(&shown);
    narrowing.Execute();
    // Positions count from 1 in `shown`: ONE.LZH is 1, TWO.LZH is 2 and ONE.TXT is 3. The
    // lower-case "one" matches the first and the last, so case does not matter here.
    EXPECT_EQ(narrowing.keptPositions(), std::vector<int>({1, 3}));
    EXPECT_EQ(fresh.HitCount(), 0);
    ASSERT_EQ(shown.HitCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown.at(i + 1), before[i]);
    // Counts the hits kept in the other list, although the search's own list stays empty.
    EXPECT_EQ(narrowing.progress().hitsFound, 2);
}
