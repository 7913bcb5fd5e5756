/*
 * Carries a byte stream over a non-blocking Unix socket, driven by two notifiers on the owner's
 * event loop. A descriptor arrives through tryConnect() or setSocketDescriptor(), and adopt() puts
 * both on the same footing. Incoming bytes gather in readBuffer_ until read() takes them, and
 * outgoing bytes wait in writeBuffer_, with written_ marking how far they have gone. A broken
 * connection ends in fail(), which signals, while abort() tears down silently; both close through
 * closeDescriptor().
 */
#include "BusSocket.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm {

namespace {
// Bytes taken off the socket per call.
constexpr qint64 ReadChunk = 64 * 1024;
// A listener whose backlog is full is asked again after this long.
constexpr int ConnectRetryMs = 5;
} // namespace

BusSocket::BusSocket(QObject* parent) : QObject(parent) {}

BusSocket::~BusSocket() { abort(); }

void BusSocket::connectToServer(const QString& path)
{
    abort();
    path_ = path;
    state_ = ConnectingState;
    tryConnect();
}

void BusSocket::tryConnect()
{
    const QByteArray native = QFile::encodeName(path_);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The strict comparison keeps one byte of sun_path for the terminating zero, which the zeroed
    // addr supplies. An empty or too long path takes the same error exit as a failed socket().
    const int fd = native.isEmpty() || native.size() >= qsizetype(sizeof addr.sun_path)
        ? -1
        : ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        int r;
        do {
            r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        } while (r != 0 && errno == EINTR);
        if (r == 0) {
            adopt(fd);
            emit connected();
            return;
        }
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EINPROGRESS) {
            if (!retry_) {
                retry_ = new QTimer(this);
                retry_->setSingleShot(true);
                // The timer is made once and reused. The state check keeps a late timeout from
                // opening a second connection after the attempt has ended.
                connect(retry_, &QTimer::timeout, this, [this] {
                    if (state_ == ConnectingState)
                        tryConnect();
                });
            }
            retry_->start(ConnectRetryMs);
            return;
        }
    }
    state_ = UnconnectedState;
    emit errorOccurred();
}

bool BusSocket::setSocketDescriptor(int fd)
{
    // A refused descriptor leaves the present connection untouched, since abort() comes only after
    // this check.
    if (fd < 0)
        return false;
    abort();
    adopt(fd);
    return true;
}

void BusSocket::adopt(int fd)
{
    fd_ = fd;
    state_ = ConnectedState;
    readNotifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readMore(); });
    writeNotifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, this);
    // A socket with room to send is writable nearly all the time, so this notifier is on only
    // while bytes wait; otherwise it would wake the event loop without end.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { sendWaiting(true); });
    // Bytes that came before the notifier existed are announced by it as well: the socket
    // is level-triggered.
}

void BusSocket::setReadBufferSize(qint64 size)
{
    readLimit_ = std::max<qint64>(size, 0);
    // Raising or lifting the limit may make room again, and no other event would resume reading
    // that readMore() had paused.
    if (readNotifier_ && (readLimit_ == 0 || readBuffer_.size() < readLimit_))
        readNotifier_->setEnabled(true);
}

QByteArray BusSocket::read(qint64 maxSize)
{
    const qsizetype n = qsizetype(std::clamp<qint64>(maxSize, 0, readBuffer_.size()));
    QByteArray out = readBuffer_.left(n);
    readBuffer_.remove(0, n);
    // Taking bytes is what restarts a paused reader. Whatever waited in the system's buffer
    // meanwhile makes the notifier fire again.
    if (readNotifier_ && (readLimit_ == 0 || readBuffer_.size() < readLimit_))
        readNotifier_->setEnabled(true);
    return out;
}

QByteArray BusSocket::readAll() { return read(readBuffer_.size()); }

