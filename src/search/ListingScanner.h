#pragma once
// The fast reading of one listing log for a search: the file is read in large blocks, lines
// that cannot hold a passing record are passed over by a byte search for the criteria's needle,
// and only the remaining lines are parsed. Nothing is allocated per rejected line.
#include "CriteriaMatcher.h"
#include "SearchRange.h"
#include "core/DataRecord.h"

#include <QByteArray>
#include <atomic>
#include <unordered_set>
#include <vector>

namespace qm {

class ListingScanner final {
public:
    explicit ListingScanner(CriteriaMatcher& matcher);

    // Reads `entry`'s log and returns, in file order, the records that pass the criteria —
    // only the first of each data number (a later one is a duplicate within the library) and
    // at most `limit` of them. Stops early when `stop` becomes true. False when the log could
    // not be opened or read (the records read before a read error are kept).
    bool scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop,
              std::vector<DataRecord>& out);

private:
    void scanBlock(const char* data, qsizetype size);
    void takeLine(const char* begin, const char* end);

    CriteriaMatcher& matcher_;
    const RangeEntry* entry_ = nullptr;
    std::vector<DataRecord>* out_ = nullptr;
    int limit_ = 0;
    QByteArray buffer_;
    std::vector<bool> numberSeen_;          // per file: numbers 0..9999 already taken
    std::unordered_set<qint32> otherSeen_;  // per file: other numbers already taken
};

} // namespace qm
