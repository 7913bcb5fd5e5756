#pragma once
// Adds every pending reservation to the auto-pilot script: the records of the data table in
// slot order, then the search hits in their order. The script is replaced as a whole by its
// old bytes followed by the new entries (AtomicTextFile: a temporary file beside it, synced and
// renamed over it), so whatever stops the flush (a kill, a full disk, a file-size limit),
// Tidewire finds the old script or the old script with every new entry, never half an entry;
// after a failure every reservation stays pending, so nothing is written twice.
#include <QString>
#include <functional>
#include <vector>

namespace qm {

class DataTable;
class HitList;
struct DataRecord;

struct FlushResult {
    bool written = true;
    int entries = 0; // reservations written (0 after a failure)
    QString failure; // what went wrong, naming the script file and the reason
};

// The records of `table` in slot order, then of each of `hitLists` in its order (null ones
// skipped), that hold a reservation: what a flush writes.
std::vector<DataRecord*> PendingReservations(DataTable* table, const std::vector<HitList*>& hitLists);

// Adds the pending reservations of `table` and then of `hits` (either may be null) to the
// script at `path`, created when missing; `flushed` runs for each record whose reservation was
// written and discarded. A script left empty afterwards is deleted. With nothing pending the
// script is not opened; an empty path writes nothing.
FlushResult FlushReservations(const QString& path, DataTable* table, HitList* hits,
                              const std::function<void(DataRecord&)>& flushed);
// The same with several hit lists, visited in their order after the table (null ones skipped).
FlushResult FlushReservations(const QString& path, DataTable* table, const std::vector<HitList*>& hitLists,
                              const std::function<void(DataRecord&)>& flushed);

} // namespace qm
