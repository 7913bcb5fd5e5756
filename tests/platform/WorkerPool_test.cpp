/*
 * Runs a pool that lends threads to jobs, and checks its promises through the handles that start
 * returns. Joining a handle waits for its job and rethrows what the job threw; dropping or
 * overwriting a handle waits too. Jobs can send calls back to a QObject's thread, where the event
 * loop or serveHandBacks runs them. The jobs capture the tests' locals by reference, so the
 * handles are joined or dropped before those locals go. Waiting is done with gates, condition
 * variables and time limits.
 */
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// A door the test opens once; jobs wait at it.
class Gate final {
public:
    // The flag is set under the mutex, so a job between its check and its wait cannot miss the
    // notification. The gate never shuts again: a job that arrives late goes straight through.
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // False when it stayed shut for `limit`.
    bool pass(std::chrono::milliseconds limit = 10s)
    {
        // The predicate is tested before the first wait and after each wake-up, so an early open
        // or a spurious wake-up does no harm. The time limit lets a job go on, and the join with
        // it, if nobody opens the gate.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(WorkerPool, RunsEveryJobOnceOffTheCallingThread)
{
    WorkerPool pool;
    constexpr int Jobs = 8;
    // Sized once here and never grown: atomics can be neither copied nor moved, so the vector
    // could not reallocate them.
    std::vector<std::atomic<int>> runs(Jobs);
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<WorkerJob> jobs;
    for (int i = 0; i < Jobs; ++i) {
        // The index is captured by value because the loop changes it while jobs may still be
        // running; everything else is shared by reference until the joins below.
        jobs.push_back(pool.start([&, i] {
            ++runs[i];
            if (std::this_thread::get_id() == caller)
                onCaller = true;
        }));
    }
    for (WorkerJob& job : jobs)
        job.join();
    for (int i = 0; i < Jobs; ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_FALSE(onCaller);
}

// Jobs may wait for one another (the reader for its copy, a search for its readers): each starts
// at once, however many are running.
TEST(WorkerPool, JobsThatWaitForEachOtherAllStartAtOnce)
{
    WorkerPool pool;
    constexpr int Jobs = 24;
    std::mutex mutex;
    std::condition_variable arrived;
    int present = 0;
    std::atomic<int> metAll{0};
    std::vector<WorkerJob> jobs;
    for (int i = 0; i < Jobs; ++i) {
        jobs.push_back(pool.start([&] {
            std::unique_lock lock(mutex);
            ++present;
            arrived.notify_all();
            // Waiting releases the lock, so the other jobs can get in and count themselves. If
            // only 8 of the 24 could run at once, those would see present stop at 8 and time out,
            // and metAll would fall short.
            if (arrived.wait_for(lock, 10s, [&] { return present == Jobs; }))
                ++metAll;
        }));
    }
    for (WorkerJob& job : jobs)
        job.join();
    EXPECT_EQ(metAll.load(), Jobs);
    // No job could return before the last one had arrived, so no thread came free for a second
    // job: 24 jobs need 24 threads.
    EXPECT_EQ(pool.threadCount(), Jobs);
}

TEST(WorkerPool, JoinWaitsUntilTheJobHasReturnedAndItsCapturesAreGone)
{
    WorkerPool pool;
    Gate gate;
    std::atomic<bool> returned{false};
    auto token = std::make_shared<int>(0);
    // The closure owns a copy of the token, which makes the use count a probe for whether the
    // closure still exists. It drops back to 1 only when the pool has destroyed the job's captures
    // as well as run it.
    WorkerJob job = pool.start([&gate, &returned, token] {
        gate.pass();
        // Holds the job between the gate and its last statement, so a join that came back too
        // early would find returned still false.
        std::this_thread::sleep_for(20ms);
        returned = true;
    });
    EXPECT_TRUE(job.joinable());
    EXPECT_FALSE(job.done());
    gate.open();
    job.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(job.joinable());
    // A joined handle is empty, and an empty handle reports neither joinable nor done, although
    // its job did finish.
    EXPECT_FALSE(job.done());
}

TEST(WorkerPool, JoinThrowsWhatTheJobThrewOnceAndTheThreadServesOn)
{
    WorkerPool pool;
    WorkerJob job = pool.start([] { throw std::runtime_error("the job failed"); });
    try {
        job.join();
        ADD_FAILURE() << "join did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the job failed");
    }
    EXPECT_FALSE(job.joinable());
    // The first join handed over the exception and emptied the handle, so a second one has nothing
    // to wait for or throw.
    EXPECT_NO_THROW(job.join());

    std::atomic<bool> ran{false};
    pool.start([&] { ran = true; }).join();
    EXPECT_TRUE(ran);
    // Still one thread: the job that threw did not cost the pool its thread, and the next job ran
    // on it.
    EXPECT_EQ(pool.threadCount(), 1);
}

TEST(WorkerPool, KeepsItsThreadsForTheNextJobs)
{
    WorkerPool pool;
    for (int i = 0; i < 10; ++i)
        pool.start([] {}).join();
    // Each job is joined before the next one starts, so the single thread is free again every
    // time.
    EXPECT_EQ(pool.threadCount(), 1);

    Gate gate;
    std::vector<WorkerJob> jobs;
    for (int i = 0; i < 4; ++i)
        jobs.push_back(pool.start([&] { gate.pass(); }));
    // Opened only after all four have started. Held at the gate, none can finish and lend its
    // thread to the next, so the one idle thread is joined by three new ones, which makes 4.
    gate.open();
    for (WorkerJob& job : jobs)
        job.join();
    EXPECT_EQ(pool.threadCount(), 4);
    for (int i = 0; i < 10; ++i)
        pool.start([] {}).join();
    EXPECT_EQ(pool.threadCount(), 4);
}

TEST(WorkerPool, AJobMayStartAndJoinJobsOfItsOwn)
{
    WorkerPool pool;
    std::atomic<int> inner{0};
    pool.start([&] {
            std::vector<WorkerJob> helpers;
            for (int i = 0; i < 3; ++i)
                helpers.push_back(pool.start([&] { ++inner; }));
            // The outer job keeps its own thread while it blocks here, so the helpers need others.
            // A pool with a fixed number of threads could deadlock at this point.
            for (WorkerJob& helper : helpers)
                helper.join();
        })
        .join();
    EXPECT_EQ(inner.load(), 3);
}

TEST(WorkerPool, DroppingOrReplacingAJobWaitsForIt)
{
    WorkerPool pool;
    std::atomic<int> returned{0};
    const auto slow = [&] {
        std::this_thread::sleep_for(50ms);
        ++returned;
    };
    {
        WorkerJob job = pool.start(slow);
    }
    EXPECT_EQ(returned.load(), 1);
    WorkerJob job = pool.start(slow);
    // The new job is started first, then the assignment waits for the slow one still held by the
    // handle, which takes returned from 1 to 2.
    job = pool.start([] {});
    EXPECT_EQ(returned.load(), 2);
    job.join();

    // What a dropped job threw goes with it.
    EXPECT_NO_THROW({ WorkerJob failing = pool.start([] { throw std::runtime_error("dropped"); }); });
}

TEST(WorkerPool, DestructionWaitsForRunningJobsAndEndsItsThreads)
{
    std::atomic<bool> returned{false};
    // Slot 0 is for the slow job, 1 and 2 for the quick ones. Each job writes only its own slot,
    // so no lock is needed; a slot still 0 means its job never ran.
    std::vector<pid_t> threads(3);
    // Declared outside the block so that the handle outlives the pool. It is not joined inside,
    // which leaves the waiting to the pool's destructor.
    WorkerJob slow;
    {
        WorkerPool pool;
        std::vector<WorkerJob> quick;
        for (size_t i = 1; i < threads.size(); ++i)
            quick.push_back(pool.start([&, i] { threads[i] = gettid(); }));
        slow = pool.start([&] {
            threads[0] = gettid();
            std::this_thread::sleep_for(100ms);
            returned = true;
        });
        for (WorkerJob& job : quick)
            job.join();
    }
    EXPECT_TRUE(returned);
    EXPECT_NO_THROW(slow.join()); // its outcome outlives the pool
    for (const pid_t tid : threads) {
        ASSERT_NE(tid, 0);
        // Linux keeps one directory here per live thread of the process, so its absence shows that
        // the thread has ended.
        const QString task = QStringLiteral("/proc/self/task/%1").arg(tid);
        // The kernel releases a thread a moment after its join returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(task).exists(); }, 5000)) << tid;
    }
}

// What a job hands back runs on the receiver's thread, in the order handed, from its event loop.
TEST(WorkerPool, HandedBackCallsRunOnTheReceiversThreadInOrder)
{
    WorkerPool pool;
    QObject receiver;
    std::vector<int> order; // written on this thread only
    bool offThread = false;
    const std::thread::id here = std::this_thread::get_id();
    WorkerJob job = pool.start([&] {
        for (int i = 0; i < 50; ++i) {
            pool.handBack(&receiver, [&, i] {
                order.push_back(i);
                offThread = offThread || std::this_thread::get_id() != here;
            });
        }
    });
    job.join();
    // All 50 calls were handed over before the join returned, yet this thread has not run its
    // event loop since.
    EXPECT_TRUE(order.empty()); // nothing runs before the loop does
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 50; }, 10000));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(offThread);
    QCoreApplication::processEvents(); // the wake-ups of calls already run do nothing
    EXPECT_EQ(order.size(), 50u);
}

