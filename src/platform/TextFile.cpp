#include "TextFile.h"

#include "SiblingTempFile.h"
#include "SystemErrorText.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

namespace {

constexpr QByteArrayView LineEnd("\r\n", 2);
// Links followed to find the file a write replaces; a longer chain is written as given.
constexpr int MaxLinkDepth = 40;

// Writes all of `bytes`, looping over short writes; throws on failure.
void writeAll(QFileDevice& file, QByteArrayView bytes, const QString& pathShown)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            throw FileError::cannotWrite(pathShown.isEmpty() ? file.fileName() : pathShown, fileErrorText(file));
        done += n;
    }
}

} // namespace

// ---- WriteBuffer ----

void detail::WriteBuffer::write(QFileDevice& file, QByteArrayView bytes)
{
    if (!file.isOpen())
        throw FileError::cannotWrite(pathShown_.isEmpty() ? file.fileName() : pathShown_,
                                     QStringLiteral("ファイルが開かれていません"));
    if (buffer_.size() + bytes.size() <= TextBufferSize) {
        buffer_.append(bytes);
        return;
    }
    flush(file);
    if (bytes.size() < TextBufferSize) {
        buffer_.append(bytes);
        return;
    }
    writeAll(file, bytes, pathShown_);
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
    writeAll(file, buffer_, pathShown_);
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
        throw FileError::cannotOpen(path, fileErrorText(file_));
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
    tooLong_ = false;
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
        throw FileError::cannotRead(file_.fileName(), fileErrorText(file_));
    }
    buffer_.resize(n);
    return n > 0;
}

qsizetype TextReader::findLineEnd(qsizetype from) const
{
    // One pass for either byte: two searches (for LF, then for CR before it) read every line
    // twice, and a file without LF would be searched to the buffer's end for every line.
    const char* const base = buffer_.constData();
    const char* p = base + from;
    const char* const end = base + buffer_.size();
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits != 0)
            return (p - base) + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\r' || *p == '\n')
            break;
    }
    return p - base;
}

bool TextReader::lineEndIsWhole(qsizetype at) const
{
    // A CR as the last byte may be the first half of a CR LF.
    return at + 1 < buffer_.size() || (at < buffer_.size() && buffer_[at] == '\n');
}

qsizetype TextReader::afterLineEnd(qsizetype at) const
{
    return buffer_[at] == '\r' && buffer_[at + 1] == '\n' ? at + 2 : at + 1;
}

void TextReader::gather(const char* bytes, qsizetype size)
{
    if (tooLong_)
        return;
    if (lineLimit_ > 0 && spill_.size() + size > lineLimit_) {
        tooLong_ = true; // the rest of the line is only looked through for its end
        spill_.resize(0);
        return;
    }
    spill_.append(bytes, size);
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
    tooLong_ = false;
    if (bufferPos_ == buffer_.size() && !fill())
        return false;
    qsizetype start = bufferPos_;
    qsizetype end = findLineEnd(start);
    if (lineEndIsWhole(end)) {
        // The common case: the whole line lies in the buffer and is handed out in place.
        bufferPos_ = afterLineEnd(end);
        if (lineLimit_ > 0 && end - start > lineLimit_)
            tooLong_ = true;
        else
            line = QByteArrayView(buffer_.constData() + start, end - start);
        return true;
    }
    // The line, or its CR LF, goes on in the next fill: gather it (QByteArray grows
    // geometrically).
    spill_.resize(0);
    for (;;) {
        gather(buffer_.constData() + start, end - start);
        const bool endedByCr = end < buffer_.size(); // the buffer's last byte
        bufferPos_ = buffer_.size();
        if (!fill())
            break; // the end of the file ends the line
        if (endedByCr) {
            if (buffer_.constData()[0] == '\n')
                bufferPos_ = 1;
            break;
        }
        start = 0;
        end = findLineEnd(0);
        if (lineEndIsWhole(end)) {
            gather(buffer_.constData(), end);
            bufferPos_ = afterLineEnd(end);
            break;
        }
    }
    if (!tooLong_)
        line = spill_;
    return true;
}

