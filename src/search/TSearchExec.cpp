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
    seen_ = SeenTable(); // each search starts with nothing seen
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
// Whichever thread finishes a log merges every finished log in order from the merge point, so
// no thread waits for another's log; the calling thread reads logs too.
void TSearchExec::searchFast()
{
    const auto count = static_cast<int>(range_.size());
    if (count == 0)
        return;
    // By default one thread per core, up to 16: beyond that reading does not get faster.
    int threads = tuning_.threads > 0
        ? tuning_.threads
        : std::min(16, static_cast<int>(std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, std::min(count, 64));

    struct LogResult {
        std::vector<DataRecord> records;
        bool readable = true;
        bool done = false; // guarded by mergeMutex
    };
    std::vector<LogResult> results(count);
    std::mutex mergeMutex;
    std::atomic<int> nextLog{0};
    std::atomic<int> mergedUpTo{0}; // logs merged so far
    std::atomic<bool> stop{false};
    // Reading ahead of the merge is bounded, in logs and in records not yet merged, so that a
    // search that reaches the limit early reads little more than it needs.
    const int window = std::max(threads * 4, 32);
    std::atomic<int> pending{0};
    // Record lists are handed back after the merge and used again: large blocks that are
    // freed and mapped anew cost more than the search itself. Guarded by mergeMutex.
    std::vector<std::vector<DataRecord>> spare;

    // One pattern and matcher per thread: compiled patterns are not shared between threads.
    std::vector<std::unique_ptr<RegexPattern>> patterns(threads);
    std::vector<std::unique_ptr<CriteriaMatcher>> matchers(threads);
    for (int t = 0; t < threads; ++t) {
        if (criteria_.UseRegex && regex_)
            patterns[t] = regex_->compile(criteria_.Substring, criteria_.Fuzzy);
        matchers[t] = std::make_unique<CriteriaMatcher>(criteria_, patterns[t].get());
    }

    // Merges the finished logs from the merge point on; runs under mergeMutex.
    const auto mergeReady = [&] {
        int merged = mergedUpTo.load();
        while (merged < count && results[merged].done && !hits_.isFull()) {
            LogResult& taken = results[merged];
            if (!taken.readable)
                ++unreadable_;
            for (DataRecord& record : taken.records) {
                accept(std::move(record));
                if (hits_.isFull())
                    break;
            }
            pending.fetch_sub(static_cast<int>(taken.records.size()));
            taken.records.clear();
            spare.push_back(std::move(taken.records));
            ++merged;
        }
        if (hits_.isFull())
            stop.store(true);
        mergedUpTo.store(stop.load() ? count : merged);
        mergedUpTo.notify_all();
    };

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
                mergedUpTo.wait(merged);
            }
            if (stop.load())
                return;
            std::vector<DataRecord> records;
            {
                std::lock_guard lock(mergeMutex);
                if (!spare.empty()) {
                    records = std::move(spare.back());
                    spare.pop_back();
                }
            }
            const bool readable = scanner.scan(range_[log], MaxHits, stop, records);
            pending.fetch_add(static_cast<int>(records.size()));
            std::lock_guard lock(mergeMutex);
            results[log].records = std::move(records);
            results[log].readable = readable;
            results[log].done = true;
            if (log == mergedUpTo.load())
                mergeReady();
        }
    };

    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace qm