// A thread that blocks for a job serves the calls the job waits for, without its event loop, and
// only those of the receiver it names.
TEST(WorkerPool, ServingHandBacksLetsAJobWaitForTheBlockedThread)
{
    WorkerPool pool;
    QObject receiver;
    QObject other;
    bool otherRan = false;
    int served = 0;
    bool last = false;
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    WorkerJob job = pool.start([&] {
        // Queued ahead of the receiver's calls, so serving has to pass over it to reach them.
        pool.handBack(&other, [&] { otherRan = true; });
        for (int i = 1; i <= 3; ++i) {
            pool.handBack(&receiver, [&] {
                ++served;
                {
                    std::lock_guard lock(mutex);
                    ++answered;
                }
                changed.notify_all();
            });
            std::unique_lock lock(mutex);
            // Each round waits for its own call, so answered never runs past i. The main thread is
            // blocked in serveHandBacks meanwhile; without serving there, neither side would move
            // on.
            changed.wait(lock, [&] { return answered == i; });
        }
        // Run by the serving thread, which also tests the flag, so it needs no lock.
        pool.handBack(&receiver, [&] { last = true; });
    });
    pool.serveHandBacks(&receiver, [&] { return last; });
    EXPECT_EQ(served, 3);
    EXPECT_FALSE(otherRan);
    job.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherRan; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(served, 3);
}

// Calls still waiting when their receiver goes are dropped with their captures, also for a new
// receiver that happens to get the same address.
TEST(WorkerPool, CallsForAReceiverThatWentAreDropped)
{
    WorkerPool pool;
    auto token = std::make_shared<int>(0);
    bool ran = false;
    for (int round = 0; round < 2; ++round) {
        auto receiver = std::make_unique<QObject>();
        // After the join the job's own token copy is gone and only the queued call still holds
        // one. Resetting the receiver must release that copy, bringing the count from 2 to 1
        // before any event is processed.
        pool.start([&, token] { pool.handBack(receiver.get(), [&ran, token] { ran = true; }); }).join();
        receiver.reset();
        EXPECT_EQ(token.use_count(), 1) << round;
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran) << round;
    }
    // Dropping the earlier calls must not stop the pool from delivering to a receiver that is
    // still there.
    QObject next;
    pool.start([&] { pool.handBack(&next, [&ran] { ran = true; }); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 10000));
}

} // namespace
