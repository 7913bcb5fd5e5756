#include "ReaderPool.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qm {

namespace {

// The process's parked reader threads, ended and joined when the process ends. Their stacks
// are one mapping of the pool's: a thread on a stack of the C library's hands its untouched
// part back at its end, and the C library unmaps stacks beyond its cache at the join, each with
// a TLB flush on every core of the process.
class ReaderPool final {
public:
    static constexpr int MaxThreads = 64;
    static constexpr size_t StackSize = 1 << 20; // a reader's frames are small

    static ReaderPool& instance()
    {
        static ReaderPool pool;
        return pool;
    }

    ~ReaderPool()
    {
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return running_ == 0; });
            quit_ = true;
        }
        wake_.notify_all();
        for (const pthread_t thread : threads_)
            pthread_join(thread, nullptr);
        if (stacks_ != MAP_FAILED)
            munmap(stacks_, slotSize() * MaxThreads);
    }

    // Starts job(1..n) on parked threads and returns n: `helpers`, fewer when no more threads
    // can be had, 0 when another crew has them.
    int start(int helpers, const std::function<void(int)>* job)
    {
        std::unique_lock lock(mutex_);
        if (busy_)
            return 0;
        busy_ = true;
        job_ = job;
        wanted_ = std::min(helpers, MaxThreads);
        running_ = wanted_;
        ++generation_;
        wake_.notify_all();
        int have = static_cast<int>(threads_.size());
        lock.unlock();
        // Threads made now start at once; only the crew that holds the pool adds any.
        while (have < wanted_ && addThread())
            ++have;
        if (have >= wanted_)
            return wanted_;
        lock.lock();
        running_ -= wanted_ - have;
        wanted_ = have;
        if (have == 0) {
            busy_ = false;
            job_ = nullptr;
        }
        return have;
    }

    void finish()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        busy_ = false;
        job_ = nullptr;
    }

private:
    struct Start {
        ReaderPool* pool;
        int index;
    };

    static size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    static size_t slotSize() { return pageSize() + StackSize; } // a guard page below each stack

    // One more thread on the next stack of the mapping.
    bool addThread()
    {
        if (threads_.size() >= MaxThreads)
            return false;
        if (stacks_ == MAP_FAILED) {
            stacks_ = mmap(nullptr, slotSize() * MaxThreads, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (stacks_ == MAP_FAILED)
                return false;
        }
        const int index = static_cast<int>(threads_.size()) + 1;
        char* const slot = static_cast<char*>(stacks_) + slotSize() * (index - 1);
        if (mprotect(slot, pageSize(), PROT_NONE) != 0)
            return false;
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            return false;
        starts_[index - 1] = {this, index};
        pthread_t thread;
        const bool made = pthread_attr_setstack(&attr, slot + pageSize(), StackSize) == 0
            && pthread_create(&thread, &attr, &ReaderPool::run, &starts_[index - 1]) == 0;
        pthread_attr_destroy(&attr);
        if (made)
            threads_.push_back(thread);
        return made;
    }

    static void* run(void* start)
    {
        const auto* s = static_cast<const Start*>(start);
        s->pool->serve(s->index);
        return nullptr;
    }

    void serve(int index)
    {
        std::unique_lock lock(mutex_);
        std::uint64_t served = 0;
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || (generation_ != served && index <= wanted_ && job_); });
            if (quit_)
                return;
            served = generation_;
            const std::function<void(int)>* job = job_;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--running_ == 0)
                done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    void* stacks_ = MAP_FAILED;
    std::vector<pthread_t> threads_; // serving indexes 1..size()
    std::array<Start, MaxThreads> starts_{};
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int wanted_ = 0;
    int running_ = 0;
    bool busy_ = false;
    bool quit_ = false;
};

} // namespace

ReaderCrew::ReaderCrew(int helpers, std::function<void(int)> job) : job_(std::move(job))
{
    if (helpers <= 0) {
        waited_ = true;
        return;
    }
    const int pooled = ReaderPool::instance().start(helpers, &job_);
    pooled_ = pooled > 0;
    try {
        for (int t = pooled + 1; t <= helpers; ++t)
            ownThreads_.emplace_back(job_, t);
    } catch (...) {
        wait(); // the jobs started read on: they must end before what they use goes
        throw;
    }
}

void ReaderCrew::wait()
{
    if (waited_)
        return;
    waited_ = true;
    if (pooled_)
        ReaderPool::instance().finish();
    for (std::thread& thread : ownThreads_)
        thread.join();
}

} // namespace qm
