#pragma once
// The explanation test applied to what the other tests let through: the lines a log reader
// took, or records of several listings (a narrowing search, the line-by-line reading).
#include "ExplanationScanner.h"
#include "ListingScanner.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

using ExplanationHits = std::vector<std::shared_ptr<const ExplanationHit>>;

// Keeps only those of `lines` (taken from the log at `logPath`) whose items pass the
// explanation test; `hits` gets, in the same order, the line that matched each one kept.
ExplanationScanOutcome keepExplainedLines(ExplanationScanner& scanner, const QString& logPath, TakenLines& lines,
                                          ExplanationHits& hits, const std::atomic<bool>& stop);

// Per record, in order, the line that matched it, or null. Records are tested per listing
// (their ListingPath); `outcome` gets each listing's outcome once.
ExplanationHits explainRecords(ExplanationScanner& scanner, const std::vector<const DataRecord*>& records,
                               const std::atomic<bool>& stop,
                               const std::function<void(const ExplanationScanOutcome&)>& outcome);

} // namespace qm
