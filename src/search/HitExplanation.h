#pragma once
// What the viewer shows for a search hit found through its explanation: the capture (a block
// linked to the item, as the explanation reader links them) that holds the line that matched,
// which of the item's captures it is, and where the text stands in it.
#include "SearchCriteria.h"
#include "core/DataRecord.h"

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

class RegexPattern;

struct HitExplanation {
    QByteArray bytes; // the block, exactly the file's bytes
    int capture = 0;  // 1-based, among the blocks linked to the item, in file order
    int captures = 0;
    // Byte ranges [begin, end) of `bytes` to highlight, in order.
    std::vector<std::pair<qsizetype, qsizetype>> marks;
};

// Reads the explanation file of `hit`'s listing. None when the hit was not found through its
// explanation or the block that held the match is gone (the file changed meanwhile).
// `criteria`, when it holds an explanation text, gives the marks: every occurrence in the
// block's tested lines (`pattern` is that text compiled, used with UseRegex); without it the
// line that matched is marked. Read errors throw FileError.
std::optional<HitExplanation> readHitExplanation(const DataRecord& hit, const SearchCriteria* criteria,
                                                 RegexPattern* pattern);

} // namespace qm
