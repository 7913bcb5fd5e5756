#pragma once
// The items a search has accepted, by data number, GO word and library number. Numbers
// 0..9999 go to their bucket; any other number (a malformed listing) to an overflow list of
// its own, so that it too takes part in duplicate detection.
#include "core/DataRecord.h"

#include <unordered_map>
#include <vector>

namespace qm {

class SeenTable final {
public:
    SeenTable();
    // True when no item with this record's number, forum and library was accepted before;
    // the item is then remembered.
    bool MarkSeen(const DataRecord& record);
private:
    struct Entry {
        FixedText<10> forumName;
        qint32 libraryNo;
    };
    static bool markIn(std::vector<Entry>& bucket, const DataRecord& record);
    std::vector<std::vector<Entry>> buckets_; // indexed by data number 0..9999
    std::unordered_map<qint32, std::vector<Entry>> others_;
};

} // namespace qm
