#pragma once
// The items a search has accepted, by data number, GO word and library number. An open hash
// over the whole key: any data number takes part, also one outside 0..9999 that a malformed
// listing may carry, and a lookup touches one or two slots.
#include "core/DataRecord.h"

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
        qint32 number = 0;
        quint16 libraryNo = 0;
        bool used = false;
        FixedText<10> forumName;
    };
    static size_t hashOf(qint32 number, quint16 libraryNo, const FixedText<10>& forumName);
    void grow();
    std::vector<Entry> slots_; // size a power of two, at most half used
    size_t used_ = 0;
};

} // namespace qm
