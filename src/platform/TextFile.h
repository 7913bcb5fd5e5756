#pragma once
// Text files read and written through 8,192-byte buffers with exact byte offsets.
// Lines are CP932 bytes without their line end; written lines end with CR LF.
#include "Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace qm {

inline constexpr qsizetype TextBufferSize = 8192;

namespace detail {
// The write side shared by TextWriter and AtomicTextFile: bytes gather up to a full buffer,
// larger blocks pass straight through; position() counts every byte handed over.
class WriteBuffer final {
public:
    void write(QFileDevice& file, QByteArrayView bytes);
    void writeLine(QFileDevice& file, QByteArrayView line);
    void flush(QFileDevice& file);
    qint64 position() const { return written_ + buffer_.size(); }
    void reset(qint64 start);
    // Errors name this path instead of the device's own (a temporary file stands in for it).
    void setPathShown(const QString& path) { pathShown_ = path; }
private:
    QByteArray buffer_;
    qint64 written_ = 0; // file offset of buffer_[0]
    QString pathShown_;
};
} // namespace detail

// Reads lines: CR LF, a lone LF and a lone CR each end a line (a CR LF counts once, also
// when the CR is the last byte of one buffer fill and the LF comes with the next); a last
// line without a line end is a line. Positions are exact byte offsets of the file.
// Open and read failures throw FileError.
class TextReader final {
public:
    TextReader() = default;
    explicit TextReader(const QString& path) { open(path); }
    void open(const QString& path);
    bool isOpen() const;
    void close();
    // Next line into `line`; false at end of file (then `line` is empty). Reuses the
    // capacity of `line` when nothing else shares it.
    bool readLine(QByteArray& line);
    // Next line without a copy: `line` points into the reader and stays valid until the next
    // call of readLine, readLineView, atEnd, SeekText, open or close. False at end of file
    // (then `line` is empty).
    bool readLineView(QByteArrayView& line);
    // True when no byte is left to read (Eof).
    bool atEnd();
    // Offset of the next byte readLine will consume.
    qint64 TextPosition() const;
    // Moves so that the next readLine starts at byte `offset` (0 … size()); the buffer is emptied.
    void SeekText(qint64 offset);
    qint64 size() const;
    QString path() const { return file_.fileName(); }
    // For a file that another thread is still writing: before each read, `supply(offset)`
    // gives how many bytes from `offset` on may be read, waiting until there are some; 0 (or
    // less) ends the file at `offset`. Reads never go past what it allows. Set after open().
    void setSupply(std::function<qint64(qint64 offset)> supply) { supply_ = std::move(supply); }
    // Lines longer than `bytes` (without their line end) are passed over in buffer-sized
    // pieces and never gathered: the read gives an empty line and lastLineTooLong() is true.
    // Memory then stays within the buffer and the limit whatever the input. 0 (the default):
    // every line comes whole. Kept across open() and close().
    void setLineLimit(qsizetype bytes) { lineLimit_ = bytes; }
    // True when the line the last read gave was longer than the line limit.
    bool lastLineTooLong() const { return tooLong_; }
private:
    bool fill();                                    // false at end of file
    qsizetype findLineEnd(qsizetype from) const;    // first CR or LF in buffer_ from `from`, or its size
    bool lineEndIsWhole(qsizetype at) const;        // the line end at `at` is known without another fill
    qsizetype afterLineEnd(qsizetype at) const;     // offset after the line end at `at`
    void gather(const char* bytes, qsizetype size); // appends to spill_ unless over the limit
    QFile file_;
    std::function<qint64(qint64)> supply_;
    QByteArray buffer_;
    QByteArray spill_; // a line that crosses the end of buffer_, gathered whole
    qsizetype bufferPos_ = 0;
    qint64 bufferStart_ = 0; // file offset of buffer_[0]
    qsizetype lineLimit_ = 0;
    bool tooLong_ = false;
};

// Writes lines ended by CR LF through an 8,192-byte buffer. Failures throw FileError.
// The destructor closes without throwing; call close() to learn of a failed final write.
class TextWriter final {
public:
    enum class Mode { Truncate, Append };
    TextWriter() = default;
    TextWriter(const QString& path, Mode mode) { open(path, mode); }
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    void open(const QString& path, Mode mode);
    bool isOpen() const { return file_.isOpen(); }
    void writeLine(QByteArrayView line);
    void write(QByteArrayView bytes);
    // Offset of the next byte to be written.
    qint64 TextPosition() const;
    // Writes what is buffered and closes; throws FileError when that fails.
    void close();
    QString path() const { return file_.fileName(); }
private:
    QFile file_;
    detail::WriteBuffer buffer_;
};

// Replaces a file as a whole: lines go to a temporary file beside the target (see
// SiblingTempFile.h), which is synced to disk and renamed over the target only by commit().
// Without commit() the old file stays as it was and the temporary file goes. A target that
// is a link is replaced where the link points; the new file keeps the old one's owner, group
// and permissions as far as the user may give them; a target that exists but may not be
// written is refused. A successful commit also removes temporary files of the same target
// that a killed write-back left. Opening (in the constructor) and writing throw FileError.
class AtomicTextFile final {
public:
    explicit AtomicTextFile(const QString& path);
    ~AtomicTextFile();
    AtomicTextFile(const AtomicTextFile&) = delete;
    AtomicTextFile& operator=(const AtomicTextFile&) = delete;
    void writeLine(QByteArrayView line);
    void write(QByteArrayView bytes);
    // Offset in the new file of the next byte to be written.
    qint64 TextPosition() const;
    // Throws FileError when the new file could not be completed; the old one is then intact.
    void commit();
private:
    void discard();
    QString path_;   // as given, for messages
    QString target_; // the file replaced: path_ with its links followed
    QString temp_;
    int fd_ = -1; // the temporary file, locked while open
    QFile file_;  // writes through fd_
    detail::WriteBuffer buffer_;
};

} // namespace qm
