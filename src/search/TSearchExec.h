#pragma once
// The search worker: tests the items of every log of the range (or the previous hits, for a
// narrowing search) against the criteria and fills the hit list with the distinct items that
// pass, first occurrence in range order winning, up to MaxHits.
//
// From start() until `finished` (or from Execute() until it returns), the worker alone uses the
// hit list and reads the criteria, the range and the regex library's pattern; the caller must not
// touch them. The worker and its log readers are jobs on the program's WorkerPool.
#include "HitList.h"
#include "SearchCriteria.h"
#include "SearchRange.h"
#include "SeenTable.h"

#include "platform/WorkerPool.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <vector>

namespace qm {

class CriteriaMatcher;
class ExplanationScanner;
class RegexPattern;
struct ExplanationScanOutcome;
class RegexLibrary;
class SearchingDialogHost;
struct ScanCounts;

// A log of the range that the search could not read, and why (in the reader's words).
struct UnreadableLog {
    QString path;
    QString reason;
};

// How far a running search has come; any thread may ask.
struct SearchProgress {
    int logsRead = 0;         // logs of the range read to their end or found unreadable, by any reader
    int logsTotal = 0;        // logs of the range
    int hitsFound = 0;        // hits so far, also those of logs whose turn in the range has not come
    int explanationsRead = 0; // explanation files read for the explanation test
    qint64 bytesRead = 0;     // bytes of the range's logs read so far
    qint64 bytesTotal = 0;    // the sizes of the range's logs when the search began
};

// How the worker reads the range. The results are the same for every setting.
struct SearchTuning {
    bool fastPath = true; // false: read line by line and parse every line
    int threads = 0;      // threads reading logs at once (fast path); 0: one per core, at most 16
};

class TSearchExec final : public QObject {
    Q_OBJECT
public:
    // `workers` runs the worker and the log readers and must outlive the search. `regex` may be
    // null or not loaded (a regular-expression name test then fails); `host` may be null (no
    // searching dialog).
    TSearchExec(WorkerPool& workers, const SearchCriteria& criteria, const SearchRange& range, HitList& hits,
                RegexLibrary* regex, SearchingDialogHost* host, SearchTuning tuning = {}, QObject* parent = nullptr);
    // Waits for a search that start() began.
    ~TSearchExec() override;

    // Runs Execute() as a job of the pool; `finished` follows. Does nothing while a search it
    // began still runs. Throws std::system_error when the pool has no thread to give.
    void start();
    // Waits until the search that start() began has ended, then throws again what Execute()
    // threw there. Returns at once when none runs.
    void wait();
    // True from start() until just before `finished`, so a receiver of it may start again.
    bool isRunning() const { return running_.load(); }
    // Asks a running (or the next) search to end soon with the hits found so far; any thread.
    // The readers look at it between lines, so a search answers within milliseconds.
    void requestStop();
    // True when the last search ended because it was asked to.
    bool stoppedEarly() const { return stoppedEarly_.load(); }
    // How far the running (or last) search has come; any thread.
    SearchProgress progress() const;

    // A narrowing search then reads `previous` (which must outlive the search and which the
    // worker only reads) instead of taking the hit list's own hits: the records it keeps stay
    // in `previous`, and keptPositions() names them, in order, for the caller to move on the
    // thread that owns them. The hit list is left empty.
    void narrowFrom(const HitList* previous) { narrowSource_ = previous; }
    // After a narrowing search from another list: the 1-based positions of that list's hits
    // that passed, in order.
    const std::vector<int>& keptPositions() const { return kept_; }
    // With an explanation text, the line that matched each of keptPositions(), in order.
    const std::vector<std::shared_ptr<const ExplanationHit>>& keptExplanations() const { return keptHits_; }

    // The worker's body; start() runs it off the calling thread, and callers without a window
    // may call it directly. Its log readers run on the pool.
    void Execute();

