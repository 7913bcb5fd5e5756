#include "DataTable.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace qm {

DataTable::DataTable() : slots_(LastSlot + 1) {}

DataTable::~DataTable() = default;

DataRecord* DataTable::at(int slot) const { return isSlot(slot) ? slots_[slot].get() : nullptr; }

DataRecord& DataTable::create(int slot)
{
    if (!isSlot(slot))
        throw std::out_of_range("DataTable slot " + std::to_string(slot));
    auto& place = slots_[slot];
    if (!place)
        ++count_;
    place = std::make_unique<DataRecord>();
    if (slot > maxDataNo_)
        maxDataNo_ = slot;
    return *place;
}

void DataTable::ReleaseDataTable()
{
    for (int i = FirstSlot; i <= maxDataNo_; ++i)
        slots_[i].reset();
    maxDataNo_ = 0;
    count_ = 0;
}

void DataTable::swap(DataTable& other) noexcept
{
    slots_.swap(other.slots_);
    std::swap(maxDataNo_, other.maxDataNo_);
    std::swap(count_, other.count_);
}

std::vector<SlotRecord> DataTable::inDisplayOrder(bool fileFind) const
{
    std::vector<SlotRecord> out;
    out.reserve(count_);
    forEachInDisplayOrder(fileFind, [&](int slot, DataRecord& r) { out.push_back({slot, &r}); });
    return out;
}

} // namespace qm
