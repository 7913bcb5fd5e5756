#include "ListingScanner.h"

#include "ByteSearch.h"
#include "core/ListingLine.h"

#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int NumberSlots = 10000;

// Closes a descriptor when the scan leaves.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads up to `size` bytes; -1 on error.
qsizetype readSome(int fd, char* data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, static_cast<size_t>(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Opens a log for reading. The name is encoded on the stack: a reader that finds nothing then
// allocates nothing, and the first allocation of a thread costs it a heap of its own.
int openLog(const QString& path)
{
    // QFile::encodeName, which is UTF-8 on this system, without its allocation.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype room = encoder.requiredSpace(path.size()) + 1;
    if (room > PATH_MAX * 4)
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    char name[PATH_MAX * 4];
    *encoder.appendToBuffer(name, path) = '\0';
    return ::open(name, O_RDONLY | O_CLOEXEC);
}

} // namespace

ListingScanner::ListingScanner(CriteriaMatcher& matcher)
    : matcher_(matcher),
      block_(std::make_unique_for_overwrite<char[]>(BlockSize)),
      numberSeen_(NumberSlots)
{}

void ListingScanner::publish(const char* upTo)
{
    if (!counts_)
        return;
    const qsizetype bytes = std::min<qsizetype>(std::max<qsizetype>(upTo - published_, 0), unpublished_);
    published_ = upTo;
    unpublished_ -= bytes;
    counts_->bytes.fetch_add(bytes, std::memory_order_relaxed);
    counts_->lines.fetch_add(out_->count - linesPublished_, std::memory_order_relaxed);
    linesPublished_ = out_->count;
}

void ListingScanner::takeLine(const char* begin, const char* end)
{
    // A slow pattern takes seconds for a block: the progress moves by lines, not blocks.
    if ((++tested_ & 63) == 0)
        publish(begin);
    if (full() || end - begin > MaxLineLength)
        return; // past the bound wherever the line lies in its block
    // The head first: a line whose head fails (most lines of a date search) is passed over
    // before the rest of it is read.
    ListingLine line;
    ListingLineRest rest;
    if (parseListingHead(QByteArrayView(begin, end - begin), line, rest) != ListingLineResult::Item)
        return; // blank or not a data line: skipped
    if (!matcher_.mayMatchHead(line))
        return;
    if (parseListingRest(rest, line) != ListingLineResult::Item || !matcher_.matchLine(line))
        return;
    const qint32 n = line.number;
    if (n >= 0 && n < NumberSlots) {
        if (numberSeen_[n])
            return;
        numberSeen_[n] = true;
    } else if (!otherSeen_.insert(n).second) {
        return;
    }
    out_->bytes.append(begin, end - begin).append('\n');
    ++out_->count;
}

void ListingScanner::scanEveryLine(const char* begin, const char* end)
{
    // The line ends of 64 bytes at a time: a listing line is about that long, so this finds
    // most of them with one look. An empty line (the LF of a CR LF) holds no item.
    const char* line = begin;
    const char* p = begin;
    for (; end - p >= 64 && !full(); p += 64) {
        for (std::uint64_t ends = lineEndMask(p); ends != 0; ends &= ends - 1) {
            const char* lineEnd = p + std::countr_zero(ends);
            if (lineEnd != line)
                takeLine(line, lineEnd);
            line = lineEnd + 1;
        }
    }
    // The rest of the lines; no line end lies between `line` and `p`.
    while (!full()) {
        const char* lineEnd = findLineEnd(p, end);
        if (lineEnd != line)
            takeLine(line, lineEnd);
        if (lineEnd == end)
            break;
        line = p = lineEnd + 1;
    }
}

void ListingScanner::scanCandidateLines(const char* begin, const char* end, QByteArrayView needle)
{
    // Search the block for the needle; each find names one candidate line.
    const bool fold = matcher_.needleNeedsUpperText();
    const char* from = begin; // always the start of a line
    while (from < end && !full()) {
        const qsizetype found = findNeedle(from, end - from, needle, fold);
        if (found < 0)
            break;
        const char* const at = from + found;
        const char* const before = findLastLineEnd(from, at);
        const char* const lineBegin = before ? before + 1 : from;
        const char* const lineEnd = findLineEnd(at, end);
        takeLine(lineBegin, lineEnd);
        from = lineEnd + 1;
    }
}

void ListingScanner::scanLines(const char* begin, const char* end)
{
    const QByteArrayView needle = matcher_.candidateNeedle();
    if (needle.isEmpty())
        scanEveryLine(begin, end);
    else
        scanCandidateLines(begin, end, needle);
}

bool ListingScanner::scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop, TakenLines& out,
                          QString* error)
{
    out_ = &out;
    out.whole = false;
    limit_ = limit;
    stop_ = &stop;
    linesPublished_ = out.count;
    unpublished_ = 0;
    std::fill(numberSeen_.begin(), numberSeen_.end(), false);
    otherSeen_.clear();

    Descriptor file{openLog(entry.logPath)};
    if (file.fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    char* const block = block_.get();
    // Whatever ends the scan, the bytes read and the lines taken are counted.
    struct Flush {
        ListingScanner* self;
        ~Flush() { self->publish(self->published_ + self->unpublished_); }
    } flush{this};
    qsizetype kept = 0;   // the start of an unfinished line, carried over to the next read
    bool passing = false; // inside a line too long to read, until its end
    for (;;) {
        if (full())
            return true;
        // At most MaxLineLength bytes are kept, so every read brings at least the rest.
        const qsizetype n = readSome(file.fd, block + kept, BlockSize - kept);
        if (n < 0) {
            if (error)
                *error = qt_error_string(errno); // a folder fails here, not at open
            return false;
        }
        published_ = block + kept;
        unpublished_ = n;
        const char* begin = block;
        const char* const end = block + kept + n;
        if (passing) {
            const char* lineEnd = findLineEnd(begin, end);
            if (lineEnd == end) { // still no end: drop this piece too
                if (n == 0)
                    return out.whole = true;
                kept = 0;
                continue;
            }
            passing = false;
            begin = lineEnd + 1;
        }
        if (n == 0) { // the end of the file also ends its last line
            if (end != begin)
                scanLines(begin, end);
            out.whole = !full();
            return true;
        }
        // Whole lines only: the rest waits for the next read.
        const char* const lastEnd = findLastLineEnd(begin, end);
        const char* rest = begin;
        if (lastEnd) {
            scanLines(begin, lastEnd);
            rest = lastEnd + 1;
        }
        kept = end - rest;
        if (kept > MaxLineLength) {
            passing = true;
            kept = 0;
        } else if (kept > 0 && rest != block) {
            std::memmove(block, rest, static_cast<size_t>(kept));
        }
        publish(published_ + unpublished_); // before a read that may wait
    }
}

} // namespace qm
