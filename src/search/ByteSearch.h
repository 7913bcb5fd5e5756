#pragma once
// Fast byte search for candidate lines: finds a needle in a block, optionally comparing as if
// every byte a–z of the block were upper-cased (the needle is then given upper-cased), so the
// case-blind search needs no folded copy of the block.
#include "platform/LineEnds.h"

#include <QByteArrayView>

#include <cstdint>

namespace qm {

// Offset of the first occurrence of `needle` in [data, data + size), or -1. `foldBlock`: the
// block's bytes a–z compare as A–Z (whatever character they belong to).
qsizetype findNeedle(const char* data, qsizetype size, QByteArrayView needle, bool foldBlock);

// Line ends for the search (findLineEnd, findLastLineEnd, lineEndMask in platform/LineEnds.h):
// every CR and every LF is one; CR LF is a line end and an empty line, which holds no item.

} // namespace qm
