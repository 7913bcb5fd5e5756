#include "TSearchExec.h"

#include "CriteriaMatcher.h"
#include "ExplanationTest.h"
#include "ListingScanner.h"
#include "RegexLibrary.h"
#include "SearchingDialogHost.h"
#include "core/ExplanationFile.h"
#include "core/ListingLine.h"
#include "platform/TextFile.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace qm {

TSearchExec::TSearchExec(WorkerPool& workers, const SearchCriteria& criteria, const SearchRange& range, HitList& hits,
                         RegexLibrary* regex, SearchingDialogHost* host, SearchTuning tuning, QObject* parent)
    : QObject(parent),
      criteria_(criteria),
      range_(range),
      hits_(hits),
      regex_(regex),
      host_(host),
      tuning_(tuning),
      scanned_(std::make_unique<ScanCounts[]>(MaxReaders)),
      workers_(workers)
{}

TSearchExec::~TSearchExec() = default; // job_ waits for a running search

void TSearchExec::start()
{
    if (running_.load())
        return;
    running_.store(true);
    try {
        // Waits for the last steps of a search that has finished.
        job_ = workers_.start([this] {
            // finished follows whatever Execute does; what it throws goes on to wait().
            struct Finish {
                TSearchExec* self;
                ~Finish()
                {
                    self->running_.store(false);
                    self->workers_.handBack(self, [search = self] { emit search->finished(); });
                }
            } finish{this};
            Execute();
        });
    } catch (...) {
        running_.store(false);
        throw;
    }
}

void TSearchExec::wait() { job_.join(); }

bool TSearchExec::MatchCriteria(const DataRecord& record)
{
    if (!matcher_)
        matcher_ = std::make_unique<CriteriaMatcher>(criteria_, regex_ ? regex_->currentPattern() : nullptr);
    return matcher_->MatchCriteria(record);
}

void TSearchExec::requestStop()
{
    stopRequested_.store(true);
    halt_.store(true);
}

SearchProgress TSearchExec::progress() const
{
    SearchProgress p;
    p.logsRead = logsRead_.load(std::memory_order_relaxed);
    p.logsTotal = criteria_.Narrow ? 0 : static_cast<int>(range_.size());
    // Lines that readers took and the merge has not seen yet are hits too, but for the rare
    // duplicate of an earlier log; the merge in range order may lag far behind the readers.
    // Read in the order opposite to the merge's writes, so a merge between them undercounts.
    const int inList = hitsFound_.load();
    const int taken = linesTaken();
    const int ahead = taken - linesMerged_.load();
    p.hitsFound = std::min(MaxHits, inList + std::max(ahead, 0));
    p.explanationsRead = explanationsRead_.load(std::memory_order_relaxed);
    p.bytesRead = bytesScanned();
    p.bytesTotal = bytesTotal_.load(std::memory_order_relaxed);
    return p;
}

int TSearchExec::linesTaken() const { return testsExplanation() ? linesExplained_.load() : linesScanned(); }

qint64 TSearchExec::bytesScanned() const
{
    qint64 bytes = 0;
    for (int t = 0; t < MaxReaders; ++t)
        bytes += scanned_[t].bytes.load(std::memory_order_relaxed);
    return bytes;
}

void TSearchExec::countLogDone(int reader, size_t log, qint64 before)
{
    std::atomic<qint64>& bytes = scanned_[reader].bytes; // written by that reader alone
    const qint64 counted = bytes.load(std::memory_order_relaxed) - before;
    if (log < logBytes_.size() && logBytes_[log] > counted)
        bytes.fetch_add(logBytes_[log] - counted, std::memory_order_relaxed);
}

int TSearchExec::linesScanned() const
{
    int lines = 0;
    for (int t = 0; t < MaxReaders; ++t)
        lines += scanned_[t].lines.load();
    return lines;
}

