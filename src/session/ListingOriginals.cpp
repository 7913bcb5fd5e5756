#include "ListingOriginals.h"

#include "ListingRescue.h"

#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/SiblingTempFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace qm {

namespace {

bool isNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// Writes all of `bytes` to `fd`; errno on failure, 0 when written.
int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// A kept original records the capture it was kept from, so that another capture of the same
// GO word, library and log name (another copy of the log folder) is kept beside it, not taken
// for it. A file system without extended attributes records nothing.
constexpr char CaptureAttribute[] = "user.quillmap.capture";

QByteArray captureKeptIn(const QString& kept)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t n =
        ::getxattr(QFile::encodeName(kept).constData(), CaptureAttribute, value.data(), size_t(value.size()));
    return n > 0 ? value.left(n) : QByteArray();
}

// "FSAMPLE-3-LIB03.LOG", then "FSAMPLE-3-LIB03-2.LOG", "FSAMPLE-3-LIB03-3.LOG", ...
QString numberedName(const QString& name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString number = u'-' + QString::number(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

// Puts `bytes` at `target` as a new file of this user only, never over an existing one: a
// temporary file beside it, synced, then linked under the name (which fails when it is taken).
// False when the name was taken meanwhile; throws FileError on any other failure.
bool createOnce(const QString& target, QByteArrayView bytes, const struct timespec& modified, const QByteArray& capture)
{
    const siblingtemp::Created temp = siblingtemp::create(target, 0600);
    if (temp.fd < 0)
        throw FileError::cannotSave(target, systemErrorText(temp.error));
    const QByteArray tempName = QFile::encodeName(temp.path);
    (void)::fsetxattr(temp.fd, CaptureAttribute, capture.constData(), size_t(capture.size()), 0);
    int error = writeAll(temp.fd, bytes);
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (error == 0 && ::futimens(temp.fd, times) != 0)
        error = errno;
    if (error == 0 && ::fdatasync(temp.fd) != 0)
        error = errno;
    bool kept = false;
    if (error == 0) {
        if (::link(tempName.constData(), QFile::encodeName(target).constData()) == 0)
            kept = true;
        else if (errno != EEXIST)
            error = errno;
    }
    ::unlink(tempName.constData());
    ::close(temp.fd);
    if (error != 0)
        throw FileError::cannotSave(target, systemErrorText(error));
    if (kept) {
        const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
        if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return kept;
}

} // namespace

QString originalsFolder() { return recoveryFolder() + QStringLiteral("/originals"); }

QString originalFileName(QByteArrayView forum, qint32 library, const QString& logFile)
{
    QString go;
    for (const QChar c : cp932::toUnicode(forum))
        go.append(isNameCharacter(c) ? c : QChar(u'_'));
    if (go.isEmpty())
        go = QStringLiteral("_");
    return go + u'-' + QString::number(library) + u'-' + QFileInfo(logFile).fileName();
}

std::optional<QString> keepOriginalListing(const QString& logFile, QByteArrayView written, QByteArrayView forum,
                                           qint32 library)
{
    const QString folder = originalsFolder();
    if (!QFileInfo::exists(logFile))
        return std::nullopt;
    const QByteArray capturePath = QFile::encodeName(QFileInfo(logFile).canonicalFilePath());
    const QString name = originalFileName(forum, library, logFile);
    QString target;
    for (int n = 1;; ++n) {
        if (n > 999)
            return std::nullopt;
        target = folder + u'/' + numberedName(name, n);
        struct stat kept {};
        if (::lstat(QFile::encodeName(target).constData(), &kept) != 0)
            break;
        // Kept once already, from this capture (or from one that recorded none, as before).
        const QByteArray keptFrom = captureKeptIn(target);
        if (keptFrom.isEmpty() || keptFrom == capturePath)
            return std::nullopt;
    }
    QFile capture(logFile);
    if (!capture.open(QIODevice::ReadOnly))
        throw FileError::cannotRead(logFile, fileErrorText(capture));
    const QByteArray bytes = capture.readAll();
    if (capture.error() != QFileDevice::NoError)
        throw FileError::cannotRead(logFile, fileErrorText(capture));
    if (bytes == written)
        return std::nullopt;
    struct stat info {};
    struct timespec modified {
        0, UTIME_NOW
    };
    if (::fstat(capture.handle(), &info) == 0)
        modified = info.st_mtim;
    makePrivateFolder(folder);
    if (!createOnce(target, bytes, modified, capturePath))
        return std::nullopt;
    return target;
}

} // namespace qm
