/*
 * Joins the explanation scan to two sources of items. For a single log, the scanner gets a
 * callback, so the log is parsed only if the scan asks for its candidates, and the answers then
 * thin out the taken lines. For records already in hand, one scan runs per listing and the answers
 * go back to the records' own places. Both paths match answers to items purely by position, so
 * candidates must stay in the order of the lines or records they came from.
 */
#include "ExplanationTest.h"

#include "core/ListingLine.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

std::vector<ExplanationCandidate> candidatesOf(const TakenLines& lines)
{
    std::vector<ExplanationCandidate> candidates;
    candidates.reserve(size_t(lines.count));
    lines.forEach([&](QByteArrayView text) {
        ListingLine line;
        parseListingLine(text, line);                   // taken lines are items
        candidates.push_back({line.number, line.name}); // a view into `lines`, kept until the scan ends
        return true;
    });
    return candidates;
}

// Keeps the lines whose candidates `found` holds a match for.
void keepFound(TakenLines& lines, const std::vector<std::shared_ptr<const ExplanationHit>>& found,
               ExplanationHits& hits)
{
    TakenLines kept;
    size_t i = 0;
    lines.forEach([&](QByteArrayView text) {
        // `found` is empty when the candidates were never asked for, and a missing entry counts as
        // no match. With found = {hit, null, hit}, the first and third lines stay and `hits` gets
        // two entries, so both remain parallel.
        if (i < found.size() && found[i]) {
            kept.bytes.append(text.data(), text.size()).append('\n');
            ++kept.count;
            hits.push_back(found[i]);
        }
        ++i;
        return true;
    });
    // Replaced only after the walk, because `text` points into the old bytes.
    lines = std::move(kept);
}

// Opens the log and reads a byte, as a reading of it would begin (a folder fails at the read).
bool logReadable(const QString& path, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    char byte;
    ssize_t n;
    do
        n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    // Zero bytes is an empty log, which still counts as readable.
    if (n < 0)
        error = qt_error_string(errno);
    ::close(fd);
    return n >= 0;
}

} // namespace

ExplanationScanOutcome explainLog(ExplanationScanner& scanner, const QString& logPath,
                                  const std::function<bool()>& readLog, TakenLines& lines, ExplanationHits& hits,
                                  bool& readable, QString& error, const std::atomic<bool>& stop)
{
    hits.clear();
    bool listed = false;
    std::vector<ExplanationCandidate> candidates;
    ExplanationScanOutcome outcome =
        scanner.scan(logPath, ExplanationCandidates([&]() -> const std::vector<ExplanationCandidate>& {
                         // Set before the read, so a log that fails in `readLog` is not probed a
                         // second time below.
                         listed = true;
                         readable = readLog();
                         if (readable)
                             candidates = candidatesOf(lines);
                         return candidates;
                     }),
                     stop);
    if (!listed) {
        lines = TakenLines();
        readable = logReadable(logPath, error);
    }
    keepFound(lines, outcome.found, hits);
    outcome.found.clear();
    return outcome;
}

ExplanationHits explainRecords(ExplanationScanner& scanner, const std::vector<const DataRecord*>& records,
                               const std::atomic<bool>& stop,
                               const std::function<void(const ExplanationScanOutcome&)>& outcome)
{
    ExplanationHits hits(records.size());
    // Each listing once, in the order its first record comes.
    QHash<QString, std::vector<size_t>> byListing;
    std::vector<QString> order;
    for (size_t i = 0; i < records.size(); ++i) {
        auto& of = byListing[records[i]->ListingPath];
        // Empty only at a listing's first record. The separate `order` is needed because QHash
        // iterates in no fixed order.
        if (of.empty())
            order.push_back(records[i]->ListingPath);
        of.push_back(i);
    }
    for (const QString& listing : order) {
        // Records of listings not reached keep their null hit, and `outcome` is not called for
        // them.
        if (stop.load(std::memory_order_relaxed))
            break;
        const std::vector<size_t>& of = byListing[listing];
        std::vector<ExplanationCandidate> candidates;
        candidates.reserve(of.size());
        for (const size_t i : of)
            candidates.push_back({records[i]->Number, records[i]->Name.view()});
        const ExplanationScanOutcome result = scanner.scan(listing, candidates, stop);
        // Candidate k came from record of[k]: if records 0 and 2 share a listing, `of` is {0, 2}
        // and found[1] goes to hits[2].
        for (size_t k = 0; k < of.size(); ++k)
            hits[of[k]] = result.found[k];
        if (outcome)
            outcome(result);
    }
    return hits;
}

} // namespace qm
