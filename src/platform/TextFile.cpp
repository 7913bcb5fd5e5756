#include "TextFile.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

constexpr QByteArrayView LineEnd("\r\n", 2);

// Writes all of `bytes`, looping over short writes; throws on failure.
void writeAll(QFileDevice& file, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw FileError::cannotWrite(file.fileName(), file.errorString());
        done += n;
    }
}

} // namespace

// ---- WriteBuffer ----

void detail::WriteBuffer::write(QFileDevice& file, QByteArrayView bytes)
{
    if (!file.isOpen())
        throw FileError::cannotWrite(file.fileName(), QStringLiteral("ファイルが開かれていません"));
    if (buffer_.size() + bytes.size() <= TextBufferSize) {
        buffer_.append(bytes);
        return;
    }
    flush(file);
    if (bytes.size() < TextBufferSize) {
        buffer_.append(bytes);
        return;
    }
    writeAll(file, bytes);
    written_ += bytes.size();
}

void detail::WriteBuffer::writeLine(QFileDevice& file, QByteArrayView line)
{
    write(file, line);
    write(file, LineEnd);
}

void detail::WriteBuffer::flush(QFileDevice& file)
{
    if (buffer_.isEmpty())
        return;
    writeAll(file, buffer_);
    written_ += buffer_.size();
    buffer_.resize(0);
}

void detail::WriteBuffer::reset(qint64 start)
{
    buffer_.resize(0);
    buffer_.reserve(TextBufferSize);
    written_ = start;
}

// ---- TextReader ----

void TextReader::open(const QString& path)
{
    close();
    file_.setFileName(path);
    // Unbuffered: our 8,192-byte buffer is the only one, so offsets stay simple.
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError::cannotOpen(path, file_.errorString());
    buffer_.reserve(TextBufferSize);
}

bool TextReader::isOpen() const { return file_.isOpen(); }

void TextReader::close()
{
    if (file_.isOpen())
        file_.close();
    buffer_.clear();
    spill_.clear();
    supply_ = nullptr;
    bufferPos_ = 0;
    bufferStart_ = 0;
}

bool TextReader::fill()
{
    if (!file_.isOpen())
        return false;
    bufferStart_ += buffer_.size();
    bufferPos_ = 0;
    qint64 wanted = TextBufferSize;
    if (supply_) {
        wanted = std::min(wanted, supply_(bufferStart_));
        if (wanted <= 0) {
            buffer_.resize(0);
            return false;
        }
    }
    buffer_.resize(TextBufferSize);
    const qint64 n = file_.read(buffer_.data(), wanted);
    if (n < 0) {
        buffer_.resize(0);
        throw FileError::cannotRead(file_.fileName(), file_.errorString());
    }
    buffer_.resize(n);
    return n > 0;
}

bool TextReader::readLine(QByteArray& line)
{
    QByteArrayView view;
    const bool got = readLineView(view);
    if (!line.isDetached()) {
        line = view.toByteArray();
        return got;
    }
    line.resize(view.size()); // keeps the capacity: no allocation per line
    if (!view.isEmpty())
        std::memcpy(line.data(), view.data(), size_t(view.size()));
    return got;
}

bool TextReader::readLineView(QByteArrayView& line)
{
    line = {};
    if (bufferPos_ == buffer_.size() && !fill())
        return false;
    const char* start = buffer_.constData() + bufferPos_;
    qsizetype available = buffer_.size() - bufferPos_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(available)));
    if (lf) {
        // The common case: the whole line lies in the buffer and is handed out in place.
        qsizetype n = lf - start;
        bufferPos_ += n + 1;
        if (n > 0 && start[n - 1] == '\r')
            --n;
        line = QByteArrayView(start, n);
        return true;
    }
    // The line goes on in the next buffer: gather it (QByteArray grows geometrically).
    spill_.resize(0);
    for (;;) {
        spill_.append(start, available);
        bufferPos_ = buffer_.size();
        if (!fill())
            break; // a last line without a line end keeps a final CR as data
        start = buffer_.constData();
        available = buffer_.size();
        lf = static_cast<const char*>(std::memchr(start, '\n', size_t(available)));
        if (lf) {
            spill_.append(start, lf - start);
            bufferPos_ = (lf - start) + 1;
            // The CR may have arrived at the end of the previous buffer.
            if (spill_.endsWith('\r'))
                spill_.chop(1);
            break;
        }
    }
    line = spill_;
    return true;
}

bool TextReader::atEnd()
{
    return bufferPos_ == buffer_.size() && !fill();
}

qint64 TextReader::TextPosition() const { return bufferStart_ + bufferPos_; }

void TextReader::SeekText(qint64 offset)
{
    if (!file_.isOpen())
        throw FileError::cannotRead(QString(), QStringLiteral("ファイルが開かれていません"));
    if (offset < 0 || !file_.seek(offset))
        throw FileError::cannotRead(file_.fileName(),
                                    QStringLiteral("位置 %1 に移動できません").arg(offset));
    buffer_.resize(0);
    bufferPos_ = 0;
    bufferStart_ = offset;
}

qint64 TextReader::size() const { return file_.size(); }

// ---- TextWriter ----

TextWriter::~TextWriter()
{
    try {
        close();
    } catch (const FileError&) {
        // Destructors must not throw; callers that care call close() themselves.
    }
}

void TextWriter::open(const QString& path, Mode mode)
{
    close();
    file_.setFileName(path);
    const QIODevice::OpenMode how = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (mode == Mode::Append ? QIODevice::Append : QIODevice::Truncate);
    if (!file_.open(how))
        throw FileError::cannotOpen(path, file_.errorString());
    buffer_.reset(mode == Mode::Append ? file_.size() : 0);
}

void TextWriter::writeLine(QByteArrayView line) { buffer_.writeLine(file_, line); }

void TextWriter::write(QByteArrayView bytes) { buffer_.write(file_, bytes); }

qint64 TextWriter::TextPosition() const { return buffer_.position(); }

void TextWriter::close()
{
    if (!file_.isOpen())
        return;
    try {
        buffer_.flush(file_);
    } catch (...) {
        buffer_.reset(0);
        file_.close();
        throw;
    }
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        throw FileError::cannotWrite(file_.fileName(), file_.errorString());
}

// ---- AtomicTextFile ----

AtomicTextFile::AtomicTextFile(const QString& path) : path_(path), file_(path)
{
    // Never fall back to writing the target in place: that is what could lose the old file.
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly))
        throw FileError::cannotOpen(path, file_.errorString());
    buffer_.reset(0);
}

AtomicTextFile::~AtomicTextFile() = default; // an uncommitted QSaveFile discards its temporary file

void AtomicTextFile::writeLine(QByteArrayView line) { buffer_.writeLine(file_, line); }

void AtomicTextFile::write(QByteArrayView bytes) { buffer_.write(file_, bytes); }

qint64 AtomicTextFile::TextPosition() const { return buffer_.position(); }

void AtomicTextFile::commit()
{
    if (!file_.isOpen())
        throw FileError::cannotSave(path_, QStringLiteral("ファイルは既に閉じられています"));
    buffer_.flush(file_); // on failure the temporary file is discarded with this object
    if (!file_.commit())
        throw FileError::cannotSave(path_, file_.errorString());
}

} // namespace qm
