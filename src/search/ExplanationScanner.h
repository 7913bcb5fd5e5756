#pragma once
// The explanation test of one listing's items: reads the listing's explanation file in large
// blocks and finds, for each item it is given, the first line of a block linked to that item
// that holds the criteria's explanation text. Blocks are linked as the explanation reader links
// them (ExplanationNameIndex over the listing as the reader sees it); every capture of an item
// counts. Only a block's lines after its number line and before its prompt line are tested,
// one line at a time.
//
// With a needle (a plain text, or a regular expression with a literal every match holds) the
// file is searched for it first and the block structure is worked out only around the lines
// that hold it, so a file without the text costs one byte search. Memory stays within one
// block and the line limit whatever the file holds.
#include "TextMatcher.h"
#include "core/DataRecord.h"
#include "core/ExplanationReader.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class RegexPattern;
struct ScanCounts;

// An item to test: its number and its whole name as listed (bytes that outlive the scan).
struct ExplanationCandidate {
    qint32 number = 0;
    QByteArrayView name;
};

// Gives the items to test, asked for once and only when a line of the file needs them.
using ExplanationCandidates = std::function<const std::vector<ExplanationCandidate>&()>;

struct ExplanationScanOutcome {
    bool hasFile = true;  // false: the listing has no explanation file (its items fail)
    QString path;         // the explanation file looked at
    QString error;        // why it could not be read (its items fail); empty when it could
    bool read = false;    // the file was opened and read (there were items to test)
    bool stopped = false; // ended by the stop flag
    // Per candidate, in their order: the first matching line, or null; empty when the
    // candidates were never asked for.
    std::vector<std::shared_ptr<const ExplanationHit>> found;
};

class ExplanationScanner final {
public:
    // Bytes read at once, the whole of the scanner's memory for the file's text.
    static constexpr qsizetype BlockSize = 1 << 20;
    // Bits of the filter of candidate names (a power of two).
    static constexpr size_t KeyFilterBits = 1 << 16;

    // Looks for criteria.ExplanationText with the criteria's options; `pattern` is that text
    // compiled (used with UseRegex; null then fails every line).
    ExplanationScanner(const SearchCriteria& criteria, RegexPattern* pattern);
    ~ExplanationScanner();
    ExplanationScanner(const ExplanationScanner&) = delete;
    ExplanationScanner& operator=(const ExplanationScanner&) = delete;

    // From now on the bytes the scans read are added to `counts` (null: to nothing), once
    // per block read.
    void setCounts(ScanCounts* counts) { counts_ = counts; }

    // Tests `candidates` (items of the listing log at `listingPath` that pass every other
    // test) against the listing's explanation file. Looks at `stop` between lines it tests
    // and between blocks of the file.
    ExplanationScanOutcome scan(const QString& listingPath, const std::vector<ExplanationCandidate>& candidates,
                                const std::atomic<bool>& stop);
    // The same with the candidates asked for only when a line holding the needle (or, without
    // one, the first line to test) needs them: a file without the text costs no item.
    ExplanationScanOutcome scan(const QString& listingPath, const ExplanationCandidates& candidates,
                                const std::atomic<bool>& stop);

private:
    enum class Phase { Outside, Number, Content };
    struct BlockState {
        Phase phase = Phase::Outside;
        QByteArray name;
        std::optional<qint32> number;
        int link = -2;      // -2: not looked up yet; -1: no candidate
        qint64 offset = -1; // of its header line
    };

    bool done() const;
    void scanLines(const char* begin, const char* limit);
    void advance(const char* from, const char* to);
    void testLine(const char* begin, const char* end);
    void applyLine(const char* begin, const char* end);
    int linkOf(BlockState& block);
    void indexCandidates();
    int firstNumbered(qint32 number) const; // the first candidate of that number, or -1
    void record(int candidate, const char* begin, const char* end);

    TextMatcher matcher_;
    std::unique_ptr<char[]> block_;
    // Per scan:
    const ExplanationCandidates* provide_ = nullptr;
    const std::vector<ExplanationCandidate>* candidates_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    QString listingPath_;
    ExplanationScanOutcome* out_ = nullptr;
    int remaining_ = 0;    // candidates not found yet; -1 before they are known
    bool indexed_ = false; // the two below are made when a block needs them
    // Made in one pass without an allocation per item. A block whose name key has no bit here
    // links to no candidate (a bit set may still be another name's).
    std::bitset<KeyFilterBits> keyFilter_;
    std::vector<int> firstOfNumber_;            // slot → its first candidate, -1: none
    std::vector<int> nextOfNumber_;             // candidate → the next one of its number, -1: none
    std::optional<ExplanationNameIndex> index_; // built when a block first needs it
    BlockState state_;
    qint64 base_ = 0; // file offset of block_[0]
    ScanCounts* counts_ = nullptr;
};

} // namespace qm