void TSearchExec::Execute()
{
    stoppedAtLimit_ = false;
    stoppedEarly_.store(false);
    unreadable_.clear();
    kept_.clear();
    keptHits_.clear();
    withoutExplanation_ = 0;
    explanationsRead_.store(0);
    logsRead_.store(0);
    hitsFound_.store(0);
    linesMerged_.store(0);
    linesExplained_.store(0);
    for (int t = 0; t < MaxReaders; ++t) {
        scanned_[t].lines.store(0);
        scanned_[t].bytes.store(0);
    }
    bytesTotal_.store(0);
    halt_.store(stopRequested_.load()); // a stop asked before the start still counts
    seen_ = SeenTable();                // each search starts with nothing seen
    if (host_)
        host_->ShowSearchingDialog();
    if (criteria_.UseRegex && regex_)
        regex_->CompilePattern(criteria_.Substring, criteria_.Fuzzy); // a bad pattern matches nothing
    matcher_.reset();                                                 // takes the pattern just compiled
    explanation_.reset();
    explanationPattern_.reset();
    if (testsExplanation()) {
        if (criteria_.UseRegex && regex_)
            explanationPattern_ = regex_->compile(criteria_.ExplanationText, criteria_.Fuzzy);
        explanation_ = std::make_unique<ExplanationScanner>(criteria_, explanationPattern_.get());
    }
    if (criteria_.Narrow) {
        if (narrowSource_)
            narrowFromSource();
        else
            narrowInPlace();
    } else {
        hits_.clear();
        logBytes_.assign(range_.size(), 0);
        qint64 total = 0;
        for (size_t i = 0; i < range_.size(); ++i) {
            // Stats only: a pipe is not opened here.
            qint64 bytes = QFileInfo(range_[i].logPath).size();
            if (testsExplanation()) {
                const QFileInfo explanation(ExplanationPathFor(range_[i].logPath));
                if (explanation.isFile())
                    bytes += explanation.size();
            }
            logBytes_[i] = bytes;
            total += bytes;
        }
        bytesTotal_.store(total);
        if (explanation_)
            explanation_->setCounts(&scanned_[0]); // the line-by-line reading's counts
        if (tuning_.fastPath)
            searchFast();
        else
            searchLineByLine();
        stoppedAtLimit_ = hits_.isFull();
        // Lines the merge never took (the hits were full, or the search stopped) are no hits.
        hitsFound_.store(hits_.HitCount());
        linesMerged_.store(linesTaken());
    }
    stoppedEarly_.store(stopRequested_.exchange(false));
    if (host_)
        host_->CloseSearchingDialog();
}

void TSearchExec::narrowInPlace()
{
    std::vector<std::unique_ptr<DataRecord>> records = hits_.takeAll();
    if (testsExplanation()) {
        std::vector<const DataRecord*> passing;
        std::vector<size_t> at;
        for (size_t i = 0; i < records.size() && !stopAsked(); ++i) {
            if (MatchCriteria(*records[i])) {
                passing.push_back(records[i].get());
                at.push_back(i);
            }
        }
        ExplanationHits found;
        const std::vector<bool> pass = explain(passing, &found);
        for (size_t k = 0; k < at.size(); ++k) {
            if (!pass[k])
                continue;
            records[at[k]]->ExplanationMatch = found[k];
            hits_.append(std::move(records[at[k]]));
            hitsFound_.store(hits_.HitCount(), std::memory_order_relaxed);
        }
        return; // records that fail are released here
    }
    for (std::unique_ptr<DataRecord>& record : records) {
        if (stopAsked())
            break; // the records not tested yet are released with the failing ones
        if (MatchCriteria(*record)) {
            hits_.append(std::move(record));
            hitsFound_.store(hits_.HitCount(), std::memory_order_relaxed);
        }
    } // records that fail are released here
}

void TSearchExec::narrowFromSource()
{
    // Only the listed fields are read, which nobody changes once a hit is made; the records
    // stay where they are.
    const int count = narrowSource_->HitCount();
    if (testsExplanation()) {
        std::vector<const DataRecord*> passing;
        std::vector<int> at;
        for (int position = 1; position <= count && !stopAsked(); ++position) {
            if (MatchCriteria(*narrowSource_->at(position))) {
                passing.push_back(narrowSource_->at(position));
                at.push_back(position);
            }
        }
        ExplanationHits found;
        const std::vector<bool> pass = explain(passing, &found);
        for (size_t k = 0; k < at.size(); ++k) {
            if (pass[k]) {
                kept_.push_back(at[k]);
                keptHits_.push_back(found[k]);
            }
        }
        hitsFound_.store(static_cast<int>(kept_.size()), std::memory_order_relaxed);
        return;
    }
    for (int position = 1; position <= count && !stopAsked(); ++position) {
        if (MatchCriteria(*narrowSource_->at(position))) {
            kept_.push_back(position);
            hitsFound_.store(static_cast<int>(kept_.size()), std::memory_order_relaxed);
        }
    }
}

