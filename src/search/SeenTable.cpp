/*
 * Probes linearly from a hash of the record's key until it meets an equal entry or a free slot,
 * which then takes the key; entries are never removed singly, so probe chains stay unbroken.
 */
#include "SeenTable.h"

namespace qm {

SeenTable::SeenTable() : slots_(1024) {}

size_t SeenTable::hashOf(qint32 number, quint16 libraryNo, const FixedText<10>& forumName)
{
    quint64 h = 1469598103934665603ULL; // FNV-1a over the key's bytes
    const auto mix = [&h](unsigned char b) { h = (h ^ b) * 1099511628211ULL; };
    for (const char c : forumName.view())
        mix(static_cast<unsigned char>(c));
    const auto n = static_cast<quint32>(number);
    for (int shift = 0; shift < 32; shift += 8)
        mix(static_cast<unsigned char>(n >> shift));
    mix(static_cast<unsigned char>(libraryNo));
    mix(static_cast<unsigned char>(libraryNo >> 8));
    // Callers keep only the low bits, so the high ones are folded into them.
    return static_cast<size_t>(h ^ (h >> 29));
}

void SeenTable::grow()
{
    std::vector<Entry> old(slots_.size() * 2);
    old.swap(slots_);
    // Taken after the swap, from the doubled table; old keys are distinct, so reinserting needs no
    // equality test.
    const size_t mask = slots_.size() - 1;
    for (const Entry& e : old) {
        if (!e.used)
            continue;
        size_t i = hashOf(e.number, e.libraryNo, e.forumName) & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = e;
    }
}

bool SeenTable::MarkSeen(const DataRecord& record)
{
    const size_t mask = slots_.size() - 1;
    // Ends without a bound because free slots always remain.
    for (size_t i = hashOf(record.Number, record.LibraryNo, record.ForumName) & mask;; i = (i + 1) & mask) {
        Entry& e = slots_[i];
        if (!e.used) {
            e = {record.Number, record.LibraryNo, true, record.ForumName};
            // With 1024 slots the 513th entry (1026 > 1024) doubles the table; `e` dangles after
            // that.
            if (++used_ * 2 > slots_.size())
                grow();
            return true;
        }
        if (e.number == record.Number && e.libraryNo == record.LibraryNo && e.forumName == record.ForumName)
            return false;
    }
}

} // namespace qm
