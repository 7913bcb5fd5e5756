/*
 * Runs TReadLfd against explanation files written to a temporary folder and checks what it leaves
 * in the table. A test fills the table and the file first, then starts the reader; a worker reads
 * the file, and the results reach the table and the hooks while the main thread runs its event
 * loop or sits in wait(). The hooks record into plain fixture members, which the assertions read
 * afterwards. The cases cover line ends and block borders, stopping, destruction, a missing or
 * growing file, an offset limit and a completion hook that releases the reader.
 */
#include "core/TReadLfd.h"
#include "platform/WorkerPool.h"

#include "ExplanationTestData.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <tuple>

#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

// Pads the number to four digits, so 7 gives F0007.LZH. Table records and file blocks both take
// their names from here, which is what lets a block find its record.
QString itemName(int i) { return QStringLiteral("F%1.LZH").arg(i, 4, 10, QLatin1Char('0')); }

class ExplanationThreadTest : public ::testing::Test {
protected:
    QString lfdPath() const { return dir.filePath(QStringLiteral("LIB.lfd")); }

    // Records 1 … n; blocks for the odd slots, `rounds` captures each; the last answer is "1"
    // for slots divisible by 3. Returns the range of each slot's last capture.
    std::map<int, LfdRange> makeListing(int n, int rounds = 1, QList<QByteArray> lineEnds = {"\r\n"})
    {
        // Every fifth record starts out marked, so the odd multiples of five test the marked
        // states and the even ones show that a marked record without a block stays marked.
        for (int i = 1; i <= n; ++i)
            addRecord(table, i, itemName(i), i % 5 == 0 ? State::Marked : State::Listed);
        // Later rounds overwrite the entry, so what remains is the range of the last capture. Even
        // slots never get a key, and callers use that to tell which records may carry a range.
        std::map<int, LfdRange> last;
        LfdBuilder lfd(std::move(lineEnds));
        for (int round = 0; round < rounds; ++round) {
            for (int i = 1; i <= n; i += 2) {
                // The library number tells the rounds apart and the data number differs from the
                // slot, so a test can see that both were taken from the file: slot 7 in round 3
                // gives library 3 and number 1007.
                last[i] = lfd.capture(itemName(i), QString::number(i), QStringLiteral("FTEST"),
                                      QString::number(round + 1), QString::number(1000 + i));
                // The answer line follows the capture and lies outside the returned range. In
                // earlier rounds it is always "2", so with two rounds slot 9 is answered "2" and
                // then "1", and the last one has to win.
                lfd.line(round + 1 == rounds && i % 3 == 0 ? QStringLiteral("：1") : QStringLiteral("：2"));
            }
        }
        writeFile(lfdPath(), lfd.bytes());
        return last;
    }

    // The hooks capture the fixture and write to its members without a lock. That holds as long as
    // they run on the main thread, which they check themselves through offMainThread.
    std::unique_ptr<TReadLfd> makeReader()
    {
        auto reader = std::make_unique<TReadLfd>(
            workers, table, lfdPath(),
            ExplanationReaderHooks{[this](int slot) {
                                       updates.push_back(slot);
                                       if (QThread::currentThread() != QCoreApplication::instance()->thread())
                                           offMainThread = true;
                                   },
                                   [this](int percent) {
                                       progress.push_back(percent);
                                       if (QThread::currentThread() != QCoreApplication::instance()->thread())
                                           offMainThread = true;
                                   },
                                   [this](const ExplanationReadResult& r) {
                                       ++finished;
                                       result = r;
                                       if (QThread::currentThread() != QCoreApplication::instance()->thread())
                                           offMainThread = true;
                                   }});
        return reader;
    }

    // After `rounds` captures: a marked record becomes 7 at its first answer "2", and 7 counts
    // as "any other" state at the next capture.
    static DataState expectedState(int slot, int rounds = 1)
    {
        // The mark survives a single capture only. Slot 15 ends as MarkedExplYes after one round,
        // but as ExplYes after two, because the "2" of the first round has already replaced the
        // marked state. Slot 5 likewise goes from MarkedExplOther to ExplOther.
        const bool marked = slot % 5 == 0 && rounds == 1;
        if (slot % 2 == 0)
            return slot % 5 == 0 ? State::Marked : State::Listed;
        if (slot % 3 == 0)
            return marked ? State::MarkedExplYes : State::ExplYes;
        return marked ? State::MarkedExplOther : State::ExplOther;
    }

