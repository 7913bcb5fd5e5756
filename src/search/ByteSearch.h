#pragma once
// Fast byte search for candidate lines: finds a needle in a block, optionally comparing as if
// every byte a–z of the block were upper-cased (the needle is then given upper-cased), so the
// case-blind search needs no folded copy of the block.
#include <QByteArrayView>

#include <cstdint>

namespace qm {

// Offset of the first occurrence of `needle` in [data, data + size), or -1. `foldBlock`: the
// block's bytes a–z compare as A–Z (whatever character they belong to).
qsizetype findNeedle(const char* data, qsizetype size, QByteArrayView needle, bool foldBlock);

// Line ends for the search: every CR and every LF is one (CR LF is a line end and an empty
// line, which holds no item). The first one in [p, end), or end.
const char* findLineEnd(const char* p, const char* end);
// The last CR or LF in [begin, end), or null.
const char* findLastLineEnd(const char* begin, const char* end);
// Bit i set when data[i] is CR or LF, for the 64 bytes from data.
std::uint64_t lineEndMask(const char* data);

} // namespace qm