std::vector<bool> TSearchExec::explain(const std::vector<const DataRecord*>& records, ExplanationHits* hits)
{
    const ExplanationHits found =
        explainRecords(*explanation_, records, halt_, [this](const ExplanationScanOutcome& o) {
            noteExplanation(o);
            if (o.read)
                explanationsRead_.fetch_add(1, std::memory_order_relaxed);
        });
    std::vector<bool> pass(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        pass[i] = found[i] != nullptr;
    if (hits)
        *hits = found;
    return pass;
}

void TSearchExec::noteExplanation(const ExplanationScanOutcome& outcome)
{
    if (!outcome.hasFile)
        ++withoutExplanation_;
    else if (!outcome.error.isEmpty())
        unreadable_.push_back({outcome.path, outcome.error});
}

void TSearchExec::accept(DataRecord&& record)
{
    if (MarkSeen(record)) {
        hits_.append(std::make_unique<DataRecord>(std::move(record)));
        hitsFound_.store(hits_.HitCount(), std::memory_order_relaxed);
    }
}

void TSearchExec::searchLineByLine()
{
    QByteArrayView text;
    DataRecord record;
    std::vector<std::unique_ptr<DataRecord>> passing; // with an explanation text: the log's items so far
    for (size_t at = 0; at < range_.size(); ++at) {
        const RangeEntry& entry = range_[at];
        if (stopAsked())
            return;
        const qint64 bytesBefore = scanned_[0].bytes.load(std::memory_order_relaxed);
        passing.clear();
        bool readable = true;
        try {
            TextReader reader(entry.logPath);
            reader.setLineLimit(SearchLineLimit);
            while (reader.readLineView(text)) {
                scanned_[0].bytes.store(bytesBefore + reader.TextPosition(), std::memory_order_relaxed);
                if (reader.lastLineTooLong())
                    continue; // no listing line: skipped like any line that cannot be read
                ListingLine line;
                if (parseListingLine(text, line) == ListingLineResult::Item) {
                    fillHitRecord(line, entry, record);
                    if (MatchCriteria(record)) {
                        if (testsExplanation())
                            passing.push_back(std::make_unique<DataRecord>(std::move(record)));
                        else
                            accept(std::move(record));
                    }
                }
                if (hits_.isFull() || stopAsked())
                    return;
            }
        } catch (const FileError& e) {
            // A log that vanished or cannot be read: the others still count.
            unreadable_.push_back({entry.logPath, e.text()});
            readable = false;
        }
        if (testsExplanation() && readable) {
            std::vector<const DataRecord*> records;
            for (const auto& r : passing)
                records.push_back(r.get());
            ExplanationHits found;
            std::vector<bool> pass;
            if (records.empty()) // still counted when it has no explanation file
                noteExplanation(explanation_->scan(entry.logPath, std::vector<ExplanationCandidate>{}, halt_));
            else
                pass = explain(records, &found);
            for (size_t i = 0; i < passing.size() && !hits_.isFull() && !stopAsked(); ++i) {
                if (pass[i]) {
                    passing[i]->ExplanationMatch = found[i];
                    accept(std::move(*passing[i]));
                }
            }
            if (hits_.isFull() || stopAsked())
                return;
        }
        countLogDone(0, at, bytesBefore);
        logsRead_.fetch_add(1, std::memory_order_relaxed);
    }
}

namespace {

// The state of one reading thread, on cache lines of its own: the threads write their
// scanners' fields at every log, and a neighbour's line would move between cores with them.
struct alignas(64) LogReader {
    LogReader(const SearchCriteria& criteria, std::unique_ptr<RegexPattern> regex,
              std::unique_ptr<RegexPattern> explanationRegex)
        : pattern(std::move(regex)),
          explanationPattern(std::move(explanationRegex)),
          matcher(criteria, pattern.get()),
          scanner(matcher)
    {
        if (!criteria.ExplanationText.isEmpty())
            explanation = std::make_unique<ExplanationScanner>(criteria, explanationPattern.get());
    }
    std::unique_ptr<RegexPattern> pattern; // compiled patterns are not shared between threads
    std::unique_ptr<RegexPattern> explanationPattern;
    CriteriaMatcher matcher;
    ListingScanner scanner;
    std::unique_ptr<ExplanationScanner> explanation; // with an explanation text only
};

// One log of the range as its reader hands it to the merge.
struct alignas(64) LogResult {
    TakenLines lines;
    ExplanationHits explained; // with an explanation text: the matching line of each line
    ExplanationScanOutcome explanation;
    bool readable = true;
    QString error;                 // why it could not be read
    std::atomic<bool> done{false}; // lines and readable are set: the merge may take them
};

// A counter that every thread writes, alone on its cache line.
struct alignas(64) SharedCount {
    std::atomic<int> value{0};
};

// One per core: every core reads and searches its share of the page cache.
int defaultReaderThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16); }

} // namespace