    // The reader read all `n` records: each holds the state and range of its last capture
    // (`rounds` captures of every odd slot).
    void expectReadWhole(const std::map<int, LfdRange>& last, int n, int rounds) const
    {
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        // n / 2 equals the number of odd slots only when n is even, so callers must pass an even
        // n.
        EXPECT_EQ(result.blocks, rounds * (n / 2));
        for (int i = 1; i <= n; ++i) {
            const DataRecord& r = *table.at(i);
            EXPECT_EQ(r.State, expectedState(i, rounds)) << i;
            if (i % 2) {
                EXPECT_EQ(r.ExplStart, last.at(i).start) << i;
                EXPECT_EQ(r.ExplEnd, last.at(i).end) << i;
            }
        }
    }

    // Every record is either as listed or fully read from its last capture.
    void expectWholeOrUntouched(const std::map<int, LfdRange>& last, int n) const
    {
        // After a stop or a destroyed reader a record may still hold the range of an earlier
        // round, so the range is not compared with the last one. What must hold is that start and
        // end are set together, in order, and on a slot that has a block.
        for (int i = 1; i <= n; ++i) {
            const DataRecord& r = *table.at(i);
            if (r.ExplStart == -1) {
                EXPECT_EQ(r.ExplEnd, -1) << i;
                continue;
            }
            ASSERT_TRUE(last.count(i)) << i;
            EXPECT_GE(r.ExplEnd, r.ExplStart) << i;
            EXPECT_EQ(r.ForumName.toByteArray(), QByteArray("FTEST")) << i;
        }
    }

    // The folder holds the explanation file alone: the reader writes nothing beside it.
    QStringList otherFiles() const
    {
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("LIB.lfd"));
        return files;
    }

    WorkerPool workers;
    QTemporaryDir dir;
    DataTable table;
    std::vector<int> updates;
    std::vector<int> progress;
    // A counter rather than a flag, so that a second completion shows up. Tests wait for it to
    // exceed zero and must reset it before they start another reader on the same fixture.
    int finished = 0;
    ExplanationReadResult result;
    // Set by the hooks and never cleared, so one call on a wrong thread is enough to fail the
    // check at the end.
    bool offMainThread = false;
};

TEST_F(ExplanationThreadTest, ReadsInTheBackgroundAndUpdatesRowsOnTheMainThread)
{
    const int n = 400;
    const auto last = makeListing(n, 3);
    auto reader = makeReader();
    reader->start();
    // Holds however fast the worker is: the completion is delivered on this thread, which has not
    // served any events yet.
    EXPECT_TRUE(reader->ReaderRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
    EXPECT_FALSE(reader->ReaderRunning());
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.blocks, 3 * (n / 2));
    EXPECT_EQ(updates.size(), size_t(3 * (n / 2)));
    // Updates come in file order, one for each block: 600 here, starting with slot 1 and ending
    // with slot 399, the last odd slot of the last round.
    EXPECT_EQ(updates.front(), 1);
    EXPECT_EQ(updates.back(), n - 1);
    for (int i = 1; i <= n; ++i) {
        const DataRecord& r = *table.at(i);
        EXPECT_EQ(r.State, expectedState(i, 3)) << i;
        if (i % 2) {
            EXPECT_EQ(r.ExplStart, last.at(i).start) << i;
            EXPECT_EQ(r.ExplEnd, last.at(i).end) << i;
            // The number from the block replaces the slot number set by addRecord; even slots,
            // which have no block, keep theirs below.
            EXPECT_EQ(r.Number, 1000 + i) << i;
            EXPECT_EQ(r.LibraryNo, 3) << i;
        } else {
            EXPECT_EQ(r.ExplStart, -1) << i;
            EXPECT_EQ(r.Number, i) << i;
        }
    }
    ASSERT_FALSE(progress.empty());
    // Sorted and free of equal neighbours together mean that the percentages strictly increase.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()); // no repeats
    EXPECT_GE(progress.front(), 0);
    EXPECT_LE(progress.back(), 100);
    EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u' ').toStdString();
    // Delivers whatever may still be queued, to show that the completion does not come twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}

