#include "BlockLineReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm {

BlockLineReader::BlockLineReader(const QString& path, qint64 limit, qsizetype blockSize)
    : file_(path),
      buffer_(size_t(std::max<qsizetype>(blockSize, 16)))
{
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError::cannotOpen(path, fileErrorText(file_));
    fileSize_ = file_.size();
    limit_ = limit == ToTheEnd ? ToTheEnd : std::clamp<qint64>(limit, 0, fileSize_);
}

bool BlockLineReader::refill(qsizetype keep)
{
    if (ended_)
        return false;
    const qsizetype kept = length_ - keep;
    maskAt_ = -1;
    if (keep > 0) {
        const char last = buffer_[size_t(keep - 1)];
        lineEndBefore_ = last == '\r' || last == '\n';
        if (kept > 0)
            std::memmove(buffer_.data(), buffer_.data() + keep, size_t(kept));
        bufferStart_ += keep;
        pos_ -= keep;
    }
    length_ = kept;
    if (length_ == qsizetype(buffer_.size()))
        buffer_.resize(buffer_.size() * 2); // one line fills the buffer: it comes whole
    qint64 room = qint64(buffer_.size()) - length_;
    if (limit_ != ToTheEnd)
        room = std::min(room, limit_ - readTo_);
    const qint64 n = room > 0 ? file_.read(buffer_.data() + length_, room) : 0;
    if (n < 0)
        throw FileError::cannotRead(file_.fileName(), fileErrorText(file_));
    if (n == 0) {
        ended_ = true;
        return false;
    }
    length_ += qsizetype(n);
    readTo_ += n;
    return true;
}

qsizetype BlockLineReader::nextLineEnd(qsizetype from)
{
    const char* const base = buffer_.data();
    if (maskAt_ >= 0 && from >= maskAt_ && from < maskAt_ + 64) {
        if (const std::uint64_t ends = mask_ & (~std::uint64_t(0) << (from - maskAt_)))
            return maskAt_ + std::countr_zero(ends);
        from = maskAt_ + 64;
    }
    for (; length_ - from >= 64; from += 64) {
        if (const std::uint64_t ends = lineEndMask(base + from)) {
            maskAt_ = from;
            mask_ = ends;
            return from + std::countr_zero(ends);
        }
    }
    return findLineEnd(base + from, base + length_) - base;
}

bool BlockLineReader::readLine(QByteArrayView& line, qint64& start)
{
    line = {};
    if (pos_ == length_ && !refill(pos_))
        return false;
    qsizetype from = pos_; // where the search for the line end goes on
    for (;;) {
        const char* const base = buffer_.data();
        const qsizetype at = nextLineEnd(from);
        const char* const end = base + at;
        // A CR as the last byte may be the first half of a CR LF; a line without an end so far
        // goes on in the next block unless the file ends here.
        if (at + 1 < length_ || (at < length_ && *end == '\n') || ended_) {
            start = bufferStart_ + pos_;
            line = QByteArrayView(base + pos_, at - pos_);
            if (at == length_)
                pos_ = at;
            else
                pos_ = (*end == '\r' && at + 1 < length_ && end[1] == '\n') ? at + 2 : at + 1;
            return true;
        }
        // Keep the line and read on; the search goes on where it stopped.
        const qsizetype lineFrom = pos_;
        refill(lineFrom);
        from = at - lineFrom;
    }
}

bool BlockLineReader::readLineStartingWith(const LineStartBytes& starts, QByteArrayView& line, qint64& start)
{
    for (;;) {
        if (pos_ == length_ && !refill(pos_))
            return false;
        const char* const base = buffer_.data();
        const char* const found = findLineStartWith(base, base + pos_, base + length_, starts, lineEndBefore_);
        if (found != base + length_) {
            pos_ = found - base;
            return readLine(line, start);
        }
        // No such line starts in the buffer: the next block is looked at from its first byte.
        pos_ = length_;
    }
}

} // namespace qm
