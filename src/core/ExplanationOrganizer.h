#pragma once
// Rewrites a listing's explanation file so that it holds exactly one block per record of the
// open listing, the one the reader linked to it, and says where each block lies afterwards.
// The records themselves change only when the new file is in place (applyOrganizedRanges).
#include "DataTable.h"

#include <QString>
#include <vector>

namespace qm {

// Where a record's block lies in the rewritten file.
struct OrganizedRange {
    int slot = 0;
    qint32 start = -1; // the header line
    qint32 end = -1;   // after the block's own lines, where its answer line starts
};

// Writes, for each record with a range, from the highest slot down to 1: the lines of the
// old file from the record's header line up to its range end, the answer line that follows
// the block's prompt line (when there is one), then one empty line; lines end with CR LF. A
// header line inside a range (a block that ended without a prompt took the next one's header)
// belongs to the next block and is not copied. The new ranges have the reader's meaning, so a
// second run gives the same file byte for byte and the viewer the same text.
//
// The new file is written beside the old one, synced and renamed over it: on any error (a
// FileError, also when a range does not start at a header line because the file has changed
// since it was read) the old file stays as it was.
std::vector<OrganizedRange> organizeExplanationFile(const QString& explanationPath, const DataTable& table);

// How many explanation blocks (header lines) the file holds; a file that cannot be read is a
// FileError.
int countExplanationBlocks(const QString& explanationPath);

// Moves the records' ranges to the rewritten file.
void applyOrganizedRanges(DataTable& table, const std::vector<OrganizedRange>& ranges);

} // namespace qm
