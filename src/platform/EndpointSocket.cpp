/*
 * Finds, judges and claims the socket files by which endpoints are reached. claim() takes the lock
 * file beside the path, lets probe() decide by a trial connection whether the file is still in
 * use, removes it only when stale, and then runs the caller's listen function, which can use
 * listenAt(). A listener can note its file with fileIdOf() and later hand that identity to
 * removeIfSame().
 */
#include "EndpointSocket.h"

#include "WindowBus.h"

#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm::endpointsocket {

namespace {
// How long a claim waits for another process that is claiming the same name.
constexpr int ClaimLockMs = 3000;

bool addressOf(const QString& path, sockaddr_un& addr)
{
    const QByteArray native = QFile::encodeName(path);
    addr = {};
    addr.sun_family = AF_UNIX;
    // The length must stay below the size of sun_path so that a terminating zero remains;
    // listenAt() relies on it when it passes sun_path to unlink().
    if (native.isEmpty() || native.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    return true;
}
} // namespace

std::optional<PeerCred> peerCred(qintptr fd)
{
    if (fd < 0)
        return std::nullopt;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return PeerCred{cred.pid, cred.uid};
}

bool peerIsThisUser(qintptr fd)
{
    const auto cred = peerCred(fd);
    return cred && cred->uid == ::geteuid();
}

QString pathOf(const QString& name)
{
    if (!WindowBus::isValidClassName(name))
        return {};
    const QString folder = WindowBus::endpointFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name;
}

bool isOurSocketFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

State probe(const QString& path)
{
    struct stat st {};
    // lstat() judges a symbolic link itself rather than its target, so a link is Foreign. Errors
    // other than a missing file are Foreign too, which keeps claim() from removing what could not
    // be examined.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? State::Absent : State::Foreign;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return State::Foreign;
    sockaddr_un addr;
    if (!addressOf(path, addr))
        return State::Foreign;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return State::Foreign;
    State state;
    // Owning the file does not prove who listens on it, so the connected process's user is checked
    // as well.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        state = peerIsThisUser(fd) ? State::Live : State::Foreign;
    else if (errno == EAGAIN || errno == EINPROGRESS) // a full backlog: alive but not accepting
        state = State::Live;
    else if (errno == ECONNREFUSED)
        state = State::Stale;
    else if (errno == ENOENT)
        state = State::Absent;
    else
        state = State::Foreign;
    ::close(fd);
    return state;
}

bool claim(const QString& path, const std::function<bool(const QString&)>& listen)
{
    if (path.isEmpty())
        return false;
    // Held until this function returns, and so across the probe, the removal and listen(). Between
    // bind() and listen() a new socket refuses connections and would look stale to another
    // claimant.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(ClaimLockMs))
        return false;
    switch (probe(path)) {
    case State::Live:
    case State::Foreign: return false;
    case State::Stale: ::unlink(QFile::encodeName(path).constData()); break;
    case State::Absent: break;
    }
    return listen(path);
}

int listenAt(const QString& path, int backlog)
{
    sockaddr_un addr;
    if (!addressOf(path, addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // bind() creates the file and fails if one exists, so a failure here leaves the path alone;
    // once it has succeeded, a failing listen() must also remove the new file.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    if (::listen(fd, backlog) != 0) {
        ::unlink(addr.sun_path);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<FileId> fileIdOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

void removeIfSame(const QString& path, const FileId& id)
{
    // A missing file gives an empty optional, which never equals `id`, so nothing is removed then.
    if (fileIdOf(path) == id)
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace qm::endpointsocket
