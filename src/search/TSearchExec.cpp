#include "TSearchExec.h"

#include "CriteriaMatcher.h"
#include "ListingScanner.h"
#include "ReaderPool.h"
#include "RegexLibrary.h"
#include "SearchingDialogHost.h"
#include "core/ListingLine.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
    unreadable_.clear();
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
    QByteArrayView text;
    DataRecord record;
    for (const RangeEntry& entry : range_) {
        try {
            TextReader reader(entry.logPath);
            reader.setLineLimit(SearchLineLimit);
            while (reader.readLineView(text)) {
                if (reader.lastLineTooLong())
                    continue; // no listing line: skipped like any line that cannot be read
                ListingLine line;
                if (parseListingLine(text, line) == ListingLineResult::Item) {
                    fillHitRecord(line, entry, record);
                    if (MatchCriteria(record))
                        accept(std::move(record));
                }
                if (hits_.isFull())
                    return;
            }
        } catch (const FileError& e) {
            // A log that vanished or cannot be read: the others still count.
            unreadable_.push_back({entry.logPath, e.text()});
        }
    }
}

// The logs are read by several threads, each into a list of its own; the lists are merged in
// range order, so duplicates and the hit limit come out exactly as in a sequential reading.
// Each list holds only the first passing record of each number (later ones of the same log
// are duplicates) and at most MaxHits of them: the duplicates of earlier logs among them are
// at most the hits already taken, so the list always holds enough to reach the limit.
// The calling thread merges, and reads logs itself while the next one to merge is not ready,
// so it seldom waits; hits and the seen table are touched by it alone.
void TSearchExec::searchFast()
{
    const auto count = static_cast<int>(range_.size());
    if (count == 0)
        return;
    // By default one thread per core, up to 8: on a 15-core machine 8 readers are faster than
    // 12 or 15, which contend for copying out of the page cache.
    int threads = tuning_.threads > 0
        ? tuning_.threads
        : std::min(8, static_cast<int>(std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, std::min(count, 64));

    struct LogResult {
        RecordList records;
        bool readable = true;
        bool done = false;
        QString error; // why it could not be read
    };
    // Everything below is guarded by `mutex`, except what a reader does between taking a log
    // and handing its result over.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LogResult> results(count);
    int nextLog = 0;       // next log to hand out
    int mergedUpTo = 0;    // logs merged so far
    // Records read but not merged yet, those of logs still being read included; raised by
    // the readers without the lock.
    std::atomic<int> pending{0};
    bool stop = false;
    bool mergeWaiting = false;
    std::atomic<bool> abandon{false}; // tells readers in the middle of a log to give up
    // Reading ahead of the merge is bounded, in logs and in records not yet merged, so that a
    // search that reaches the limit early reads little more than it needs.
    const int window = std::max(threads * 4, 32);
    // Record lists are handed back after the merge and used again: large blocks that are
    // freed and mapped anew cost more than the search itself.
    std::vector<RecordList> spare;

    // One pattern and matcher per thread: compiled patterns are not shared between threads.
    std::vector<std::unique_ptr<RegexPattern>> patterns(threads);
    std::vector<std::unique_ptr<CriteriaMatcher>> matchers(threads);
    std::vector<std::unique_ptr<ListingScanner>> scanners(threads);
    for (int t = 0; t < threads; ++t) {
        if (criteria_.UseRegex && regex_)
            patterns[t] = regex_->compile(criteria_.Substring, criteria_.Fuzzy);
        matchers[t] = std::make_unique<CriteriaMatcher>(criteria_, patterns[t].get());
        scanners[t] = std::make_unique<ListingScanner>(*matchers[t], &pending);
    }

    // Reads log `log` with thread `t`'s scanner; called and returns with `lock` held.
    const auto readLog = [&](std::unique_lock<std::mutex>& lock, int t, int log) {
        RecordList records;
        if (!spare.empty()) {
            records = std::move(spare.back());
            spare.pop_back();
        }
        lock.unlock();
        QString error;
        const bool readable = scanners[t]->scan(range_[log], MaxHits, abandon, records, &error);
        lock.lock();
        results[log] = {std::move(records), readable, true, std::move(error)};
        if (log == mergedUpTo && mergeWaiting)
            changed.notify_all();
    };
    // The next log a reader may take now, or -1. The log next to merge is always allowed.
    const auto takeLog = [&]() {
        if (stop || nextLog >= count)
            return -1;
        if (nextLog > mergedUpTo && (nextLog >= mergedUpTo + window || pending.load(std::memory_order_relaxed) >= MaxHits))
            return -1;
        return nextLog++;
    };

    const auto work = [&](int t) {
        std::unique_lock lock(mutex);
        for (;;) {
            int log = -1;
            changed.wait(lock, [&] { return stop || nextLog >= count || (log = takeLog()) >= 0; });
            if (log < 0)
                return;
            readLog(lock, t, log);
        }
    };

    // Taken before the helpers start, so that they start together once the merge lets go.
    std::unique_lock lock(mutex);
    ReaderCrew crew(threads - 1, work);
    // Ends the readers, also when the merge throws (they would otherwise wait for ever).
    const auto endReaders = [&] {
        if (!lock.owns_lock())
            lock.lock();
        stop = true;
        abandon.store(true);
        changed.notify_all();
        lock.unlock();
        crew.wait();
    };
    try {
        while (mergedUpTo < count && !hits_.isFull()) {
            if (!results[mergedUpTo].done) {
                // Read a log here rather than wait; wait only when there is none to read.
                if (const int log = takeLog(); log >= 0) {
                    readLog(lock, 0, log);
                } else {
                    mergeWaiting = true;
                    changed.wait(lock, [&] { return results[mergedUpTo].done; });
                    mergeWaiting = false;
                }
                continue;
            }
            // The merge needs no lock: no reader touches a finished log's list, the hits or
            // the seen table, and readers can hand over their logs meanwhile.
            RecordList records = std::move(results[mergedUpTo].records);
            const bool readable = results[mergedUpTo].readable;
            QString error = std::move(results[mergedUpTo].error);
            lock.unlock();
            if (!readable)
                unreadable_.push_back({range_[mergedUpTo].logPath, std::move(error)});
            for (std::unique_ptr<DataRecord>& record : records) {
                if (MarkSeen(*record))
                    hits_.append(std::move(record));
                if (hits_.isFull())
                    break;
            }
            const auto merged = static_cast<int>(records.size());
            records.clear(); // duplicates and records past the limit are released here
            lock.lock();
            pending.fetch_sub(merged, std::memory_order_relaxed);
            spare.push_back(std::move(records));
            ++mergedUpTo;
            changed.notify_all(); // the window moved
        }
    } catch (...) {
        endReaders();
        throw;
    }
    endReaders();
}

} // namespace qm
