#include "ExplanationScanner.h"

#include "ByteSearch.h"
#include "ListingScanner.h"
#include "core/DataName.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationLine.h"
#include "core/ListingFile.h"
#include "core/ListingLine.h"
#include "platform/Errors.h"
#include "platform/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// A longer line is passed over in pieces: never tested, and never a header, number or prompt.
constexpr qsizetype LineLimit = SearchLineLimit;

// After the line end at `at` (CR LF counts once); `limit` when the line ends there.
const char* afterLineEnd(const char* at, const char* limit)
{
    if (at == limit)
        return limit;
    if (*at == '\r' && at + 1 < limit && at[1] == '\n')
        return at + 2;
    return at + 1;
}

bool isHeader(QByteArrayView line)
{
    return line.size() <= LineLimit && mayBeExplanationFixedLine(line) && isExplanationHeaderLine(line);
}

// The bit of a name key in the scanner's key filter.
size_t keyBit(QByteArrayView name) { return qHash(NameKey(name)) & (ExplanationScanner::KeyFilterBits - 1); }

bool isPrompt(QByteArrayView line)
{
    return line.size() <= LineLimit && mayBeExplanationFixedLine(line) && isExplanationPromptLine(line);
}

} // namespace

ExplanationScanner::ExplanationScanner(const SearchCriteria& criteria, RegexPattern* pattern)
    : matcher_(criteria.ExplanationText, criteria, pattern),
      block_(std::make_unique_for_overwrite<char[]>(BlockSize)),
      firstOfNumber_(size_t(DataTable::LastSlot) + 1, -1)
{}

ExplanationScanner::~ExplanationScanner() = default;

bool ExplanationScanner::done() const { return remaining_ == 0 || stop_->load(std::memory_order_relaxed); }

ExplanationScanOutcome ExplanationScanner::scan(const QString& listingPath,
                                                const std::vector<ExplanationCandidate>& candidates,
                                                const std::atomic<bool>& stop)
{
    if (candidates.empty()) { // nothing to read for; whether there is a file still counts
        ExplanationScanOutcome out;
        out.path = ExplanationPathFor(listingPath);
        out.hasFile = QFileInfo(out.path).isFile();
        return out;
    }
    ExplanationScanOutcome out =
        scan(listingPath, ExplanationCandidates([&]() -> const auto& { return candidates; }), stop);
    out.found.resize(candidates.size()); // also when no line asked for them
    return out;
}

ExplanationScanOutcome ExplanationScanner::scan(const QString& listingPath, const ExplanationCandidates& candidates,
                                                const std::atomic<bool>& stop)
{
    ExplanationScanOutcome out;
    out.path = ExplanationPathFor(listingPath);
    if (!QFileInfo(out.path).isFile()) {
        out.hasFile = false;
        return out;
    }

    provide_ = &candidates;
    candidates_ = nullptr;
    stop_ = &stop;
    listingPath_ = listingPath;
    out_ = &out;
    remaining_ = -1;
    indexed_ = false;
    index_.reset();
    state_ = BlockState{};
    base_ = 0;

    QFile file(out.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        out.error = FileError::cannotOpen(out.path, fileErrorText(file)).text();
        return out;
    }
    out.read = true;
    char* const block = block_.get();
    qsizetype kept = 0;   // the start of an unfinished line, carried over to the next read
    bool passing = false; // inside a line too long to read, until its end
    bool skipLf = false;  // the last read ended with a CR: a LF that follows belongs to it
    const auto passedLine = [&] { applyLine(nullptr, nullptr); };
    while (!done()) {
        const qint64 n = file.read(block + kept, BlockSize - kept);
        if (n < 0) {
            out.error = FileError::cannotRead(out.path, fileErrorText(file)).text();
            break;
        }
        if (counts_)
            counts_->bytes.fetch_add(n, std::memory_order_relaxed);
        const char* begin = block;
        const char* const end = block + kept + n;
        if (skipLf && n > 0) {
            skipLf = false;
            if (*begin == '\n')
                ++begin;
        }
        if (passing) {
            const char* lineEnd = findLineEnd(begin, end);
            if (lineEnd == end) { // still no end: drop this piece too
                if (n == 0) {
                    passedLine();
                    break;
                }
                base_ += end - block;
                kept = 0;
                continue;
            }
            passing = false;
            passedLine();
            begin = afterLineEnd(lineEnd, end);
            skipLf = *lineEnd == '\r' && begin == end;
        }
        if (n == 0) { // the end of the file also ends its last line
            if (end != begin)
                scanLines(begin, end);
            break;
        }
        // Whole lines only: the rest waits for the next read.
        const char* const lastEnd = findLastLineEnd(begin, end);
        const char* rest = begin;
        if (lastEnd) {
            rest = lastEnd + 1;
            skipLf = *lastEnd == '\r' && rest == end;
            scanLines(begin, rest);
        }
        kept = end - rest;
        if (kept > LineLimit) {
            passing = true;
            kept = 0;
            base_ += end - block;
        } else {
            if (kept > 0 && rest != block)
                std::memmove(block, rest, static_cast<size_t>(kept));
            base_ += rest - block;
        }
    }
    out.stopped = stop.load(std::memory_order_relaxed) && remaining_ != 0;
    out_ = nullptr;
    index_.reset();
    return out;
}

