#pragma once
// Threads for the search's log readers, kept from one search to the next (and joined when the
// process ends). Starting and ending a dozen threads costs more than searching a large archive:
// each ending thread hands its stack back with a TLB flush on every core that runs the process,
// while the other readers still run.
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qm {

// The helpers of one search: job(1) … job(helpers) run at once on threads of their own, each
// exactly once; the destructor (or wait()) returns when every one has returned. A search that
// starts while another holds the process's threads gets threads of its own.
class ReaderCrew final {
public:
    ReaderCrew(int helpers, std::function<void(int)> job);
    ~ReaderCrew() { wait(); }
    ReaderCrew(const ReaderCrew&) = delete;
    ReaderCrew& operator=(const ReaderCrew&) = delete;

    // Returns when every job has returned; what they wrote is then visible to the caller.
    void wait();

private:
    std::function<void(int)> job_;
    bool pooled_ = false;
    bool waited_ = false;
    std::vector<std::thread> ownThreads_;
};

} // namespace qm
