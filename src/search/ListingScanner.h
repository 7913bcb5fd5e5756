#pragma once
// The fast reading of one listing log for a search: the file is read in large blocks, lines
// that cannot hold a passing record are passed over by a byte search for the criteria's needle,
// and only the remaining lines are parsed. Nothing is allocated per rejected line, and the
// file is read through the one block whatever it holds.
#include "CriteriaMatcher.h"
#include "SearchRange.h"
#include "core/ListingLine.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qm {

// The lines a reader took from one log, in file order, for the merge to make records of:
// each line's bytes and a LF after it (a line holds no line end). Readers allocate no record:
// many threads that allocate at once spend their time growing their heaps, each growth
// holding up every other thread's page faults.
struct TakenLines {
    QByteArray bytes;
    int count = 0;
    bool whole = false; // the log was read to its end (not cut by the limit or a stop)

    // Calls f(line) for each line in order until f returns false.
    template <typename F> void forEach(F f) const
    {
        qsizetype from = 0;
        for (int i = 0; i < count; ++i) {
            const qsizetype end = bytes.indexOf('\n', from);
            if (!f(QByteArrayView(bytes).sliced(from, end - from)))
                return;
            from = end + 1;
        }
    }
};

// How far the scans of one reading thread have come, for the search's progress dialog: its
// scanner alone writes them, every few dozen lines tested, and any thread may read them. On a
// cache line of its own, so the threads do not wait for each other's counts.
struct alignas(64) ScanCounts {
    std::atomic<qint64> bytes{0}; // bytes of the logs passed through the scan
    std::atomic<int> lines{0};    // lines taken
};

class ListingScanner final {
public:
    // Bytes read at once, the whole of the scanner's memory for the file's text.
    static constexpr qsizetype BlockSize = 128 * 1024;
    // A longer line (a log with no line end, a binary file) is passed over in pieces as a
    // line that cannot be read, as the line-by-line reading does.
    static constexpr qsizetype MaxLineLength = SearchLineLimit;

    explicit ListingScanner(CriteriaMatcher& matcher);

    // From now on the scans add what they do to `counts` (null: to nothing).
    void setCounts(ScanCounts* counts) { counts_ = counts; }

    // Reads `entry`'s log and returns, in file order, the listing lines whose records pass
    // the criteria — only the first of each data number (a later one is a duplicate within
    // the library) and at most `limit` of them. CR LF, LF and a lone CR each end a line.
    // Stops early when `stop` becomes true. False when the log could not be opened or read
    // (the lines read before a read error are kept); `error`, when given, then receives the
    // system's reason.
    bool scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop, TakenLines& out,
              QString* error = nullptr);

private:
    // The limit is reached or the scan is told to stop.
    bool full() const { return out_->count >= limit_ || stop_->load(std::memory_order_relaxed); }
    // Lines of [begin, end), the last one ending at end.
    void scanLines(const char* begin, const char* end);
    void scanEveryLine(const char* begin, const char* end);
    void scanCandidateLines(const char* begin, const char* end, QByteArrayView needle);
    void takeLine(const char* begin, const char* end);
    // Adds to counts_ the lines taken and the bytes of the block read before `upTo`.
    void publish(const char* upTo);

    CriteriaMatcher& matcher_;
    const std::atomic<bool>* stop_ = nullptr;
    TakenLines* out_ = nullptr;
    int limit_ = 0;
    std::unique_ptr<char[]> block_;        // BlockSize bytes, kept from log to log
    std::vector<bool> numberSeen_;         // per file: numbers 0..9999 already taken
    std::unordered_set<qint32> otherSeen_; // per file: other numbers already taken
    ScanCounts* counts_ = nullptr;
    const char* published_ = nullptr; // in the block: the bytes before it are counted
    qsizetype unpublished_ = 0;       // bytes of the last read not counted yet
    int linesPublished_ = 0;          // of out_->count
    unsigned tested_ = 0;             // lines handed to takeLine, for the publishing rhythm
};

} // namespace qm