bool TextReader::atEnd() { return bufferPos_ == buffer_.size() && !fill(); }

qint64 TextReader::TextPosition() const { return bufferStart_ + bufferPos_; }

void TextReader::SeekText(qint64 offset)
{
    if (!file_.isOpen())
        throw FileError::cannotRead(QString(), QStringLiteral("ファイルが開かれていません"));
    if (offset < 0 || !file_.seek(offset))
        throw FileError::cannotRead(file_.fileName(), QStringLiteral("位置 %1 に移動できません").arg(offset));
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
    const QIODevice::OpenMode how =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (mode == Mode::Append ? QIODevice::Append : QIODevice::Truncate);
    if (!file_.open(how))
        throw FileError::cannotOpen(path, fileErrorText(file_));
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
        throw FileError::cannotWrite(file_.fileName(), fileErrorText(file_));
}

// ---- AtomicTextFile ----

namespace {

// Where a write to `path` lands: links followed to the file they name, which need not exist yet.
QString followLinks(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < MaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

} // namespace

AtomicTextFile::AtomicTextFile(const QString& path) : path_(path), target_(followLinks(path))
{
    const QByteArray target = QFile::encodeName(target_);
    struct stat old {};
    const bool replaces = ::stat(target.constData(), &old) == 0;
    const int statError = replaces ? 0 : errno;
    mode_t mode = 0666; // a new file: the umask decides
    if (replaces) {
        // Never write a file in place nor replace what may not be written: that is what could
        // lose the old file or its protection.
        if (S_ISDIR(old.st_mode))
            throw FileError::cannotOpen(path, systemErrorText(EISDIR));
        if (::access(target.constData(), W_OK) != 0)
            throw FileError::cannotOpen(path, systemErrorText(errno));
        mode = old.st_mode & 0777;
    } else if (statError != ENOENT) {
        throw FileError::cannotOpen(path, systemErrorText(statError));
    }
    const siblingtemp::Created temp = siblingtemp::create(target_, mode);
    if (temp.fd < 0)
        throw FileError::cannotOpen(path, systemErrorText(temp.error));
    fd_ = temp.fd;
    temp_ = temp.path;
    // The old file's owner and group stay where this user may give them (a group of the
    // user's, or any owner for root); the umask must not narrow its permissions.
    if (replaces && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        && ::fchown(fd_, old.st_uid, old.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither is the user's to give: the new file is the user's own, as a copy would be.
    }
    if (replaces && ::fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        throw FileError::cannotOpen(path, systemErrorText(error));
    }
    if (!file_.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        const QString reason = fileErrorText(file_);
        discard();
        throw FileError::cannotOpen(path, reason);
    }
    buffer_.reset(0);
    buffer_.setPathShown(path_);
}

AtomicTextFile::~AtomicTextFile() { discard(); }

void AtomicTextFile::discard()
{
    if (file_.isOpen())
        file_.close();
    if (fd_ < 0)
        return;
    // Removed before it is unlocked, so no sweep can meet it half-written.
    ::unlink(QFile::encodeName(temp_).constData());
    ::close(std::exchange(fd_, -1));
}

void AtomicTextFile::writeLine(QByteArrayView line) { buffer_.writeLine(file_, line); }

void AtomicTextFile::write(QByteArrayView bytes) { buffer_.write(file_, bytes); }

qint64 AtomicTextFile::TextPosition() const { return buffer_.position(); }

void AtomicTextFile::commit()
{
    if (fd_ < 0)
        throw FileError::cannotSave(path_, QStringLiteral("ファイルは既に閉じられています"));
    buffer_.flush(file_); // on failure the temporary file is discarded with this object
    file_.close();
    if (::fdatasync(fd_) != 0)
        throw FileError::cannotSave(path_, systemErrorText(errno));
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        throw FileError::cannotSave(path_, systemErrorText(errno));
    ::close(std::exchange(fd_, -1));
    // The rename itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    siblingtemp::removeStale(target_);
}

} // namespace qm
