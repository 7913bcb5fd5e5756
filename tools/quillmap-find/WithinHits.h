#pragma once
// The hits of an earlier run printed with --json, read back for a narrowing search: each line
// one hit, exactly as it was found (the stored bytes, not a re-encoding of the text), with its
// listing log and the explanation line it was found by, if any.
#include "search/HitList.h"

#include <QIODevice>
#include <QString>

namespace qm::find {

struct PreviousHits {
    HitList hits; // in the order read, each with its listing log (ListingPath)
};

// Reads every line of `device` (named `name` in messages); empty lines are skipped. Throws
// UsageError naming the first line that is not such a hit, or when there are more than MaxHits.
void readPreviousHits(QIODevice& device, const QString& name, PreviousHits& previous);

} // namespace qm::find