void ExplanationScanner::scanLines(const char* begin, const char* limit)
{
    const QByteArrayView needle = matcher_.needle();
    if (needle.isEmpty()) {
        for (const char* p = begin; p < limit && !done();) {
            const char* const lineEnd = findLineEnd(p, limit);
            testLine(p, lineEnd);
            applyLine(p, lineEnd);
            p = afterLineEnd(lineEnd, limit);
        }
        return;
    }
    // Only the lines that hold the needle are tested; the block structure is worked out from
    // the last header before each of them.
    const bool fold = matcher_.needleNeedsUpperText();
    const char* cursor = begin; // a line start; state_ holds the state before it
    while (cursor < limit && !done()) {
        const qsizetype found = findNeedle(cursor, limit - cursor, needle, fold);
        if (found < 0)
            break;
        const char* const at = cursor + found;
        const char* const before = findLastLineEnd(cursor, at);
        const char* const lineBegin = before ? before + 1 : cursor;
        const char* const lineEnd = findLineEnd(at, limit);
        advance(cursor, lineBegin);
        testLine(lineBegin, lineEnd);
        applyLine(lineBegin, lineEnd);
        cursor = afterLineEnd(lineEnd, limit);
    }
    if (!done())
        advance(cursor, limit);
}

void ExplanationScanner::advance(const char* from, const char* to)
{
    if (from >= to)
        return;
    // Every header line starts a block whatever came before it: only the lines from the last
    // header on count.
    const char* header = nullptr;
    for (const char* p = to; p > from;) {
        const char* const lineEnd = findLastLineEnd(from, p);
        const char* const start = lineEnd ? lineEnd + 1 : from;
        if (start < p && isHeader(QByteArrayView(start, findLineEnd(start, to) - start))) {
            header = start;
            break;
        }
        if (!lineEnd)
            break;
        p = lineEnd;
    }
    const char* p = header;
    if (!p) {
        if (state_.phase == Phase::Outside)
            return; // only a header changes that
        p = from;
    }
    while (p < to) {
        const char* const lineEnd = findLineEnd(p, to);
        applyLine(p, lineEnd);
        p = afterLineEnd(lineEnd, to);
    }
}

void ExplanationScanner::testLine(const char* begin, const char* end)
{
    if (state_.phase != Phase::Content || end - begin > LineLimit)
        return;
    const QByteArrayView line(begin, end - begin);
    if (isHeader(line) || isPrompt(line))
        return;
    const int candidate = linkOf(state_);
    if (candidate < 0 || out_->found[size_t(candidate)])
        return;
    if (matcher_.matches(line))
        record(candidate, begin, end);
}

void ExplanationScanner::applyLine(const char* begin, const char* end)
{
    // A null line stands for one passed over as too long: plain text.
    const QByteArrayView line = begin ? QByteArrayView(begin, end - begin) : QByteArrayView();
    const bool plain = !begin || line.size() > LineLimit;
    if (!plain && isHeader(line)) {
        state_ = BlockState{};
        state_.phase = Phase::Number;
        state_.name = explanationHeaderName(line).toByteArray();
        state_.offset = base_ + (begin - block_.get());
        return;
    }
    switch (state_.phase) {
    case Phase::Number:
        state_.number = plain ? std::nullopt : explanationNumberLine(line);
        state_.phase = Phase::Content;
        break;
    case Phase::Content:
        if (!plain && isPrompt(line))
            state_.phase = Phase::Outside;
        break;
    case Phase::Outside: break;
    }
}

void ExplanationScanner::indexCandidates()
{
    // Only once a line holds the text: a file without it costs no work per item.
    indexed_ = true;
    candidates_ = &(*provide_)();
    out_->found.assign(candidates_->size(), nullptr);
    remaining_ = static_cast<int>(candidates_->size());
    keyFilter_.reset();
    std::fill(firstOfNumber_.begin(), firstOfNumber_.end(), -1);
    nextOfNumber_.assign(candidates_->size(), -1);
    // From the last, so that each number's chain starts at its first candidate.
    for (int i = static_cast<int>(candidates_->size()) - 1; i >= 0; --i) {
        const ExplanationCandidate& c = (*candidates_)[size_t(i)];
        keyFilter_.set(keyBit(c.name));
        if (DataTable::isSlot(c.number)) { // no block links to another number
            nextOfNumber_[size_t(i)] = firstOfNumber_[size_t(c.number)];
            firstOfNumber_[size_t(c.number)] = i;
        }
    }
}

int ExplanationScanner::firstNumbered(qint32 number) const
{
    return DataTable::isSlot(number) ? firstOfNumber_[size_t(number)] : -1;
}

int ExplanationScanner::linkOf(BlockState& block)
{
    if (block.link != -2)
        return block.link;
    block.link = -1;
    if (!indexed_)
        indexCandidates();
    if (!keyFilter_.test(keyBit(block.name)))
        return -1; // the block links to an item of another name, if to any
    if (!index_) {
        // The listing as the reader sees it: the lowest-numbered item of a name takes the
        // blocks without a number, whether or not it passes the other tests.
        DataTable table;
        try {
            ReadListing(listingPath_, table, {});
        } catch (const FileError&) {
            table.ReleaseDataTable(); // the reader would link nothing either
        }
        index_.emplace(table);
    }
    block.link = firstNumbered(index_->find(block.name, block.number));
    return block.link;
}

void ExplanationScanner::record(int candidate, const char* begin, const char* end)
{
    auto hit = std::make_shared<ExplanationHit>();
    hit->offset = base_ + (begin - block_.get());
    hit->line = QByteArray(begin, end - begin);
    for (int i = firstNumbered((*candidates_)[size_t(candidate)].number); i >= 0; i = nextOfNumber_[size_t(i)]) {
        if (!out_->found[size_t(i)]) {
            out_->found[size_t(i)] = hit;
            --remaining_;
        }
    }
}

} // namespace qm
