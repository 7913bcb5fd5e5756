#include "ListingScanner.h"

#include "ByteSearch.h"
#include "core/ListingLine.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr qsizetype BlockSize = 1 << 17;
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

} // namespace

ListingScanner::ListingScanner(CriteriaMatcher& matcher, std::atomic<int>* produced)
    : matcher_(matcher), produced_(produced), numberSeen_(NumberSlots)
{
}

void ListingScanner::takeLine(const char* begin, const char* end)
{
    // The lines the line-by-line reading gives: a CR ends a line as a LF does (a CR LF gives
    // an empty piece, which is blank), and a line over SearchLineLimit is skipped.
    const auto takeOne = [this](const char* from, const char* to) {
        if (static_cast<int>(out_->size()) >= limit_ || to - from > SearchLineLimit)
            return;
        ListingLine line;
        if (parseListingLine(QByteArrayView(from, to - from), line) != ListingLineResult::Item)
            return; // blank or not a data line: skipped
        if (!matcher_.matchLine(line))
            return;
        const qint32 n = line.number;
        if (n >= 0 && n < NumberSlots) {
            if (numberSeen_[n])
                return;
            numberSeen_[n] = true;
        } else if (!otherSeen_.insert(n).second) {
            return;
        }
        fillHitRecord(line, *entry_, *out_->emplace_back(std::make_unique<DataRecord>()));
    };
    while (const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(end - begin)))) {
        takeOne(begin, cr);
        begin = cr + 1;
    }
    takeOne(begin, end);
}

void ListingScanner::scanBlock(const char* data, qsizetype size)
{
    const char* const end = data + size;
    const QByteArrayView needle = matcher_.candidateNeedle();
    if (needle.isEmpty()) {
        const char* p = data;
        while (p < end && static_cast<int>(out_->size()) < limit_) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* lineEnd = nl ? nl : end;
            takeLine(p, lineEnd);
            p = lineEnd + 1;
        }
        return;
    }
    // Search the block for the needle; each find names one candidate line.
    const bool fold = matcher_.needleNeedsUpperText();
    qsizetype from = 0;
    while (from < size && static_cast<int>(out_->size()) < limit_) {
        const qsizetype found = findNeedle(data + from, size - from, needle, fold);
        if (found < 0)
            break;
        const qsizetype at = from + found;
        const void* prevNl = memrchr(data + from, '\n', at - from);
        const char* lineBegin = prevNl ? static_cast<const char*>(prevNl) + 1 : data + from;
        const char* nl = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const char* lineEnd = nl ? nl : end;
        takeLine(lineBegin, lineEnd);
        from = (lineEnd - data) + 1;
    }
}

bool ListingScanner::scan(const RangeEntry& entry, int limit, const std::atomic<bool>& stop,
                          RecordList& out, QString* error)
{
    entry_ = &entry;
    out_ = &out;
    limit_ = limit;
    std::fill(numberSeen_.begin(), numberSeen_.end(), false);
    otherSeen_.clear();

    Descriptor file{::open(QFile::encodeName(entry.logPath).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    // One block per thread, kept between logs and searches: the reader threads are kept too,
    // and a block that is freed and mapped anew costs a TLB flush on every core.
    thread_local QByteArray buffer;
    if (buffer.size() > 4 * BlockSize)
        buffer = QByteArray(); // one huge line made it grow: do not keep that much
    if (buffer.size() < BlockSize)
        buffer.resize(BlockSize);
    qsizetype kept = 0; // bytes of an unfinished line carried over from the last block
    bool ok = true;
    for (;;) {
        if (stop.load(std::memory_order_relaxed) || static_cast<int>(out.size()) >= limit)
            break;
        if (kept == buffer.size())
            buffer.resize(buffer.size() * 2); // one line longer than the block
        const qsizetype n = readSome(file.fd, buffer.data() + kept, buffer.size() - kept);
        if (n < 0) {
            if (error)
                *error = qt_error_string(errno); // a folder fails here, not at open
            ok = false;
            break;
        }
        const qsizetype filled = kept + n;
        const bool atEnd = n == 0;
        // Whole lines only, except at the end of the file, where the rest is the last line.
        qsizetype usable = filled;
        if (!atEnd) {
            const void* lastNl = memrchr(buffer.constData(), '\n', filled);
            usable = lastNl ? static_cast<const char*>(lastNl) - buffer.constData() + 1 : 0;
        }
        if (usable > 0) {
            // A block ends with a line end, so the last "line" after it is empty: drop it.
            const qsizetype lines = (!atEnd || buffer[usable - 1] == '\n') ? usable - 1 : usable;
            const size_t before = out.size();
            scanBlock(buffer.constData(), lines);
            if (produced_ && out.size() > before)
                produced_->fetch_add(static_cast<int>(out.size() - before), std::memory_order_relaxed);
        }
        if (atEnd)
            break;
        kept = filled - usable;
        if (kept > 0 && usable > 0)
            std::memmove(buffer.data(), buffer.constData() + usable, kept);
    }
    return ok;
}

} // namespace qm
