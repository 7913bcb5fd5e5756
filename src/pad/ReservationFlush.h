#pragma once
// Appends every pending reservation to the auto-pilot script: the records of the data table in
// slot order, then the search hits in their order. The entries of one flush go in one append;
// when it fails the script is cut back to its old length and every reservation stays pending,
// so Tidewire never finds half an entry and nothing is written twice.
#include <QByteArray>
#include <QString>
#include <functional>

class QFile;

namespace qm {

class DataTable;
class HitList;
struct DataRecord;

// Writes `bytes` at the end of the open file; false on any error (the default is QFile::write
// of the whole).
using ScriptAppend = std::function<bool(QFile& file, const QByteArray& bytes)>;

struct FlushResult {
    bool written = true;
    int entries = 0;  // reservations written (0 after a failure)
    QString failure;  // what went wrong, naming the script file and the reason
};

// Appends the pending reservations of `table` and then of `hits` (either may be null) to the
// script at `path`, created when missing; `flushed` runs for each record whose reservation was
// written and discarded. A script left empty afterwards is deleted. With nothing pending the
// script is not opened; an empty path writes nothing.
FlushResult FlushReservations(const QString& path, DataTable* table, HitList* hits,
                              const std::function<void(DataRecord&)>& flushed, const ScriptAppend& append = {});

} // namespace qm
