#include "WorkerPool.h"

#include <QMetaObject>
#include <QObject>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qm {

struct WorkerJob::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
};

WorkerJob::~WorkerJob()
{
    if (state_)
        wait();
}

WorkerJob& WorkerJob::operator=(WorkerJob&& other) noexcept
{
    if (this != &other) {
        if (state_)
            wait();
        state_ = std::move(other.state_);
    }
    return *this;
}

bool WorkerJob::done() const
{
    if (!state_)
        return false;
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

void WorkerJob::wait() const
{
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
}

void WorkerJob::join()
{
    if (!state_)
        return;
    wait();
    const std::exception_ptr error = std::move(state_->error);
    state_.reset();
    if (error)
        std::rethrow_exception(error);
}

namespace {

// Stacks for this many threads are mapped at once; the pool maps more when it needs them.
constexpr int StacksPerMapping = 16;

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
// A stack and, below it, a guard page that stops an overflow.
size_t slotSize() { return pageSize() + WorkerPool::StackSize; }

} // namespace

struct WorkerPool::Impl {
    // One thread of the pool. It has a job while `state` is set.
    struct Worker {
        Impl* pool = nullptr;
        pthread_t thread{};
        std::condition_variable wake;
        std::function<void()> job;
        std::shared_ptr<WorkerJob::State> state;
    };

    ~Impl()
    {
        for (const auto& [receiver, connection] : watched)
            QObject::disconnect(connection);
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        for (const std::unique_ptr<Worker>& worker : workers)
            worker->wake.notify_one();
        // Each thread ends its job first.
        for (const std::unique_ptr<Worker>& worker : workers)
            pthread_join(worker->thread, nullptr);
        for (void* mapping : mappings)
            munmap(mapping, slotSize() * StacksPerMapping);
    }

    WorkerJob start(std::function<void()> job)
    {
        auto state = std::make_shared<WorkerJob::State>();
        std::unique_lock lock(mutex);
        Worker* worker = nullptr;
        if (!parked.empty()) {
            worker = parked.back();
            parked.pop_back();
        } else {
            worker = addWorker(); // throws when there is none to be had
        }
        worker->job = std::move(job);
        worker->state = state;
        lock.unlock();
        worker->wake.notify_one();
        return WorkerJob(std::move(state));
    }

    // A new thread, parked on a stack of the pool's mappings; the caller holds the mutex.
    Worker* addWorker()
    {
        const size_t index = workers.size();
        if (index / StacksPerMapping >= mappings.size()) {
            void* mapping = mmap(nullptr, slotSize() * StacksPerMapping, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (mapping == MAP_FAILED)
                throw std::system_error(errno, std::generic_category(), "cannot map a thread stack");
            mappings.push_back(mapping);
        }
        char* const slot =
            static_cast<char*>(mappings[index / StacksPerMapping]) + slotSize() * (index % StacksPerMapping);
        if (mprotect(slot, pageSize(), PROT_NONE) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot guard a thread stack");

        workers.reserve(workers.size() + 1); // no throw after the thread exists
        parked.reserve(workers.size() + 1);
        auto worker = std::make_unique<Worker>();
        worker->pool = this;
        pthread_attr_t attr;
        int error = pthread_attr_init(&attr);
        if (error == 0) {
            error = pthread_attr_setstack(&attr, slot + pageSize(), WorkerPool::StackSize);
            if (error == 0)
                error = pthread_create(&worker->thread, &attr, &Impl::run, worker.get());
            pthread_attr_destroy(&attr);
        }
        if (error != 0)
            throw std::system_error(error, std::generic_category(), "cannot start a thread");
        workers.push_back(std::move(worker));
        return workers.back().get();
    }

    static void* run(void* worker)
    {
        auto* w = static_cast<Worker*>(worker);
        w->pool->serve(*w);
        return nullptr;
    }

    void serve(Worker& worker)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            worker.wake.wait(lock, [&] { return worker.state || quit; });
            if (!worker.state)
                return; // the pool goes
            std::function<void()> job = std::move(worker.job);
            worker.job = nullptr;
            const std::shared_ptr<WorkerJob::State> state = std::move(worker.state);
            worker.state.reset();
            lock.unlock();

            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            job = nullptr; // the captures go before the joiner goes on

            // Parked before the job counts as done: a job started right after the join gets
            // this thread rather than a new one.
            lock.lock();
            parked.push_back(&worker);
            lock.unlock();
            {
                std::lock_guard ended(state->mutex);
                state->error = std::move(error);
                state->done = true;
                state->ended.notify_all();
            }
            lock.lock();
        }
    }

    // A call handed back, waiting for its receiver's thread.
    struct HandBack {
        QObject* receiver;
        std::function<void()> call;
    };

    void handBack(QObject* receiver, std::function<void()> call)
    {
        bool first = false;
        {
            std::lock_guard lock(backMutex);
            back.push_back({receiver, std::move(call)});
            first = !watched.contains(receiver);
            if (first)
                watched.emplace(receiver, QMetaObject::Connection());
        }
        if (first) {
            // Runs on the receiver's thread as it goes; its calls go with it.
            const QMetaObject::Connection connection =
                QObject::connect(receiver, &QObject::destroyed, [this, receiver] { drop(receiver); });
            std::lock_guard lock(backMutex);
            if (auto it = watched.find(receiver); it != watched.end())
                it->second = connection;
        }
        backArrived.notify_all();
        // Only a wake-up: the call itself is taken from the queue under the pool's lock.
        QMetaObject::invokeMethod(
            receiver, [this, receiver] { runNext(receiver); }, Qt::QueuedConnection);
    }

    // Takes the first call waiting for `receiver`; the caller holds backMutex.
    bool takeNext(QObject* receiver, std::function<void()>& call)
    {
        for (auto it = back.begin(); it != back.end(); ++it) {
            if (it->receiver == receiver) {
                call = std::move(it->call);
                back.erase(it);
                return true;
            }
        }
        return false;
    }

    void runNext(QObject* receiver)
    {
        std::function<void()> call;
        {
            std::lock_guard lock(backMutex);
            if (!takeNext(receiver, call))
                return; // served already
        }
        call();
    }

    void serveBack(QObject* receiver, const std::function<bool()>& until)
    {
        while (!until()) {
            std::function<void()> call;
            {
                std::unique_lock lock(backMutex);
                backArrived.wait(lock, [&] { return takeNext(receiver, call); });
            }
            call();
        }
    }

    void drop(QObject* receiver)
    {
        std::vector<std::function<void()>> dropped; // destroyed outside the lock
        {
            std::lock_guard lock(backMutex);
            watched.erase(receiver);
            std::function<void()> call;
            while (takeNext(receiver, call))
                dropped.push_back(std::move(call));
        }
    }

    std::mutex backMutex;
    std::condition_variable backArrived;
    std::deque<HandBack> back;
    // Receivers whose `destroyed` drops their calls.
    std::unordered_map<QObject*, QMetaObject::Connection> watched;

    std::mutex mutex;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<Worker*> parked;
    std::vector<void*> mappings;
    bool quit = false;
};

WorkerPool::WorkerPool() : d(std::make_unique<Impl>()) {}

WorkerPool::~WorkerPool() = default;

WorkerJob WorkerPool::start(std::function<void()> job) { return d->start(std::move(job)); }

void WorkerPool::handBack(QObject* receiver, std::function<void()> call) { d->handBack(receiver, std::move(call)); }

void WorkerPool::serveHandBacks(QObject* receiver, const std::function<bool()>& until)
{
    d->serveBack(receiver, until);
}

int WorkerPool::threadCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->workers.size());
}

} // namespace qm
