#pragma once
// Reads the lines of a file in large blocks, for one pass from the start: the same lines and
// offsets as TextReader (CR LF, a lone LF and a lone CR each end a line; a last line without a
// line end is a line; every line comes whole), found many bytes at a time. It can also pass
// over lines to the next one that starts with one of a few bytes without looking at the lines
// between. Open and read failures throw FileError.
#include "Errors.h"
#include "LineEnds.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace qm {

class BlockLineReader final {
public:
    // Bytes read at once; a longer line grows the buffer to hold it.
    static constexpr qsizetype DefaultBlockSize = 256 * 1024;

    // The limit that reads on to the end of the file as TextReader does: bytes appended while
    // reading are read, and a file that tells no size (or a wrong one) is read whole.
    static constexpr qint64 ToTheEnd = -1;

    // Reads `path` from its start up to `limit` bytes, and no further than its size when it
    // was opened: what is appended meanwhile is not read. ToTheEnd: see there.
    BlockLineReader(const QString& path, qint64 limit, qsizetype blockSize = DefaultBlockSize);
    BlockLineReader(const BlockLineReader&) = delete;
    BlockLineReader& operator=(const BlockLineReader&) = delete;

    // The size of the file when it was opened.
    qint64 fileSize() const { return fileSize_; }
    // Next line into `line` (valid until the next call), `start` its offset; false at the end.
    bool readLine(QByteArrayView& line, qint64& start);
    // Passes over lines until one that starts with one of `starts`, and reads that one as
    // readLine does; false at the end. The lines passed over are not looked at.
    bool readLineStartingWith(const LineStartBytes& starts, QByteArrayView& line, qint64& start);
    // Offset of the next byte a read will consume.
    qint64 position() const { return bufferStart_ + pos_; }

private:
    // Keeps the bytes from `keep` on at the buffer's front and reads more after them (the
    // buffer grows when they fill it). False when nothing more came.
    bool refill(qsizetype keep);
    // The first CR or LF in buffer_ from `from` on, or length_.
    qsizetype nextLineEnd(qsizetype from);

    QFile file_;
    qint64 limit_ = 0; // or ToTheEnd
    qint64 fileSize_ = 0;
    std::vector<char> buffer_;
    qsizetype length_ = 0;      // bytes in buffer_
    qsizetype pos_ = 0;         // next byte to consume: always the start of a line
    qint64 bufferStart_ = 0;    // file offset of buffer_[0]
    qint64 readTo_ = 0;         // file offset after the last byte read
    bool ended_ = false;        // nothing more to read
    bool lineEndBefore_ = true; // the byte before buffer_[0] ended a line (or there is none)
    // The line ends of 64 bytes of buffer_ from maskAt_ (-1: none), found at once for the
    // lines that end there: a listing line is about as long.
    qsizetype maskAt_ = -1;
    std::uint64_t mask_ = 0;
};

} // namespace qm
