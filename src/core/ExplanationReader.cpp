/*
 * Scans an explanation file once from front to back and links each block whose name and number
 * match to a listing slot. ExplanationNameIndex turns the header name into a slot, LineCursor
 * carries the current line from one step to the next, and finished blocks go to a callback.
 * scanExplanations() itself never touches the table; readExplanations() supplies a callback that
 * updates the records at once. When several blocks match one slot, the last one sets the range.
 */
#include "ExplanationReader.h"

#include "platform/TextFile.h"

#include <algorithm>

namespace qm {

ExplanationNameIndex::ExplanationNameIndex(const DataTable& table)
{
    names_.reserve(table.count());
    for (int i = DataTable::FirstSlot; i <= table.MaxDataNo(); ++i) {
        if (const DataRecord* r = table.at(i))
            names_[NameKey(r->Name.view()).toByteArray()].push_back(i); // ascending: i only grows
    }
}

int ExplanationNameIndex::find(QByteArrayView name, std::optional<qint32> number) const
{
    const auto it = names_.constFind(NameKey(name).toByteArray());
    if (it == names_.cend())
        return 0;
    const std::vector<int>& found = *it;
    if (!number)
        return found.front();
    // The number is checked against slots, not against DataRecord::Number. With a name in slots 3
    // and 8, number 8 finds 8, number 5 finds nothing, and no number finds 3. The binary search
    // relies on the ascending order built by the constructor.
    return std::binary_search(found.begin(), found.end(), *number) ? *number : 0;
}

DataState stateAfterAnswer(DataState before, ExplanationAnswer answer)
{
    switch (answer) {
    case ExplanationAnswer::Yes:
        // A record in state 5 becomes 8 here, one in state 1 becomes 3.
        return before == State::Marked ? State::MarkedExplYes : State::ExplYes;
    case ExplanationAnswer::Other:
        return before == State::Marked ? State::MarkedExplOther : State::ExplOther;
    case ExplanationAnswer::Missing:
    case ExplanationAnswer::NoPrompt:
        break;
    }
    return State::ExplOther;
}

void applyExplanationBlock(DataRecord& record, const ExplanationBlock& block)
{
    // Fields the block did not contain keep their values from the listing.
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

// The line being looked at and the offset where it began. The line is a view into the
// reader, valid until the next call of next().
class LineCursor final {
public:
    explicit LineCursor(TextReader& in) : in_(in) {}
    // Reads the next line; false at the end (then there is no current line).
    bool next()
    {
        // Taken before the read, which moves the position on.
        start_ = in_.TextPosition();
        have_ = in_.readLineView(line_);
        return have_;
    }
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

enum class BlockEnd { Open, Prompt, NextHeader, EndOfFile };

// Field lines up to a note or data number line; a prompt or header line ends the block early.
BlockEnd readFieldLines(LineCursor& cur, ExplanationBlock& block)
{
    // A header met here stays the current line, so the main loop can start the next block with it.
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
        // Open means the block continues as free text. Later lines that look like fields are then
        // no longer parsed, because findPrompt() looks only for prompts and headers.
        if (explanationDataNumberLine(line, block.number) || isExplanationNoteLine(line))
            return BlockEnd::Open;
    }
    return BlockEnd::EndOfFile;
}

BlockEnd findPrompt(LineCursor& cur)
{
    while (cur.next()) {
        if (!mayBeExplanationFixedLine(cur.line()))
            continue; // explanation text
        if (isExplanationPromptLine(cur.line()))
            return BlockEnd::Prompt;
        if (isExplanationHeaderLine(cur.line()))
            return BlockEnd::NextHeader;
    }
    return BlockEnd::EndOfFile;
}

} // namespace

ExplanationScanResult scanExplanations(TextReader& in, const ExplanationNameIndex& index,
                                       const ExplanationScanOptions& options,
                                       const std::function<void(int percent)>& progress,
                                       const std::function<void(const ExplanationBlock&)>& block)
{
    ExplanationScanResult result;
    LineCursor cur(in);
    for (;;) {
        // Checked between blocks, so a block is delivered whole or not at all. Relaxed order is
        // enough because only the flag's own value matters.
        if (options.stop && options.stop->load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        // Header search; the current line may be one read by the previous block.
        while (!(cur.have() && mayBeExplanationFixedLine(cur.line())
                 && isExplanationHeaderLine(cur.line()))) {
            if (!cur.next())
                return result;
        }
        const qint64 start = cur.start();
        if (start > options.offsetLimit) {
            result.offsetLimitReached = true;
            break;
        }
        // Copied because the line view ends with the next call of next().
        const QByteArray name = explanationHeaderName(cur.line()).toByteArray();

        std::optional<qint32> number;
        BlockEnd end = BlockEnd::Open;
        if (!cur.next())
            end = BlockEnd::EndOfFile;
        else if (isExplanationHeaderLine(cur.line()))
            end = BlockEnd::NextHeader;
        else
            number = explanationNumberLine(cur.line());

        const int slot = index.find(name, number);
        if (slot == 0) {
            // In the open case the current line is the number line and can be passed over. A
            // header that follows directly must stay current, or its block would be lost.
            if (end == BlockEnd::Open)
                cur.next();
            continue;
        }
        if (progress && options.total > 0)
            progress(static_cast<int>(std::clamp<qint64>(start * 100 / options.total, 0, 100)));

        ExplanationBlock b;
        b.slot = slot;
        if (end == BlockEnd::Open)
            end = readFieldLines(cur, b);
        if (end == BlockEnd::Open)
            end = findPrompt(cur);
        // Lies behind the last line consumed: a prompt ending at byte 500 gives end 500, with the
        // answer still outside. If a header ended the block, that header line falls inside the
        // range.
        const qint64 stop = cur.position();
        // Tested before the narrowing to 32 bits, so a limit within qint32 keeps both offsets
        // exact. The block that crosses the limit is not delivered.
        if (stop > options.offsetLimit) {
            result.offsetLimitReached = true;
            break;
        }
        b.start = static_cast<qint32>(start);
        b.end = static_cast<qint32>(stop);
        // The line read here stays current, so a header in place of an answer gives Missing and
        // still opens the next block.
        if (end == BlockEnd::Prompt)
            b.answer = cur.next() ? explanationAnswerLine(cur.line()) : ExplanationAnswer::Missing;
        ++result.blocks;
        if (block)
            block(b);
    }
    return result;
}

ExplanationScanResult readExplanations(const QString& path, DataTable& table, qint64 offsetLimit)
{
    TextReader in(path);
    const ExplanationNameIndex index(table);
    ExplanationScanOptions options;
    options.total = in.size();
    options.offsetLimit = offsetLimit;
    // Changing records during the scan is possible because the index holds its own copies of the
    // keys and refers to slots, which applyExplanationBlock() leaves alone.
    return scanExplanations(in, index, options, {}, [&](const ExplanationBlock& b) {
        if (DataRecord* r = table.at(b.slot))
            applyExplanationBlock(*r, b);
    });
}

} // namespace qm