// The file is read in blocks: a CR may be the last byte of one, and whether a LF follows is
// known only from the next.
TEST_F(ExplanationThreadTest, ReadsLoneCrAndMixedLineEnds)
{
    // With three line ends in turn and eight lines per capture, answer included, the pattern
    // shifts by two from one capture to the next, so the same kind of line meets different ends.
    for (const QList<QByteArray>& ends : {QList<QByteArray>{"\r"}, QList<QByteArray>{"\r", "\r\n", "\n"}}) {
        SCOPED_TRACE(ends.size());
        // Both passes share the fixture. Without the reset the records would keep the first pass's
        // states, and a leftover finished count would end the wait before the new reader had
        // delivered anything.
        table.ReleaseDataTable();
        finished = 0;
        updates.clear();
        const int n = 400;
        const auto last = makeListing(n, 2, ends);
        auto reader = makeReader();
        reader->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
        expectReadWhole(last, n, 2);
        for (int i = 1; i <= n; i += 2)
            EXPECT_EQ(table.at(i)->Number, 1000 + i) << i;
    }
}

// A prompt line whose CR is the last byte of the first MiB: the last byte of a block read. Its
// LF (or the next line) comes with the next one.
TEST_F(ExplanationThreadTest, LineEndAtTheEndOfABlock)
{
    constexpr qint32 Step = 1 << 20;
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r")}) {
        SCOPED_TRACE(end.size());
        table.ReleaseDataTable();
        finished = 0;
        addRecord(table, 1, QStringLiteral("A.LZH"));
        addRecord(table, 2, QStringLiteral("B.LZH"));
        // Builds the file with a filler line of the given length. The first prompt is appended by
        // hand because its line end varies while the other lines keep CR LF, so the end of block A
        // is worked out from the sizes instead of taken from block().
        const auto build = [&](qsizetype filler) {
            LfdBuilder lfd({"\r\n"});
            const LfdRange a = lfd.block(QStringLiteral("A.LZH"), QStringLiteral("1"),
                                         {QStringLiteral("補足説明："), QString(filler, u'x')});
            lfd.bytes() += sj(PromptDownload) + end;
            lfd.line(QStringLiteral("：1"));
            const LfdRange b = lfd.capture(QStringLiteral("B.LZH"), QStringLiteral("2"));
            lfd.line(QStringLiteral("：1"));
            return std::tuple{lfd.bytes(), a.start, a.end + sj(PromptDownload).size() + end.size(), b};
        };
        // The filler is ASCII, one byte per character, so the end of block A moves by exactly its
        // length. A trial build without filler gives the base. For CR LF the end must fall at
        // 1048577, which puts the CR at 1048575 and the LF at 1048576; for a lone CR the end is
        // 1048576.
        const qint32 endWithoutFiller = std::get<2>(build(0));
        const auto [bytes, aStart, aEnd, b] = build(Step + end.size() - 1 - endWithoutFiller);
        ASSERT_EQ(bytes[Step - 1], '\r');
        ASSERT_EQ(aEnd, Step - 1 + end.size());
        writeFile(lfdPath(), bytes);
        auto reader = makeReader();
        reader->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
        EXPECT_EQ(result.blocks, 2);
        EXPECT_EQ(table.at(1)->ExplStart, aStart);
        EXPECT_EQ(table.at(1)->ExplEnd, aEnd);
        EXPECT_EQ(table.at(1)->State, State::ExplYes); // the answer line was found whole
        EXPECT_EQ(table.at(2)->ExplStart, b.start);
        EXPECT_EQ(table.at(2)->ExplEnd, b.end);
        EXPECT_EQ(table.at(2)->State, State::ExplYes);
    }
}

