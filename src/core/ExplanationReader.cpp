/*
 * Links the blocks of an explanation file to the records of a listing in one forward pass. An
 * index built from the table maps a block's name and number to a slot; the scan looks up each
 * header it finds, reads the rest of the blocks that match and passes them to a callback, which in
 * readExplanations updates the record. Two cursors let the same scan run over either reader. The
 * cursor's current line is shared state: a header met while reading one block stays current for
 * the next header search.
 */
#include "ExplanationReader.h"

#include "platform/BlockLineReader.h"
#include "platform/TextFile.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <limits>

namespace qm {

ExplanationNameIndex::ExplanationNameIndex(const DataTable& table)
{
    // Half as many names again at least, so that probes stay short.
    size_t cells = 16;
    // A power of two lets a mask replace the division. 100 records need 150 cells and get 256; the
    // cells left empty are what ends a probe for a name that is not there.
    while (cells < size_t(table.count()) * 3 / 2)
        cells *= 2;
    cells_.assign(cells, Cell{});
    const size_t mask = cells - 1;
    // The pointers stay valid because cells_ is not resized after this point. The second pass uses
    // them to avoid hashing the names again.
    std::vector<Cell*> cellOf; // per slot from FirstSlot on: its name's cell, or none
    cellOf.reserve(size_t(std::max(0, table.MaxDataNo())));
    for (int i = DataTable::FirstSlot; i <= table.MaxDataNo(); ++i) {
        const DataRecord* r = table.at(i);
        if (!r) {
            cellOf.push_back(nullptr);
            continue;
        }
        const QByteArrayView key = NameKey(r->Name.view());
        const size_t hash = qHash(key);
        size_t at = hash & mask;
        for (; cells_[at].slotCount != 0; at = (at + 1) & mask) {
            const Cell& c = cells_[at];
            if (c.hash == quint32(hash) && QByteArrayView(c.key, c.keySize) == key)
                break;
        }
        Cell& c = cells_[at];
        if (c.slotCount == 0) {
            c.hash = quint32(hash);
            c.keySize = quint8(key.size());
            if (!key.isEmpty())
                std::memcpy(c.key, key.data(), size_t(key.size()));
        }
        ++c.slotCount;
        cellOf.push_back(&c);
    }
    // Each name's slots side by side, ascending.
    quint32 at = 0;
    // Slot counts of 2, 0 and 3 give the starts 0, 2 and 2 and a total of 5.
    for (Cell& c : cells_) {
        c.slotsAt = at;
        at += c.slotCount;
    }
    slots_.resize(at);
    std::vector<quint32> filled(cells_.size(), 0);
    // Slots are visited in ascending order, so each name's run is sorted, which the binary search
    // in find() needs.
    for (size_t k = 0; k < cellOf.size(); ++k) {
        if (Cell* c = cellOf[k])
            slots_[c->slotsAt + filled[size_t(c - cells_.data())]++] = DataTable::FirstSlot + int(k);
    }
}

const ExplanationNameIndex::Cell* ExplanationNameIndex::cell(QByteArrayView key) const
{
    if (cells_.empty())
        return nullptr;
    const size_t hash = qHash(key);
    const size_t mask = cells_.size() - 1;
    for (size_t at = hash & mask; cells_[at].slotCount != 0; at = (at + 1) & mask) {
        const Cell& c = cells_[at];
        if (c.hash == quint32(hash) && c.keySize == key.size()
            && (key.isEmpty() || std::memcmp(c.key, key.data(), size_t(key.size())) == 0))
            return &c;
    }
    return nullptr;
}

// Only a hint to the processor cache: the scan calls it before reading the number line, so that
// the cell may have arrived by the time find() needs it.
void ExplanationNameIndex::prefetch(QByteArrayView name) const
{
    if (!cells_.empty())
        __builtin_prefetch(&cells_[qHash(NameKey(name)) & (cells_.size() - 1)]);
}

// With a name in slots 3 and 7, no number gives 3, the number 7 gives 7 and the number 5 gives 0,
// which is no slot. A number is thus accepted only for a record of that name.
int ExplanationNameIndex::find(QByteArrayView name, std::optional<qint32> number) const
{
    const Cell* c = cell(NameKey(name));
    if (!c)
        return 0;
    const int* const first = slots_.data() + c->slotsAt;
    const int* const last = first + c->slotCount;
    if (!number)
        return *first;
    return std::binary_search(first, last, *number) ? *number : 0;
}

DataState stateAfterAnswer(DataState before, ExplanationAnswer answer)
{
    switch (answer) {
    case ExplanationAnswer::Yes: return before == State::Marked ? State::MarkedExplYes : State::ExplYes;
    case ExplanationAnswer::Other: return before == State::Marked ? State::MarkedExplOther : State::ExplOther;
    case ExplanationAnswer::Missing:
    case ExplanationAnswer::NoPrompt: break;
    }
    return State::ExplOther;
}

// Fields that the block lacks keep the record's values. The scan delivers blocks in file order, so
// when several belong to one slot, the range of the last one stays.
void applyExplanationBlock(DataRecord& record, const ExplanationBlock& block)
{
    if (block.forumName)
        record.ForumName = *block.forumName;
    if (block.libraryNo)
        record.LibraryNo = *block.libraryNo;
    if (block.number)
        record.Number = *block.number;
    record.ExplStart = block.start;
    record.ExplEnd = block.end;
    record.State = stateAfterAnswer(record.State, block.answer);
}

namespace {

// The line being looked at and the offset where it began, read through the 8,192-byte text
// reader. The line is a view into the reader, valid until the next call of next().
class TextLineCursor final {
public:
    explicit TextLineCursor(TextReader& in) : in_(in) {}
    // Reads the next line; false at the end (then there is no current line).
    bool next()
    {
        start_ = in_.TextPosition();
        have_ = in_.readLineView(line_);
        return have_;
    }
    // Reads on to the next line that may be a header or prompt line (here: the next line).
    bool nextBlockLine() { return next(); }
    bool have() const { return have_; }
    QByteArrayView line() const { return line_; }
    qint64 start() const { return start_; }
    qint64 position() const { return in_.TextPosition(); }
private:
    TextReader& in_;
    QByteArrayView line_;
    qint64 start_ = 0;
    bool have_ = false; // the current line is empty at the first header search
};

// The same over a file read in large blocks; the explanation text between the block lines is
// passed over many bytes at a time, without looking at its lines one by one.
class BlockLineCursor final {
public:
    explicit BlockLineCursor(BlockLineReader& in) : in_(in) {}
    bool next()
    {
        have_ = in_.readLine(line_, start_);
        return have_;
    }
    bool nextBlockLine()
    {
        have_ = in_.readLineStartingWith(explanationBlockLineStarts(), line_, start_);
        return have_;
    }
    bool have() const { return have_; }
    QByteArrayView line() const { return line_; }
    qint64 start() const { return start_; }
    qint64 position() const { return in_.position(); }
private:
    BlockLineReader& in_;
    QByteArrayView line_;
    qint64 start_ = 0;
    bool have_ = false;
};

// How far a block has been read. Open means that no end has been met yet; after NextHeader the
// next block's header is the cursor's current line.
enum class BlockEnd { Open, Prompt, NextHeader, EndOfFile };

// Field lines up to a note or data number line; a prompt or header line ends the block early.
template <typename Cursor> BlockEnd readFieldLines(Cursor& cur, ExplanationBlock& block)
{
    while (cur.next()) {
        const QByteArrayView line = cur.line();
        if (isExplanationHeaderLine(line))
            return BlockEnd::NextHeader;
        if (isExplanationPromptLine(line))
            return BlockEnd::Prompt;
        if (auto forum = explanationForumLine(line)) {
            block.forumName = std::move(forum);
            continue;
        }
        if (explanationLibraryLine(line, block.libraryNo))
            continue;
        // Either line closes the fields but not the block, so the caller goes on to look for the
        // prompt.
        if (explanationDataNumberLine(line, block.number) || isExplanationNoteLine(line))
            return BlockEnd::Open;
    }
    return BlockEnd::EndOfFile;
}

template <typename Cursor> BlockEnd findPrompt(Cursor& cur)
{
    // nextBlockLine may select lines by their first byte alone, so what it stops at can still be
    // explanation text and needs the full tests.
    while (cur.nextBlockLine()) {
        if (!mayBeExplanationFixedLine(cur.line()))
            continue; // explanation text
        if (isExplanationPromptLine(cur.line()))
            return BlockEnd::Prompt;
        if (isExplanationHeaderLine(cur.line()))
            return BlockEnd::NextHeader;
    }
    return BlockEnd::EndOfFile;
}

template <typename Cursor>
ExplanationScanResult scanLines(Cursor& cur, const ExplanationNameIndex& index, const ExplanationScanOptions& options,
                                const std::function<void(int percent)>& progress,
                                const std::function<void(const ExplanationBlock&)>& block)
{
    ExplanationScanResult result;
    for (;;) {
        if (options.stop && options.stop->load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        // Header search; the current line may be one read by the previous block.
        while (!(cur.have() && mayBeExplanationFixedLine(cur.line()) && isExplanationHeaderLine(cur.line()))) {
            if (!cur.nextBlockLine())
                return result;
        }
        const qint64 start = cur.start();
        if (start > options.offsetLimit) {
            result.offsetLimitReached = true;
            break;
        }
        // The name's key, kept while the next lines are read (the line itself is gone then).
        char nameBytes[NameKeyBytes];
        const QByteArrayView key = NameKey(explanationHeaderName(cur.line()));
        if (!key.isEmpty())
            std::memcpy(nameBytes, key.data(), size_t(key.size()));
        const QByteArrayView name(nameBytes, key.size());
        index.prefetch(name);

        std::optional<qint32> number;
        BlockEnd end = BlockEnd::Open;
        // A second header directly after the first leaves number empty, and the block is then
        // looked up by name alone.
        if (!cur.next())
            end = BlockEnd::EndOfFile;
        else if (isExplanationHeaderLine(cur.line()))
            end = BlockEnd::NextHeader;
        else
            number = explanationNumberLine(cur.line());

        const int slot = index.find(name, number);
        if (slot == 0) {
            // Only an open block moves on; after NextHeader the current line is the header that
            // the search must see.
            if (end == BlockEnd::Open)
                cur.next();
            continue;
        }
        // Progress is measured by where the block starts: offset 500 of 2,000 gives 25. It is
        // reported for linked blocks only; the clamp covers a file that has grown since its size
        // was taken.
        if (progress && options.total > 0)
            progress(static_cast<int>(std::clamp<qint64>(start * 100 / options.total, 0, 100)));

        ExplanationBlock b;
        b.slot = slot;
        if (end == BlockEnd::Open)
            end = readFieldLines(cur, b);
        if (end == BlockEnd::Open)
            end = findPrompt(cur);
        // Must be taken before the answer line is read, so that the range ends right after the
        // prompt. For NextHeader it already lies behind the next block's header line; copyBlock in
        // the organizer stops at that header.
        const qint64 stop = cur.position();
        // A block that crosses the limit is dropped whole and ends the scan, while blocks reported
        // before it stay applied. With a limit of at most INT32_MAX both casts below keep the
        // value.
        if (stop > options.offsetLimit) {
            result.offsetLimitReached = true;
            break;
        }
        b.start = static_cast<qint32>(start);
        b.end = static_cast<qint32>(stop);
        // If the line after the prompt is a header rather than an answer, it remains current and
        // the next round takes it as its start.
        if (end == BlockEnd::Prompt)
            b.answer = cur.next() ? explanationAnswerLine(cur.line()) : ExplanationAnswer::Missing;
        ++result.blocks;
        if (block)
            block(b);
    }
    return result;
}

} // namespace

ExplanationScanResult scanExplanations(TextReader& in, const ExplanationNameIndex& index,
                                       const ExplanationScanOptions& options,
                                       const std::function<void(int percent)>& progress,
                                       const std::function<void(const ExplanationBlock&)>& block)
{
    TextLineCursor cur(in);
    return scanLines(cur, index, options, progress, block);
}

ExplanationScanResult scanExplanations(BlockLineReader& in, const ExplanationNameIndex& index,
                                       const ExplanationScanOptions& options,
                                       const std::function<void(int percent)>& progress,
                                       const std::function<void(const ExplanationBlock&)>& block)
{
    BlockLineCursor cur(in);
    return scanLines(cur, index, options, progress, block);
}

ExplanationScanResult readExplanations(const QString& path, DataTable& table, qint64 offsetLimit)
{
    BlockLineReader in(path, std::numeric_limits<qint64>::max());
    const ExplanationNameIndex index(table);
    ExplanationScanOptions options;
    options.total = in.fileSize();
    options.offsetLimit = offsetLimit;
    // The index holds copies of the name keys, and applying a block changes no name, so the table
    // can be written during the scan.
    return scanExplanations(in, index, options, {}, [&](const ExplanationBlock& b) {
        if (DataRecord* r = table.at(b.slot))
            applyExplanationBlock(*r, b);
    });
}

} // namespace qm
