/*
 * Rebuilds the view of a hit from the files as they are now. The listing is read again to link
 * blocks to items, a first pass over the explanation file collects only the ranges of the item's
 * blocks, and the range holding the stored match offset is then read and walked line by line for
 * marks. The match offset counts from the start of the file, the marks from the start of the
 * block.
 */
#include "HitExplanation.h"

#include "TextMatcher.h"
#include "core/DataTable.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationLine.h"
#include "core/ExplanationReader.h"
#include "core/ListingFile.h"
#include "platform/TextFile.h"

namespace qm {

std::optional<HitExplanation> readHitExplanation(const DataRecord& hit, const SearchCriteria* criteria,
                                                 RegexPattern* pattern)
{
    if (!hit.ExplanationMatch)
        return std::nullopt;
    const qint64 matched = hit.ExplanationMatch->offset;
    const QString lfd = ExplanationPathFor(hit.ListingPath);
    DataTable table;
    if (ReadListing(hit.ListingPath, table, {}).formatError)
        return std::nullopt;
    // The item's captures as the reader finds them.
    std::vector<std::pair<qint32, qint32>> blocks;
    {
        TextReader in(lfd);
        scanExplanations(in, ExplanationNameIndex(table), {}, {}, [&](const ExplanationBlock& b) {
            if (b.slot == hit.Number)
                blocks.emplace_back(b.start, b.end);
        });
    }
    HitExplanation shown;
    shown.captures = static_cast<int>(blocks.size());
    // A capture of 0 means not found yet. Ranges are half-open: with blocks 0..100 and 100..250, a
    // match at 100 belongs to the second, so capture becomes 2.
    for (size_t i = 0; i < blocks.size() && shown.capture == 0; ++i) {
        if (blocks[i].first <= matched && matched < blocks[i].second)
            shown.capture = static_cast<int>(i) + 1;
    }
    if (shown.capture == 0)
        return std::nullopt;
    const auto [start, end] = blocks[size_t(shown.capture - 1)];
    shown.bytes = readExplanationRange(lfd, start, end).bytes;

    std::optional<TextMatcher> matcher;
    if (criteria && !criteria->ExplanationText.isEmpty())
        matcher.emplace(criteria->ExplanationText, *criteria, pattern);
    // The tested lines: after the header and the number line, up to the prompt or the next header.
    const QByteArray& b = shown.bytes;
    int lineNo = 0;
    for (qsizetype from = 0; from < b.size(); ++lineNo) {
        qsizetype lineEnd = from;
        while (lineEnd < b.size() && b[lineEnd] != '\r' && b[lineEnd] != '\n')
            ++lineEnd;
        const QByteArrayView line = QByteArrayView(b).sliced(from, lineEnd - from);
        const bool fixedLine = isExplanationHeaderLine(line) || isExplanationPromptLine(line);
        if ((lineNo == 1 && isExplanationHeaderLine(line)) || (lineNo >= 2 && fixedLine))
            break;
        if (lineNo >= 2) {
            if (matcher) {
                for (const auto& [begin, stop] : matcher->occurrences(line))
                    shown.marks.emplace_back(from + begin, from + stop);
            } else if (start + from == matched) {
                shown.marks.emplace_back(from, lineEnd);
            }
        }
        // CR LF is passed as one line end, or the empty piece between would shift `lineNo`. A last
        // line without an end puts `from` past the size, which stops the loop.
        from = lineEnd + (lineEnd + 1 < b.size() && b[lineEnd] == '\r' && b[lineEnd + 1] == '\n' ? 2 : 1);
    }
    return shown;
}

} // namespace qm
