#pragma once
// The hits of the last search, positions 1..HitCount in the order found, at most MaxHits.
// The list owns its records; the result view and the reservation commands refer to them.
#include "core/DataRecord.h"

#include <memory>
#include <vector>

namespace qm {

inline constexpr int MaxHits = 10000;

class HitList final {
public:
    // Number of hits held.
    int HitCount() const { return static_cast<int>(records_.size()); }
    bool isFull() const { return HitCount() >= MaxHits; }
    // The hit at 1-based `position` (1..HitCount), or null outside that range.
    DataRecord* at(int position) const;
    // Appends a hit (the caller keeps HitCount below MaxHits).
    void append(std::unique_ptr<DataRecord> record);
    // Releases every hit.
    void clear() { records_.clear(); }
    // Takes every hit out of the list, which is left empty.
    std::vector<std::unique_ptr<DataRecord>> takeAll();
private:
    std::vector<std::unique_ptr<DataRecord>> records_;
};

} // namespace qm
