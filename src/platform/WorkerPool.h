#pragma once
// The one way work leaves the user-interface thread. Each program owns one pool (main() makes
// it; tests make their own) and hands it to what runs work off that thread; the pool outlives
// them and its destructor waits for every job and ends its threads, so no thread is detached and
// none outlives main().
//
// A job starts at once on a thread of its own: a parked thread of the pool, else a new one. Jobs
// may wait for one another (the explanation reader for its copy, a search for its readers), so
// none ever waits for a thread to come free. A thread parks after its job and is kept until the
// pool goes: a search starts a dozen readers, and ending a thread costs more than searching a
// large archive, since the C library hands its stack back with a TLB flush on every core of the
// process while the other readers still run. For the same reason the stacks are mappings of the
// pool's own, which the C library neither trims when a thread ends nor unmaps at its join.
//
// Results come back one way too: a job hands a call back to the thread of a QObject (the
// user-interface thread's objects) with handBack(). The calls wait in the pool, under its own
// lock, so what a job leaves for the call is seen whole there; the receiver's event loop runs
// them, or serveHandBacks() while that thread blocks for a job that waits for one of them.
#include <functional>
#include <memory>

class QObject;

namespace qm {

// A job started on a WorkerPool. join() waits until it has returned and throws again what it
// threw. Destroying a job that was not joined waits for it as well (what it threw is then lost).
class WorkerJob final {
public:
    WorkerJob() = default; // holds no job
    ~WorkerJob();
    WorkerJob(WorkerJob&& other) noexcept = default;
    WorkerJob& operator=(WorkerJob&& other) noexcept; // waits for the job held before
    WorkerJob(const WorkerJob&) = delete;
    WorkerJob& operator=(const WorkerJob&) = delete;

    // True from start until join(): the job may still run, or its outcome was not taken yet.
    bool joinable() const { return state_ != nullptr; }
    // True once the job has returned; never waits. False when not joinable.
    bool done() const;
    // Waits until the job has returned and its captures are destroyed, then throws what it
    // threw. Does nothing when not joinable. Never on the job's own thread.
    void join();

    struct State; // shared by the job's thread and this handle

private:
    friend class WorkerPool;
    explicit WorkerJob(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void wait() const;

    std::shared_ptr<State> state_;
};

class WorkerPool final {
public:
    WorkerPool();
    // Waits for every job that runs, then ends and joins the threads and frees their stacks.
    // Whoever started a job that waits for this thread must have ended it first.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts `job` at once on a thread of the pool. Any thread may call it, a job too. Throws
    // std::system_error when no thread can be had (as std::thread does); the job then never runs.
    WorkerJob start(std::function<void()> job);

    // Runs `call` on the thread of `receiver`, after every call handed back to `receiver` before
    // it: from that thread's event loop, or from serveHandBacks() there. Returns at once; any
    // thread may call it, a job too, while `receiver` exists. Calls still waiting when
    // `receiver` is destroyed are dropped. A call should not throw: its exception goes to the
    // event loop (or to serveHandBacks()).
    void handBack(QObject* receiver, std::function<void()> call);
    // On the thread of `receiver`: runs the calls handed back to `receiver`, waiting for each,
    // until `until()` holds (asked first and after each call, so it must come true through such
    // a call). For a thread that blocks for a job while the job waits for its hand-backs.
    void serveHandBacks(QObject* receiver, const std::function<bool()>& until);

    // The threads the pool holds, running or parked.
    int threadCount() const;

    // Stack size of every thread of the pool.
    static constexpr size_t StackSize = 2 << 20;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qm