TEST_F(ExplanationThreadTest, RecordsChangeOnlyWhileTheMainThreadServesTheReader)
{
    makeListing(200);
    auto reader = makeReader();
    reader->start();
    // Sleeping serves no events, unlike qWaitFor, so finished work has to stay queued and the
    // table must look untouched.
    QThread::msleep(300); // the worker has read the file by now, but handed nothing over
    for (int i = 1; i <= 200; ++i) {
        EXPECT_EQ(table.at(i)->ExplStart, -1) << i;
        EXPECT_EQ(table.at(i)->State, i % 5 == 0 ? State::Marked : State::Listed) << i;
    }
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(reader->ReaderRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
    for (int i = 1; i <= 200; ++i)
        EXPECT_EQ(table.at(i)->State, expectedState(i)) << i;
}

TEST_F(ExplanationThreadTest, CloseStopsAndWaitsForTheReader)
{
    const int n = 2000;
    // 40000 captures, so that the stop request arrives while there is still plenty left to read.
    const auto last = makeListing(n, 40); // about 10 MB
    auto reader = makeReader();
    reader->start();
    reader->requestStop();
    reader->wait(); // no event loop: the wait itself hands the batches over
    EXPECT_FALSE(reader->ReaderRunning());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(offMainThread);
    // Blocks counted in the result and rows reported must agree even after a stop: nothing is
    // counted without having been handed over.
    EXPECT_EQ(updates.size(), size_t(result.blocks));
    expectWholeOrUntouched(last, n);
    EXPECT_TRUE(otherFiles().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    reader->wait(); // a second wait is harmless
    EXPECT_EQ(finished, 1);
}

TEST_F(ExplanationThreadTest, WaitWithoutStopReadsEverything)
{
    const int n = 300;
    const auto last = makeListing(n, 2);
    auto reader = makeReader();
    reader->start();
    // Without a stop request, wait() returns only after the whole file has been handed over and
    // the completion hook has run, all inside this call.
    reader->wait();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(result.stopped);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(table.at(i)->State, expectedState(i, 2)) << i;
        if (i % 2) {
            EXPECT_EQ(table.at(i)->ExplStart, last.at(i).start) << i;
        }
    }
}

TEST_F(ExplanationThreadTest, DestroyingARunningReaderRunsNoHook)
{
    const int n = 2000;
    const auto last = makeListing(n, 20);
    {
        auto reader = makeReader();
        reader->start();
        // Gives the worker time to get going while this thread serves nothing, so the reader is
        // destroyed with its results undelivered.
        QThread::msleep(50);
    }
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(updates.empty());
    expectWholeOrUntouched(last, n);
    QCoreApplication::processEvents(); // queued hand-overs for the gone reader are dropped
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(otherFiles().isEmpty());
}

TEST_F(ExplanationThreadTest, MissingFileFinishesWithTheError)
{
    // No listing is written, so the file does not exist. The failure has to arrive through the
    // completion hook like any other result, name the file and leave the marked record alone.
    addRecord(table, 1, itemName(1), State::Marked);
    auto reader = makeReader();
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("LIB.lfd"))) << result.error.toStdString();
    EXPECT_EQ(table.at(1)->State, State::Marked);
    EXPECT_FALSE(reader->ReaderRunning());
}

// Files of this process may not grow past `bytes` while it lives (the test's own files are
// written before).
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with
        // an error instead, so it has to be set before the limit takes effect.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, which allows the destructor to
        // raise the soft one again without privileges. The limit applies to the whole process,
        // worker threads included.
        limited.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    bool ok() const { return ok_; }
private:
    struct rlimit saved_ {};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};

// The reader writes nothing: it reads the same where no file may be written at all.
TEST_F(ExplanationThreadTest, ReadsWhereNothingMayBeWritten)
{
    const int n = 200;
    const auto last = makeListing(n, 2);
    // Must come after makeListing, whose own write would fail under it. Declared before the
    // reader, it is also lifted only after the reader is gone.
    FileSizeLimit limit(0);
    ASSERT_TRUE(limit.ok());
    auto reader = makeReader();
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
    expectReadWhole(last, n, 2);
    EXPECT_TRUE(otherFiles().isEmpty());
}

