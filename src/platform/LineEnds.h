#pragma once
// Finding line ends many bytes at a time, shared by the search's block scanner and the
// explanation reader. Every CR and every LF counts here; a caller that treats CR LF as one
// line end looks at the byte after a CR itself.
#include <cstdint>

namespace qm {

// The first CR or LF in [p, end), or end.
const char* findLineEnd(const char* p, const char* end);
// The last CR or LF in [begin, end), or null.
const char* findLastLineEnd(const char* begin, const char* end);
// Bit i set when data[i] is CR or LF, for the 64 bytes from data.
std::uint64_t lineEndMask(const char* data);

// Up to four byte values a line may start with: a quick filter for the lines worth looking
// at. Unused places repeat a used value.
struct LineStartBytes {
    unsigned char bytes[4];
};
// The first offset i in [from, end) whose byte is one of `starts` and which begins a line:
// i == 0 with `lineEndBefore`, or data[i − 1] is CR or LF. `end` when there is none.
// `lineEndBefore` says whether the byte before `data` ended a line.
const char* findLineStartWith(const char* data, const char* from, const char* end, const LineStartBytes& starts,
                              bool lineEndBefore);

} // namespace qm
