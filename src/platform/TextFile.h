#pragma once
// Text files read and written through 8,192-byte buffers with exact byte offsets.
// Lines are CP932 bytes without their line end; written lines end with CR LF.
#include "Errors.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

namespace qm {

inline constexpr qsizetype TextBufferSize = 8192;

// Reads lines: CR LF or a lone LF ends a line (the CR is dropped); a last line without a
// line end is a line. Open and read failures throw FileError.
class TextReader final {
public:
    TextReader() = default;
    explicit TextReader(const QString& path) { open(path); }
    void open(const QString& path);
    bool isOpen() const;
    void close();
    // Next line into `line`; false at end of file.
    bool readLine(QByteArray& line);
    // Offset of the next byte readLine will consume.
    qint64 TextPosition() const;
    // Moves so that the next readLine starts at byte `offset`.
    void SeekText(qint64 offset);
    qint64 size() const;
private:
    void fill();
    QFile file_;
    QByteArray buffer_;
    qsizetype bufferPos_ = 0;
    qint64 bufferStart_ = 0; // file offset of buffer_[0]
    bool eof_ = false;
};

// Writes lines ended by CR LF through an 8,192-byte buffer. Failures throw FileError.
class TextWriter final {
public:
    enum class Mode { Truncate, Append };
    TextWriter() = default;
    TextWriter(const QString& path, Mode mode) { open(path, mode); }
    ~TextWriter();
    void open(const QString& path, Mode mode);
    void writeLine(QByteArrayView line);
    void write(QByteArrayView bytes);
    // Offset of the next byte to be written.
    qint64 TextPosition() const;
    void close();
private:
    void flushBuffer();
    QFile file_;
    QByteArray buffer_;
    qint64 written_ = 0;
};

// Replaces a file as a whole: lines go to a temporary file in the same folder, which is
// renamed over the target only by commit(). Without commit() the old file stays as it was.
class AtomicTextFile final {
public:
    explicit AtomicTextFile(const QString& path);
    void writeLine(QByteArrayView line);
    void write(QByteArrayView bytes);
    // Throws FileError when the new file could not be completed; the old one is then intact.
    void commit();
private:
    void flushBuffer();
    QSaveFile file_;
    QByteArray buffer_;
};

} // namespace qm
