#include "SiblingTempFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::siblingtemp {

namespace {

constexpr QByteArrayView Marker(".qmtmp-");
constexpr qsizetype TailLength = 6;
constexpr QByteArrayView TailLetters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
// Names tried before giving up; a clash is already unlikely at the first.
constexpr int Attempts = 100;

bool isTailLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

QByteArray prefixOf(QByteArrayView targetName)
{
    QByteArray prefix;
    prefix.reserve(1 + targetName.size() + Marker.size() + TailLength);
    prefix.append('.').append(targetName).append(Marker);
    return prefix;
}

int openFolder(const QByteArray& folder) { return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Removes `name` in `folder` when it is a regular file of this user that no writer holds and
// still the file that was checked when it goes.
bool removeIfAbandoned(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
        removed = ::unlinkat(folder, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

Created create(const QString& target, mode_t mode)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = prefixOf(QFile::encodeName(info.fileName()));
    Created out;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        QByteArray name = prefix;
        for (qsizetype i = 0; i < TailLength; ++i)
            name.append(TailLetters[QRandomGenerator::system()->bounded(int(TailLetters.size()))]);
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            out.error = errno;
            if (out.error == EEXIST)
                continue;
            return out;
        }
        // A file system without locks still gets its temporary file; only the sweep loses its
        // guard against taking one from a live writer.
        ::flock(fd, LOCK_EX | LOCK_NB);
        out.fd = fd;
        out.path = QFile::decodeName(path);
        out.error = 0;
        return out;
    }
    return out;
}

bool isTempNameOf(QByteArrayView entry, QByteArrayView targetName)
{
    const qsizetype prefixLength = 1 + targetName.size() + Marker.size();
    if (entry.size() != prefixLength + TailLength || !entry.startsWith('.')
        || entry.sliced(1, targetName.size()) != targetName
        || entry.sliced(1 + targetName.size(), Marker.size()) != Marker)
        return false;
    for (const char c : entry.sliced(prefixLength))
        if (!isTailLetter(c))
            return false;
    return true;
}

int removeStale(const QString& target)
{
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(info.fileName());
    const int folder = openFolder(QFile::encodeName(info.absolutePath()));
    if (folder < 0)
        return 0;
    // The names first, then the removals: the folder does not change under readdir.
    QList<QByteArray> candidates;
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArrayView name(entry->d_name);
            if (isTempNameOf(name, targetName))
                candidates.append(name.toByteArray());
        }
        ::closedir(dir);
    } else if (listing >= 0) {
        ::close(listing);
    }
    int removed = 0;
    for (const QByteArray& name : candidates)
        removed += removeIfAbandoned(folder, name.constData()) ? 1 : 0;
    ::close(folder);
    return removed;
}

} // namespace qm::siblingtemp
