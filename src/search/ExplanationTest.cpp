#include "ExplanationTest.h"

#include "core/ListingLine.h"

#include <QHash>

namespace qm {

ExplanationScanOutcome keepExplainedLines(ExplanationScanner& scanner, const QString& logPath, TakenLines& lines,
                                          ExplanationHits& hits, const std::atomic<bool>& stop)
{
    hits.clear();
    std::vector<ExplanationCandidate> candidates;
    candidates.reserve(size_t(lines.count));
    lines.forEach([&](QByteArrayView text) {
        ListingLine line;
        parseListingLine(text, line); // taken lines are items
        candidates.push_back({line.number, line.name.toByteArray()});
        return true;
    });
    ExplanationScanOutcome outcome = scanner.scan(logPath, candidates, stop);
    TakenLines kept;
    size_t i = 0;
    lines.forEach([&](QByteArrayView text) {
        if (const auto& hit = outcome.found[i++]) {
            kept.bytes.append(text.data(), text.size()).append('\n');
            ++kept.count;
            hits.push_back(hit);
        }
        return true;
    });
    lines = std::move(kept);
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
        if (of.empty())
            order.push_back(records[i]->ListingPath);
        of.push_back(i);
    }
    for (const QString& listing : order) {
        if (stop.load(std::memory_order_relaxed))
            break;
        const std::vector<size_t>& of = byListing[listing];
        std::vector<ExplanationCandidate> candidates;
        candidates.reserve(of.size());
        for (const size_t i : of)
            candidates.push_back({records[i]->Number, records[i]->Name.toByteArray()});
        const ExplanationScanOutcome result = scanner.scan(listing, candidates, stop);
        for (size_t k = 0; k < of.size(); ++k)
            hits[of[k]] = result.found[k];
        if (outcome)
            outcome(result);
    }
    return hits;
}

} // namespace qm
