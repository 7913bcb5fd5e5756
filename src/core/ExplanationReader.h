#pragma once
// The explanation reader's logic without threads: it finds each block of an explanation file,
// links it to its record and says what changes in that record. TReadLfd runs it on a worker
// thread; tests, the fuzz target and the benchmark run it directly.
#include "DataName.h"
#include "DataTable.h"
#include "ExplanationLine.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

class BlockLineReader;
class TextReader;

// Data name → slots holding a record of that name, ascending. Built once per listing so that
// finding a block's record costs no pass over the table, and no allocation. Names compare by
// their NameKey, the record's and the block's alike.
class ExplanationNameIndex final {
public:
    ExplanationNameIndex() = default;
    // Reads every record's Name; the table must not change while the index is used.
    explicit ExplanationNameIndex(const DataTable& table);
    // The lowest slot whose record's name has the key of `name`; with a number, only that
    // slot counts. 0 when there is none.
    int find(QByteArrayView name, std::optional<qint32> number) const;
    // Starts fetching the place where find() will look for `name` into the caches, so that
    // the look-up, soon after, need not wait for memory.
    void prefetch(QByteArrayView name) const;
private:
    // One name per cache line, its key in place: a look-up while the reader streams the file
    // through the caches costs one memory access.
    struct alignas(64) Cell {
        char key[NameKeyBytes];
        quint32 hash = 0;      // low bits of the key's hash
        quint32 slotsAt = 0;   // in slots_
        quint32 slotCount = 0; // 0: the cell is empty
        quint8 keySize = 0;
    };
    const Cell* cell(QByteArrayView key) const;
    std::vector<Cell> cells_; // open addressing, a power of two of them
    std::vector<int> slots_;
};

// One block linked to its record: everything the reader changes in it.
struct ExplanationBlock {
    int slot = 0;
    qint32 start = -1;                   // offset of the header line
    qint32 end = -1;                     // offset after the line that ended the block
    std::optional<QByteArray> forumName; // from the field lines, when present (and numeric)
    std::optional<quint16> libraryNo;
    std::optional<qint32> number;
    ExplanationAnswer answer = ExplanationAnswer::NoPrompt;
};

// The state a record takes from its block's answer: "1" gives 3 (8 when it was 5), another
// answer 2 (7 when it was 5); no answer or no prompt gives 2.
DataState stateAfterAnswer(DataState before, ExplanationAnswer answer);

// Writes the block into its record: the fields present, the range and the state.
void applyExplanationBlock(DataRecord& record, const ExplanationBlock& block);

struct ExplanationScanOptions {
    // Total for the progress percentage (the file's size); no progress when 0 or less.
    qint64 total = 0;
    // Offsets must fit the record's 32-bit fields: reading stops before a block that would
    // start or end beyond this.
    qint64 offsetLimit = INT32_MAX;
    // Checked before each block; set from another thread to end the scan early.
    const std::atomic<bool>* stop = nullptr;
};

struct ExplanationScanResult {
    int blocks = 0;                  // blocks linked to records
    bool offsetLimitReached = false; // the rest of the file lies beyond 32-bit offsets
    bool stopped = false;            // ended by the stop flag
};

// Reads `in` from its current position to the end. For each block whose record is found,
// `progress` gets the percentage of the block's start (before the field lines are read) and
// `block` the finished block. Read errors throw FileError.
// Beyond the literal block rules: a header line seen where a number line, field line or
// prompt is expected ends the block (without a prompt) and starts the next one, and a prompt
// line among the field lines ends the block, so that an interrupted capture never gives its
// record the fields of the next capture.
ExplanationScanResult scanExplanations(TextReader& in, const ExplanationNameIndex& index,
                                       const ExplanationScanOptions& options,
                                       const std::function<void(int percent)>& progress,
                                       const std::function<void(const ExplanationBlock&)>& block);
// The same over a file read in large blocks, the explanation text passed over many bytes at a
// time: the same blocks at the same offsets, at about the speed of reading the bytes.
ExplanationScanResult scanExplanations(BlockLineReader& in, const ExplanationNameIndex& index,
                                       const ExplanationScanOptions& options,
                                       const std::function<void(int percent)>& progress,
                                       const std::function<void(const ExplanationBlock&)>& block);

// Reads the explanation file at `path` straight into `table` on the calling thread, in blocks
// (no hooks): for tools and tests. Read errors throw FileError.
ExplanationScanResult readExplanations(const QString& path, DataTable& table, qint64 offsetLimit = INT32_MAX);

} // namespace qm