// The logs are read by several threads, each log into a list of its own of the lines that pass;
// the lists are merged in range order, so duplicates and the hit limit come out exactly as in a
// sequential reading, and only the merge makes records. Each list holds only the first passing
// line of each number (later ones of the same log are duplicates) and at most MaxHits of them:
// the duplicates of earlier logs among them are at most the hits already taken, so the list
// always holds enough to reach the limit.
// Readers take the logs in range order from one shared index, so a large log delays no one.
// Whoever finishes a log merges every finished log that is next in order; hits and the seen
// table are touched only by the thread that holds the merge. A reader waits before taking a
// log only when the hits and the lines of finished logs not merged yet reach MaxHits, where
// reading on could only be wasted; the logs being read then finish and are merged.
void TSearchExec::searchFast()
{
    const auto count = static_cast<int>(range_.size());
    if (count == 0)
        return;
    int threads = tuning_.threads > 0 ? tuning_.threads : defaultReaderThreads();
    threads = std::clamp(threads, 1, std::min(count, MaxReaders));

    const std::unique_ptr<LogResult[]> results = std::make_unique<LogResult[]>(count);
    SharedCount nextLog;              // the next log to hand out
    SharedCount pending;              // lines of finished logs not merged yet
    std::atomic<bool>& stop = halt_;  // the hits are full, a thread failed or a stop was asked
    std::atomic<bool> merging{false}; // a thread is merging
    int mergedUpTo = 0;               // logs merged so far; only the merging thread uses it
    std::atomic<int> hitCount{0};     // hits so far (written by the merging thread)
    std::mutex waitMutex;             // for the readers waiting for the merge
    std::condition_variable mergeMoved;
    std::atomic<int> waiting{0};
    std::exception_ptr failure; // the first thing a thread threw, thrown again at the end

    const auto farAhead = [&] { return hitCount.load() + pending.value.load() >= MaxHits; };
    const auto wakeWaiting = [&] {
        if (waiting.load() == 0)
            return;
        {
            std::lock_guard lock(waitMutex);
        } // a waiter is either before its test or asleep
        mergeMoved.notify_all();
    };
    const auto waitForMerge = [&] {
        std::unique_lock lock(waitMutex);
        waiting.fetch_add(1);
        // A stop asked from outside notifies no one: look again now and then.
        const auto moved = [&] { return stop.load() || !farAhead() || nextLog.value.load() >= count; };
        while (!mergeMoved.wait_for(lock, std::chrono::milliseconds(20), moved)) {}
        waiting.fetch_sub(1);
    };

    std::vector<std::unique_ptr<LogReader>> readers;
    for (int t = 0; t < threads; ++t) {
        std::unique_ptr<RegexPattern> pattern;
        std::unique_ptr<RegexPattern> explanationPattern;
        if (criteria_.UseRegex && regex_) {
            pattern = regex_->compile(criteria_.Substring, criteria_.Fuzzy);
            if (testsExplanation())
                explanationPattern = regex_->compile(criteria_.ExplanationText, criteria_.Fuzzy);
        }
        readers.push_back(std::make_unique<LogReader>(criteria_, std::move(pattern), std::move(explanationPattern)));
        readers.back()->scanner.setCounts(&scanned_[t]);
        if (readers.back()->explanation)
            readers.back()->explanation->setCounts(&scanned_[t]);
    }

    // Merges the finished logs next in order; the caller holds the merge.
    const auto mergeFinished = [&] {
        int& next = mergedUpTo;
        while (next < count && !hits_.isFull() && results[next].done.load(std::memory_order_acquire)) {
            LogResult& result = results[next];
            if (!result.readable)
                unreadable_.push_back({range_[next].logPath, std::move(result.error)});
            else if (testsExplanation())
                noteExplanation(result.explanation);
            size_t taken = 0;
            result.lines.forEach([&](QByteArrayView text) {
                ListingLine line;
                const size_t at = taken++;
                if (parseListingLine(text, line) == ListingLineResult::Item) { // as it was for the reader
                    auto record = std::make_unique<DataRecord>();
                    fillHitRecord(line, range_[next], *record);
                    if (at < result.explained.size())
                        record->ExplanationMatch = result.explained[at];
                    if (MarkSeen(*record))
                        hits_.append(std::move(record));
                }
                return !hits_.isFull();
            });
            const int merged = result.lines.count;
            result.lines = TakenLines();
            result.explained = ExplanationHits();
            hitCount.store(hits_.HitCount());
            // Counted as seen first: the progress may lag behind a moment, never run ahead.
            linesMerged_.fetch_add(merged);
            hitsFound_.store(hits_.HitCount());
            pending.value.fetch_sub(merged);
            ++next;
        }
        if (hits_.isFull())
            stop.store(true);
        wakeWaiting();
    };
    // Merges unless another thread does; that one then sees what this one finished.
    const auto mergeIfFree = [&] {
        for (;;) {
            if (merging.exchange(true))
                return;
            mergeFinished();
            const int next = mergedUpTo;
            merging.store(false);
            if (stop.load() || next >= count || !results[next].done.load())
                return;
        }
    };
    const auto work = [&](int t) {
        try {
            ListingScanner& scanner = readers[t]->scanner;
            while (!stop.load(std::memory_order_relaxed)) {
                if (farAhead()) {
                    if (nextLog.value.load() >= count)
                        break; // nothing left to take
                    waitForMerge();
                    continue;
                }
                const int log = nextLog.value.fetch_add(1, std::memory_order_relaxed);
                if (log >= count)
                    break;
                LogResult& result = results[log];
                const qint64 bytesBefore = scanned_[t].bytes.load(std::memory_order_relaxed);
                bool whole = true; // a log never read for want of the text counts as read whole
                const auto readLog = [&] {
                    const bool readable = scanner.scan(range_[log], MaxHits, stop, result.lines, &result.error);
                    whole = result.lines.whole;
                    return readable;
                };
                if (readers[t]->explanation) {
                    result.explanation =
                        explainLog(*readers[t]->explanation, range_[log].logPath, readLog, result.lines,
                                   result.explained, result.readable, result.error, stop);
                    if (result.explanation.read)
                        explanationsRead_.fetch_add(1, std::memory_order_relaxed);
                    linesExplained_.fetch_add(result.lines.count);
                    whole = whole && !stop.load(); // its explanations may have been cut
                } else {
                    result.readable = readLog();
                }
                pending.value.fetch_add(result.lines.count);
                if (!result.readable || whole) { // a log the stop cut is not read
                    countLogDone(t, static_cast<size_t>(log), bytesBefore);
                    logsRead_.fetch_add(1, std::memory_order_relaxed);
                }
                result.done.store(true);
                mergeIfFree();
            }
        } catch (...) {
            {
                std::lock_guard lock(waitMutex);
                if (!failure)
                    failure = std::current_exception();
            }
            stop.store(true);
            wakeWaiting();
        }
    };

    {
        std::vector<WorkerJob> helpers;
        helpers.reserve(threads - 1);
        for (int t = 1; t < threads; ++t) {
            try {
                helpers.push_back(workers_.start([&work, t] { work(t); }));
            } catch (const std::system_error&) {
                break; // fewer readers find the same hits
            }
        }
        work(0);
        for (WorkerJob& helper : helpers)
            helper.join(); // work() throws nothing: it keeps the first failure
    }                      // every helper has returned: what they wrote is visible here
    if (failure)
        std::rethrow_exception(failure);
    mergeFinished();
}

} // namespace qm
