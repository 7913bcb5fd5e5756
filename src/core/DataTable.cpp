#include "DataTable.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qm {

namespace {

// Some 80 KB a block: a few blocks for a full listing, each within the allocator's own heap.
constexpr int BlockRecords = 512;

// The first listing of a process fills memory the allocator has just taken from the system:
// its pages are made in one call rather than one fault at a time as the records arrive.
// Memory used before (a listing read after another) is left alone.
void makePages(void* bytes, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(pageSize - 1);
    if (end <= begin)
        return;
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void*>(begin), pageSize, &resident) == 0 && (resident & 1) == 0)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); // a hint: failure is harmless
#else
    (void)bytes;
    (void)size;
#endif
}

} // namespace

struct DataTable::Block {
    alignas(DataRecord) std::byte bytes[BlockRecords * sizeof(DataRecord)];
};

DataTable::DataTable() : slots_(LastSlot + 1) {}

DataTable::~DataTable() { ReleaseDataTable(); }

DataRecord* DataTable::at(int slot) const { return isSlot(slot) ? slots_[slot] : nullptr; }

DataRecord* DataTable::place()
{
    if (blocks_.empty() || placed_ == BlockRecords) {
        auto block = std::make_unique_for_overwrite<Block>();
        makePages(block->bytes, sizeof block->bytes);
        blocks_.push_back(std::move(block));
        placed_ = 0;
    }
    return reinterpret_cast<DataRecord*>(blocks_.back()->bytes) + placed_++;
}

DataRecord& DataTable::create(int slot)
{
    if (!isSlot(slot))
        throw std::out_of_range("DataTable slot " + std::to_string(slot));
    DataRecord*& record = slots_[slot];
    void* at = nullptr;
    if (record) {
        at = record;
        record->~DataRecord(); // with its reservation
        record = nullptr;
    } else {
        at = place();
        ++count_;
    }
    record = new (at) DataRecord;
    if (slot > maxDataNo_)
        maxDataNo_ = slot;
    return *record;
}

void DataTable::ReleaseDataTable()
{
    for (int i = FirstSlot; i <= maxDataNo_; ++i) {
        if (DataRecord* record = std::exchange(slots_[i], nullptr))
            record->~DataRecord();
    }
    blocks_.clear();
    placed_ = 0;
    maxDataNo_ = 0;
    count_ = 0;
}

void DataTable::swap(DataTable& other) noexcept
{
    slots_.swap(other.slots_);
    blocks_.swap(other.blocks_);
    std::swap(placed_, other.placed_);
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
