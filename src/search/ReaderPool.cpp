#include "ReaderPool.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qm {

namespace {

// The process's parked reader threads, ended and joined when the process ends.
class ReaderPool final {
public:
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
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Starts job(1..helpers) on parked threads; false when another crew has them.
    bool start(int helpers, const std::function<void(int)>* job)
    {
        std::lock_guard lock(mutex_);
        if (busy_)
            return false;
        busy_ = true;
        job_ = job;
        wanted_ = helpers;
        running_ = helpers;
        ++generation_;
        // New threads wait on the lock taken here, so they start when the others do.
        while (static_cast<int>(threads_.size()) < helpers) {
            const int index = static_cast<int>(threads_.size()) + 1;
            threads_.emplace_back([this, index] { serve(index); });
        }
        wake_.notify_all();
        return true;
    }

    void finish()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        busy_ = false;
        job_ = nullptr;
    }

private:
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
    std::vector<std::thread> threads_; // serving indexes 1..size()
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
    pooled_ = ReaderPool::instance().start(helpers, &job_);
    if (!pooled_) {
        for (int t = 1; t <= helpers; ++t)
            ownThreads_.emplace_back(job_, t);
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
