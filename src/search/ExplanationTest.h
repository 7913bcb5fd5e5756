#pragma once
// The explanation test applied to what the other tests let through: the lines a log reader
// takes, or records of several listings (a narrowing search, the line-by-line reading).
#include "ExplanationScanner.h"
#include "ListingScanner.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

using ExplanationHits = std::vector<std::shared_ptr<const ExplanationHit>>;

// The fast path's reading of one log with an explanation text: the explanation file is
// searched first, and `readLog` (which fills `lines` with the lines passing the other tests
// and says whether the log could be read) runs only once a line of it holds the text;
// otherwise the log is only opened, to learn whether it can be read (`error` then gets the
// reason). `lines` keeps only the lines whose items pass; `hits` gets, in the same order,
// the line that matched each.
ExplanationScanOutcome explainLog(ExplanationScanner& scanner, const QString& logPath,
                                  const std::function<bool()>& readLog, TakenLines& lines, ExplanationHits& hits,
                                  bool& readable, QString& error, const std::atomic<bool>& stop);

// Per record, in order, the line that matched it, or null. Records are tested per listing
// (their ListingPath); `outcome` gets each listing's outcome once.
ExplanationHits explainRecords(ExplanationScanner& scanner, const std::vector<const DataRecord*>& records,
                               const std::atomic<bool>& stop,
                               const std::function<void(const ExplanationScanOutcome&)>& outcome);

} // namespace qm
