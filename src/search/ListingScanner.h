#pragma once
// The fast reading of one listing log for a search: the file is read in large blocks, lines
// that cannot hold a passing record are passed over by a byte search for the criteria's needle,
// and only the remaining lines are parsed. Nothing is allocated per rejected line, and the
// memory used is the one block whatever the file holds.
#include "CriteriaMatcher.h"
#include "SearchRange.h"
#include "core/DataRecord.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qm {

// Records a reader hands to the merge. Each is allocated by the reader that fills it, so that
// the merge, which runs on one thread, only moves pointers.
using RecordList = std::vector<std::unique_ptr<DataRecord>>;

class ListingScanner final {
public:
    // Bytes read at once, the whole of the scanner's memory for the file's text.
    static constexpr qsizetype BlockSize = 128 * 1024;
    // A listing line is short: a longer one (a log with no line end, a binary file) is
    // passed over in pieces as a line that cannot be read.
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    // Called on the scanning thread after each record taken; it may hold the scan there (a
    // search's readers wait so for the merge when they are far enough ahead of it).
    using TakenHook = std::function<void()>;

    explicit ListingScanner(CriteriaMatcher& matcher, TakenHook taken = {});

    // Reads `entry`'s log and returns, in file order, the records that pass the criteria —
    // only the first of each data number (a later one is a duplicate within the library) and
    // at most `limit` of them. CR LF, LF and a lone CR each end a line. Stops early when
    // `stop` becomes true. False when the log could not be opened or read (the records read
    // before a read error are kept).
    bool scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop,
              RecordList& out);

private:
    // The limit is reached or the scan is told to stop.
    bool full() const { return static_cast<int>(out_->size()) >= limit_ || stop_->load(std::memory_order_relaxed); }
    // Lines of [begin, end), the last one ending at end.
    void scanLines(const char* begin, const char* end);
    void scanEveryLine(const char* begin, const char* end);
    void scanCandidateLines(const char* begin, const char* end, QByteArrayView needle);
    void takeLine(const char* begin, const char* end);

    CriteriaMatcher& matcher_;
    TakenHook taken_;
    const std::atomic<bool>* stop_ = nullptr;
    const RangeEntry* entry_ = nullptr;
    RecordList* out_ = nullptr;
    int limit_ = 0;
    std::unique_ptr<char[]> block_;         // BlockSize bytes, kept from log to log
    std::vector<bool> numberSeen_;          // per file: numbers 0..9999 already taken
    std::unordered_set<qint32> otherSeen_;  // per file: other numbers already taken
};

} // namespace qm
