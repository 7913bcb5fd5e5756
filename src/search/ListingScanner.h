#pragma once
// The fast reading of one listing log for a search: the file is read in large blocks, lines
// that cannot hold a passing record are passed over by a byte search for the criteria's needle,
// and only the remaining lines are parsed. Nothing is allocated per rejected line.
#include "CriteriaMatcher.h"
#include "SearchRange.h"
#include "core/DataRecord.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qm {

// Records a reader hands to the merge. Each is allocated by the reader that fills it, so that
// the merge, which runs on one thread, only moves pointers.
using RecordList = std::vector<std::unique_ptr<DataRecord>>;

class ListingScanner final {
public:
    // `produced`, when given, is raised by the records taken as each block is done, so that
    // other threads can see how far the readers are ahead of the merge.
    explicit ListingScanner(CriteriaMatcher& matcher, std::atomic<int>* produced = nullptr);

    // Reads `entry`'s log and returns, in file order, the records that pass the criteria —
    // only the first of each data number (a later one is a duplicate within the library) and
    // at most `limit` of them. Stops early when `stop` becomes true. False when the log could
    // not be opened or read (the records read before a read error are kept); `error`, when
    // given, then receives the system's reason.
    bool scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop,
              RecordList& out, QString* error = nullptr);

private:
    void scanBlock(const char* data, qsizetype size);
    void takeLine(const char* begin, const char* end);

    CriteriaMatcher& matcher_;
    std::atomic<int>* produced_;
    const RangeEntry* entry_ = nullptr;
    RecordList* out_ = nullptr;
    int limit_ = 0;
    std::vector<bool> numberSeen_;          // per file: numbers 0..9999 already taken
    std::unordered_set<qint32> otherSeen_;  // per file: other numbers already taken
};

} // namespace qm
