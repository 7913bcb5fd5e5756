#include "TSearchExec.h"

#include "CriteriaMatcher.h"
#include "ListingScanner.h"
#include "RegexLibrary.h"
#include "SearchingDialogHost.h"
#include "core/ListingLine.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace qm {

TSearchExec::TSearchExec(const SearchCriteria& criteria, const SearchRange& range, HitList& hits,
                         RegexLibrary* regex, SearchingDialogHost* host, SearchTuning tuning,
                         QObject* parent)
    : QThread(parent),
      criteria_(criteria),
      range_(range),
      hits_(hits),
      regex_(regex),
      host_(host),
      tuning_(tuning)
{
}

TSearchExec::~TSearchExec() = default;

bool TSearchExec::MatchCriteria(const DataRecord& record)
{
    if (!matcher_)
        matcher_ = std::make_unique<CriteriaMatcher>(
            criteria_, regex_ ? regex_->currentPattern() : nullptr);
    return matcher_->MatchCriteria(record);
}

void TSearchExec::Execute()
{
    stoppedAtLimit_ = false;
    unreadable_ = 0;
    if (host_)
        host_->ShowSearchingDialog();
    if (criteria_.UseRegex && regex_)
        regex_->CompilePattern(criteria_.Substring, criteria_.Fuzzy); // a bad pattern matches nothing
    matcher_.reset(); // takes the pattern just compiled
    if (criteria_.Narrow) {
        narrow();
    } else {
        hits_.clear();
        if (tuning_.fastPath)
            searchFast();
        else
            searchLineByLine();
        stoppedAtLimit_ = hits_.isFull();
    }
    if (host_)
        host_->CloseSearchingDialog();
}

void TSearchExec::narrow()
{
    for (std::unique_ptr<DataRecord>& record : hits_.takeAll()) {
        if (MatchCriteria(*record))
            hits_.append(std::move(record));
    } // records that fail are released here
}

void TSearchExec::accept(DataRecord&& record)
{
    if (MarkSeen(record))
        hits_.append(std::make_unique<DataRecord>(std::move(record)));
}

void TSearchExec::searchLineByLine()
{
    QByteArray text;
    DataRecord record;
    for (const RangeEntry& entry : range_) {
        try {
            TextReader reader(entry.logPath);
            while (reader.readLine(text)) {
                ListingLine line;
                if (parseListingLine(text, line) == ListingLineResult::Item) {
                    fillHitRecord(line, entry, record);
                    if (MatchCriteria(record))
                        accept(std::move(record));
                }
                if (hits_.isFull())
                    return;
            }
        } catch (const FileError&) {
            ++unreadable_; // a log that vanished or cannot be read: the others still count
        }
    }
}

// The logs are read by several threads, each into a list of its own; the lists are merged in
// range order, so duplicates and the hit limit come out exactly as in a sequential reading.
// Each list holds only the first passing record of each number (later ones of the same log
// are duplicates) and at most MaxHits of them: the duplicates of earlier logs among them are
// at most the hits already taken, so the list always holds enough to reach the limit.
void TSearchExec::searchFast()
{
    const auto count = static_cast<int>(range_.size());
    if (count == 0)
        return;
    int threads = tuning_.threads > 0 ? tuning_.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::min(count, 64));

    struct LogResult {
        std::vector<DataRecord> records;
        bool readable = true;
    };
    std::vector<LogResult> results(count);
    // Hand-over without locks: a log is taken by counter, its result published by its flag;
    // the merge waits on that flag alone, so a finished log wakes nobody but the merge.
    std::vector<std::atomic<bool>> done(count);
    std::atomic<int> nextLog{0};
    std::atomic<int> mergedUpTo{0}; // logs merged so far
    std::atomic<bool> stop{false};
    // Reading ahead of the merge is bounded, in logs and in records not yet merged, so that a
    // search that reaches the limit early reads little more than it needs.
    const int window = std::max(threads * 4, 32);
    std::atomic<int> pending{0};
    // Record lists are handed back after the merge and used again: large blocks that are
    // freed and mapped anew cost more than the search itself.
    std::mutex spareMutex;
    std::vector<std::vector<DataRecord>> spare;

    // One pattern and matcher per thread: compiled patterns are not shared between threads.
    std::vector<std::unique_ptr<RegexPattern>> patterns(threads);
    std::vector<std::unique_ptr<CriteriaMatcher>> matchers(threads);
    for (int t = 0; t < threads; ++t) {
        if (criteria_.UseRegex && regex_)
            patterns[t] = regex_->compile(criteria_.Substring, criteria_.Fuzzy);
        matchers[t] = std::make_unique<CriteriaMatcher>(criteria_, patterns[t].get());
    }

    const auto merge = [&](LogResult& taken) {
        if (!taken.readable)
            ++unreadable_;
        for (DataRecord& record : taken.records) {
            accept(std::move(record));
            if (hits_.isFull())
                return;
        }
    };

    if (threads == 1) {
        ListingScanner scanner(*matchers[0]);
        for (int log = 0; log < count && !hits_.isFull(); ++log) {
            LogResult taken;
            taken.readable = scanner.scan(range_[log], MaxHits, stop, taken.records);
            merge(taken);
        }
        return;
    }

    const auto work = [&](int t) {
        ListingScanner scanner(*matchers[t]);
        for (;;) {
            const int log = nextLog.fetch_add(1, std::memory_order_relaxed);
            if (log >= count)
                return;
            // The log next to merge is always read, so the merge never waits for nothing.
            for (int merged = mergedUpTo.load();
                 log > merged && (log >= merged + window || pending.load() >= MaxHits);
                 merged = mergedUpTo.load()) {
                if (stop.load())
                    return;
                mergedUpTo.wait(merged);
            }
            if (stop.load())
                return;
            LogResult& result = results[log];
            {
                std::lock_guard lock(spareMutex);
                if (!spare.empty()) {
                    result.records = std::move(spare.back());
                    spare.pop_back();
                }
            }
            result.readable = scanner.scan(range_[log], MaxHits, stop, result.records);
            pending.fetch_add(static_cast<int>(result.records.size()));
            done[log].store(true, std::memory_order_release);
            done[log].notify_one();
        }
    };

    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    for (int log = 0; log < count && !hits_.isFull(); ++log) {
        done[log].wait(false, std::memory_order_acquire);
        LogResult taken = std::move(results[log]);
        merge(taken);
        pending.fetch_sub(static_cast<int>(taken.records.size()));
        mergedUpTo.store(log + 1);
        mergedUpTo.notify_all();
        taken.records.clear();
        std::lock_guard lock(spareMutex);
        spare.push_back(std::move(taken.records));
    }
    stop.store(true);
    mergedUpTo.store(count); // releases any reader waiting for the merge to catch up
    mergedUpTo.notify_all();
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace qm
