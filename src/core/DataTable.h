#pragma once
// The records of the open listing, one per slot 1 … 9999 (the number at the start of its line).
// The table owns its records; rows and hits refer to them by pointer until the table is released.
#include "DataRecord.h"

#include <memory>
#include <vector>

namespace qm {

// A filled slot as the display order visits it.
struct SlotRecord {
    int slot = 0;
    DataRecord* record = nullptr;
};

class DataTable final {
public:
    static constexpr int FirstSlot = 1;
    static constexpr int LastSlot = 9999;

    DataTable();
    ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // True for 1 … 9999.
    static constexpr bool isSlot(qint64 slot) { return slot >= FirstSlot && slot <= LastSlot; }
    // The record in `slot`, null when the slot is empty or not in 1 … 9999.
    DataRecord* at(int slot) const;
    // A new default record in `slot` (1 … 9999, else std::out_of_range), releasing the record
    // that was there with its reservation; raises MaxDataNo to `slot`.
    DataRecord& create(int slot);
    // Highest slot filled since the last release; 0 when no listing is loaded.
    int MaxDataNo() const { return maxDataNo_; }
    bool isEmpty() const { return maxDataNo_ == 0; }
    // Number of filled slots.
    int count() const { return count_; }
    // Frees every record with its reservation and sets MaxDataNo to 0. Rows that refer to
    // records must be gone first.
    void ReleaseDataTable();
    // Exchanges the records of the two tables: a listing read into a table of its own takes
    // the place of this one's. Rows that refer to records of either must be gone first.
    void swap(DataTable& other) noexcept;

    // Visits the filled slots in display order: ascending for a file-find listing, descending
    // otherwise. `visit(int slot, DataRecord&)`.
    template <class Visit> void forEachInDisplayOrder(bool fileFind, Visit&& visit) const
    {
        if (fileFind) {
            for (int i = FirstSlot; i <= maxDataNo_; ++i)
                if (DataRecord* r = slots_[i])
                    visit(i, *r);
        } else {
            for (int i = maxDataNo_; i >= FirstSlot; --i)
                if (DataRecord* r = slots_[i])
                    visit(i, *r);
        }
    }
    // The filled slots in display order (see forEachInDisplayOrder).
    std::vector<SlotRecord> inDisplayOrder(bool fileFind) const;

private:
    // Records are placed in blocks of storage rather than allocated one by one: a listing
    // brings thousands at once. A replaced record is made anew in its place; the blocks go
    // with the release.
    struct Block;
    DataRecord* place();

    std::vector<DataRecord*> slots_; // index 0 unused; each record lives in blocks_
    std::vector<std::unique_ptr<Block>> blocks_;
    int placed_ = 0; // records placed in the last block
    int maxDataNo_ = 0;
    int count_ = 0;
};

} // namespace qm