TEST_F(ExplanationThreadTest, NoHeaderLineLeavesTheRecordsAsTheyWere)
{
    addRecord(table, 1, itemName(1), State::Marked);
    // A prompt and an answer "1" without a header before them: the answer belongs to no record, so
    // the marked one must not change.
    writeFile(lfdPath(), sj(u"ログの行だけ\r\n") + sj(PromptDownload) + sj(u"\r\n：1\r\n"));
    auto reader = makeReader();
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
    EXPECT_EQ(result.blocks, 0);
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(table.at(1)->State, State::Marked);
    EXPECT_EQ(table.at(1)->ExplStart, -1);
    EXPECT_TRUE(otherFiles().isEmpty());
}

TEST_F(ExplanationThreadTest, FileGrowingWhileReadIsReadUpToItsSizeAtStart)
{
    const int n = 400;
    makeListing(n);
    std::atomic<bool> done{false};
    std::thread appender([&] {
        QFile f(lfdPath());
        if (!f.open(QIODevice::Append))
            return;
        // The appended blocks name slot 2, which has no block in the listing. Some may land before
        // the reader takes the size, so slot 2 can go either way and the check below looks at odd
        // slots alone.
        const QByteArray more =
            sj(u"データ名：F0002.LZH\r\n2\r\n補足説明：\r\n") + sj(PromptDownload) + sj(u"\r\n：1\r\n");
        while (!done) {
            f.write(more);
            f.flush();
            std::this_thread::yield();
        }
    });
    auto reader = makeReader();
    reader->start();
    const bool ended = QTest::qWaitFor([&] { return finished > 0; }, 20000);
    // The thread must be stopped and joined before the ASSERT, which returns from the test on
    // failure; destroying a joinable std::thread would terminate the process.
    done = true;
    appender.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(result.error.isEmpty());
    for (int i = 1; i <= n; i += 2)
        EXPECT_EQ(table.at(i)->State, expectedState(i)) << i;
}

TEST_F(ExplanationThreadTest, StopsWhereOffsetsWouldOutgrowTheirFields)
{
    const auto last = makeListing(100);
    auto reader = makeReader();
    // One byte short of the end of slot 51's block, so that block no longer fits. The 25 before it
    // are kept, and slot 51 and those after it stay without a range.
    const qint64 limit = last.at(51).end - 1; // the lowered stand-in for 2 GiB
    reader->setOffsetLimit(limit);
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
    EXPECT_TRUE(result.offsetLimitReached);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.blocks, 25); // slots 1, 3, … 49
    for (int i = 1; i <= 100; ++i) {
        if (i % 2 && i < 51) {
            EXPECT_EQ(table.at(i)->ExplEnd, last.at(i).end) << i;
        } else {
            EXPECT_EQ(table.at(i)->ExplStart, -1) << i;
        }
    }
}

TEST_F(ExplanationThreadTest, CompletionSeesTheFlagClearedAndMayReleaseTheReader)
{
    makeListing(20);
    TReadLfd* reader = nullptr;
    bool runningInCompletion = true;
    // The update and progress hooks are left empty, which the reader has to accept. The lambda
    // takes the pointer by reference, since it is assigned only once the constructor has returned.
    reader = new TReadLfd(workers, table, lfdPath(), ExplanationReaderHooks{{}, {}, [&](const ExplanationReadResult&) {
                                                                                runningInCompletion =
                                                                                    reader->ReaderRunning();
                                                                                ++finished;
                                                                                // The hook is called from the reader itself, so
                                                                                // deletion is put off until control is back in the
                                                                                // event loop. The QPointer turns null at that moment
                                                                                // and ends the wait.
                                                                                reader->deleteLater();
                                                                            }});
    const QPointer<TReadLfd> watch(reader);
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 10000));
    EXPECT_FALSE(runningInCompletion);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(table.at(1)->State, expectedState(1));
}

} // namespace
