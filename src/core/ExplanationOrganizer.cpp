/*
 * Copies the linked blocks of an explanation file, highest slot first, into a replacement for the
 * same path and hands back their new offsets. One reader seeks to each record's old range while
 * the writer only appends. The table must hold the old file's offsets during the copy, so the new
 * ones are stored by a separate step after the commit.
 */
#include "ExplanationOrganizer.h"

#include "ExplanationLine.h"

#include "platform/TextFile.h"

namespace qm {

namespace {

FileError changedSinceRead(const QString& path)
{
    return FileError::cannotRead(path, QStringLiteral("説明文ﾌｧｲﾙが読み込んだ後に変更されています"));
}

qint32 offset32(qint64 offset, const QString& path)
{
    if (offset > INT32_MAX)
        throw FileError::cannotWrite(path, QStringLiteral("ﾌｧｲﾙが大きすぎます"));
    return static_cast<qint32>(offset);
}

// Copies one record's block from `in` to `out`; the record's range must start at a header.
OrganizedRange copyBlock(TextReader& in, AtomicTextFile& out, int slot, const DataRecord& r, const QString& path)
{
    if (r.ExplStart >= in.size())
        throw changedSinceRead(path);
    in.SeekText(r.ExplStart);
    QByteArray line;
    if (!in.readLine(line) || !isExplanationHeaderLine(line))
        throw changedSinceRead(path);

    OrganizedRange range;
    range.slot = slot;
    range.start = offset32(out.TextPosition(), path);
    out.writeLine(line);
    bool endsWithPrompt = false;
    bool nextHeaderSeen = false;
    while (in.TextPosition() < r.ExplEnd && in.readLine(line)) {
        if (isExplanationHeaderLine(line)) {
            nextHeaderSeen = true;
            break;
        }
        out.writeLine(line);
        // Overwritten for each line, so after the loop it tells whether the last line copied was a
        // prompt.
        endsWithPrompt = isExplanationPromptLine(line);
    }
    // Taken before the answer is written, so the answer lies outside the range, as it does in the
    // reader's ranges.
    range.end = offset32(out.TextPosition(), path);
    if (endsWithPrompt && !nextHeaderSeen && in.TextPosition() == r.ExplEnd && in.readLine(line)
        && explanationAnswerLine(line) != ExplanationAnswer::Missing)
        out.writeLine(line);
    out.writeLine({});
    return range;
}

} // namespace

std::vector<OrganizedRange> organizeExplanationFile(const QString& explanationPath, const DataTable& table)
{
    TextReader in(explanationPath);
    AtomicTextFile out(explanationPath);
    std::vector<OrganizedRange> ranges;
    for (int slot = table.MaxDataNo(); slot >= DataTable::FirstSlot; --slot) {
        const DataRecord* r = table.at(slot);
        if (r && r->ExplStart != -1)
            ranges.push_back(copyBlock(in, out, slot, *r, explanationPath));
    }
    // The last answer and empty line are written after the last range check, so the final size is
    // checked once more before the old file is replaced.
    offset32(out.TextPosition(), explanationPath);
    // Closed before the commit because Windows may refuse to replace a file that is still open.
    in.close();
    out.commit();
    return ranges;
}

int countExplanationBlocks(const QString& explanationPath)
{
    TextReader in(explanationPath);
    int blocks = 0;
    QByteArrayView line;
    while (in.readLineView(line))
        blocks += isExplanationHeaderLine(line) ? 1 : 0;
    return blocks;
}

void applyOrganizedRanges(DataTable& table, const std::vector<OrganizedRange>& ranges)
{
    for (const OrganizedRange& range : ranges) {
        if (DataRecord* r = table.at(range.slot)) {
            r->ExplStart = range.start;
            r->ExplEnd = range.end;
        }
    }
}

} // namespace qm