    // True when the record passes every criterion.
    bool MatchCriteria(const DataRecord& record);
    // True when no item with the record's number, GO word and library was accepted in this
    // search; the item is then remembered.
    bool MarkSeen(const DataRecord& record) { return seen_.MarkSeen(record); }

    // Logs of the range that could not be opened or read (the search went on without them).
    int unreadableLogs() const { return static_cast<int>(unreadable_.size()); }
    // The same logs in range order, each with its reason.
    const std::vector<UnreadableLog>& unreadableLogList() const { return unreadable_; }
    // Listings of the range (or of the hits narrowed) without an explanation file, counted
    // when an explanation text was looked for; their items failed that test.
    int listingsWithoutExplanation() const { return withoutExplanation_; }
    // True when the last Execute stopped because the hit list reached MaxHits.
    bool stoppedAtLimit() const { return stoppedAtLimit_; }

signals:
    // The search that start() began has ended, also when it threw. Handed back to this object's
    // thread (WorkerPool::handBack) and emitted there; wait() then returns almost at once, and a
    // receiver may start again. Not emitted when this object goes first.
    void finished();

private:
    void narrow();
    void searchLineByLine();
    void searchFast();
    void accept(DataRecord&& record);
    std::vector<bool> explain(const std::vector<const DataRecord*>& records,
                              std::vector<std::shared_ptr<const ExplanationHit>>* hits);
    void noteExplanation(const ExplanationScanOutcome& outcome);
    bool testsExplanation() const { return !criteria_.ExplanationText.isEmpty(); }
    // Lines the readers took that are hits but for duplicates: with an explanation text, only
    // those that passed that test too.
    int linesTaken() const;
    void narrowInPlace();
    void narrowFromSource();
    bool stopAsked() const { return halt_.load(std::memory_order_relaxed); }

    const SearchCriteria& criteria_;
    const SearchRange& range_;
    HitList& hits_;
    RegexLibrary* regex_;
    SearchingDialogHost* host_;
    SearchTuning tuning_;
    SeenTable seen_;
    std::unique_ptr<CriteriaMatcher> matcher_;
    std::vector<UnreadableLog> unreadable_;
    bool stoppedAtLimit_ = false;
    const HitList* narrowSource_ = nullptr;
    std::vector<int> kept_;
    std::vector<std::shared_ptr<const ExplanationHit>> keptHits_;
    std::unique_ptr<RegexPattern> explanationPattern_; // for the explanation test on this thread
    std::unique_ptr<ExplanationScanner> explanation_;
    int withoutExplanation_ = 0;
    std::atomic<int> explanationsRead_{0};
    std::atomic<bool> stopRequested_{false}; // requestStop() was called for this search
    std::atomic<bool> halt_{false};          // the readers stop: asked, full or failed
    std::atomic<bool> stoppedEarly_{false};
    std::atomic<int> logsRead_{0};
    std::atomic<int> hitsFound_{0}; // hits in the list
    // Sums over the readers' counts.
    qint64 bytesScanned() const;
    int linesScanned() const;

    static constexpr int MaxReaders = 64;
    std::unique_ptr<ScanCounts[]> scanned_; // per reader: bytes read, lines taken
    std::atomic<int> linesExplained_{0};    // with an explanation text: lines that passed it too
    std::atomic<int> linesMerged_{0};       // of those lines, the ones the merge has seen
    std::atomic<qint64> bytesTotal_{0};
    // Per log of the range: its size, with an explanation text also its explanation file's,
    // as the search began. A log done counts as that many bytes read, though the listing
    // of an explanation file without the text is never read and a scan may end early.
    std::vector<qint64> logBytes_;
    // Adds to reader `reader`'s bytes what log `log` has not counted of its size, the reader's
    // count having been `before` when it began the log.
    void countLogDone(int reader, size_t log, qint64 before);
    WorkerPool& workers_;
    std::atomic<bool> running_{false};
    WorkerJob job_; // last: gone first, once the search has returned
};

} // namespace qm
