/*
 * Owns the search hits in a vector and maps 1-based positions onto its 0-based slots.
 */
#include "HitList.h"

namespace qm {

DataRecord* HitList::at(int position) const
{
    if (position < 1 || position > HitCount())
        return nullptr;
    return records_[position - 1].get();
}

void HitList::append(std::unique_ptr<DataRecord> record)
{
    if (records_.empty())
        records_.reserve(64);
    records_.push_back(std::move(record));
}

std::vector<std::unique_ptr<DataRecord>> HitList::takeAll()
{
    std::vector<std::unique_ptr<DataRecord>> taken;
    // The swap gives away the buffer too, so the next append reserves afresh.
    taken.swap(records_);
    return taken;
}

} // namespace qm