void BusSocket::readMore()
{
    // A readyRead handler may delete this object, so the members are touched after the signal only
    // while this pointer still holds.
    const QPointer<BusSocket> alive(this);
    bool got = false;
    bool ended = false;
    char chunk[ReadChunk];
    while (fd_ >= 0) {
        // With a limit of 100000 and an empty buffer, the first pass asks for 65536 bytes and the
        // second for 34464; the third finds no room and pauses.
        const qint64 room = readLimit_ > 0 ? readLimit_ - readBuffer_.size() : ReadChunk;
        if (room <= 0) {
            // The notifier is level-triggered: left on with unread bytes in the socket, it would
            // fire continuously.
            readNotifier_->setEnabled(false); // until the bytes read are taken
            break;
        }
        const size_t want = size_t(std::min(room, ReadChunk));
        const ssize_t n = ::recv(fd_, chunk, want, MSG_DONTWAIT);
        if (n > 0) {
            readBuffer_.append(chunk, qsizetype(n));
            got = true;
            // A short read means the socket was drained, so another recv() is spared. Later bytes
            // or the peer's close trigger the notifier again.
            if (size_t(n) < want)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        ended = true; // the peer closed, or the connection broke
        break;
    }
    // Data is announced before the end of the connection, so the last bytes sent by a closing peer
    // reach the owner ahead of disconnected.
    if (got)
        emit readyRead();
    if (ended && alive && fd_ >= 0)
        fail();
}

bool BusSocket::write(const QByteArray& bytes)
{
    if (state_ != ConnectedState)
        return false;
    if (written_ > 0 && written_ == writeBuffer_.size()) {
        writeBuffer_.clear();
        written_ = 0;
    }
    writeBuffer_.append(bytes);
    sendWaiting(false);
    return true;
}

void BusSocket::flush() { sendWaiting(false); }

void BusSocket::sendWaiting(bool fromNotifier)
{
    if (fd_ < 0)
        return;
    qint64 sent = 0;
    while (written_ < writeBuffer_.size()) {
        const ssize_t n = ::send(fd_, writeBuffer_.constData() + written_, size_t(writeBuffer_.size() - written_),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written_ += qsizetype(n);
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A broken connection: reported from the event loop, never from inside write().
        writeNotifier_->setEnabled(false);
        // With this object as context, Qt drops the queued call if the object is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (fd_ >= 0)
                    fail();
            },
            Qt::QueuedConnection);
        return;
    }
    if (written_ == writeBuffer_.size()) {
        writeBuffer_.clear();
        written_ = 0;
        writeNotifier_->setEnabled(false);
    } else {
        // Once a large share has gone, the rest moves to the front.
        if (written_ > 64 * 1024) {
            // Moving bytes after every partial send would be costly, so the sent part is dropped
            // only past 64 KiB: with 70000 of 100000 bytes sent, the remaining 30000 move and
            // written_ restarts at 0.
            writeBuffer_.remove(0, written_);
            written_ = 0;
        }
        writeNotifier_->setEnabled(true);
    }
    // Only progress made from the notifier is signalled; bytes that go out directly within write()
    // or flush() raise no bytesWritten.
    if (sent > 0 && fromNotifier)
        emit bytesWritten(sent);
}

void BusSocket::fail()
{
    const bool wasConnected = state_ == ConnectedState;
    // readBuffer_ is kept here, unlike in abort(), so bytes already received can still be read
    // once disconnected arrives. The signal comes last, when the state is already settled for its
    // handler.
    closeDescriptor();
    state_ = UnconnectedState;
    if (wasConnected)
        emit disconnected();
    else
        emit errorOccurred();
}

void BusSocket::closeDescriptor()
{
    // The notifiers stop watching before the descriptor is closed, and go from the event
    // loop: one of them may be the very sender whose signal is being handled.
    for (QSocketNotifier* n : {readNotifier_, writeNotifier_}) {
        if (n) {
            n->setEnabled(false);
            n->disconnect(this);
            n->deleteLater();
        }
    }
    readNotifier_ = writeNotifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writeBuffer_.clear();
    written_ = 0;
}

void BusSocket::abort()
{
    if (retry_)
        retry_->stop();
    closeDescriptor();
    readBuffer_.clear();
    state_ = UnconnectedState;
}

} // namespace qm
