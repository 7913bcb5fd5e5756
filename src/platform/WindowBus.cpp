#include "WindowBus.h"

#include "BusFrame.h"
#include "BusSocket.h"
#include "EndpointSocket.h"
#include "PrivateRuntimeDir.h"

#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

using busframe::AnswerKind;
using busframe::RequestKind;

// A connection that completes no frame for this long is dropped, so a stuck or hostile client
// cannot hold sockets open forever.
constexpr int IdleConnectionMs = 10000;
// Answers a peer has not taken yet. Beyond this nothing more is read from it, and a peer that
// leaves them untaken for StalledPeerMs is dropped, so its memory here stays bounded.
constexpr qint64 MaxUnsentAnswerBytes = 64 * 1024;
constexpr int StalledPeerMs = 5000;
// What Qt may read ahead of the frames being served on one connection.
constexpr qint64 ReadAheadBytes = 16 * 1024;
constexpr int Backlog = 64;
// Descriptors the endpoint leaves to the rest of the program whatever peers do: the files of a
// write-back, the settings and the script, the display connection and what the display hands
// over as descriptors (shared-memory images), the fonts a box's text needs.
constexpr int ReservedDescriptors = 24;

// The soft limit of open files (RLIMIT_NOFILE), as an int.
int descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return int(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<int>::max())));
}
// Connections taken per wake-up, so a stream of connects cannot starve the event loop.
constexpr int AcceptsPerWake = 16;
// After accept found no file (or memory) for a connection, the next try waits this long.
constexpr int AcceptRetryMs = 100;
// How often a listening endpoint checks that its socket file is still there and its own.
constexpr int SocketCheckMs = 1000;

// Connections a ConnectionScope keeps open on this thread, one per socket path. A kept
// connection serves one exchange at a time: a message sent while the wait for another's answer
// lets events in goes over a connection of its own, as outside a scope, since the peer serves
// the frames of one connection in turn and may be waiting on this very process.
struct KeptConnection {
    QString path;
    std::unique_ptr<BusSocket> socket;
    bool busy = false;
};
struct KeptConnections {
    int scopes = 0;
    std::vector<KeptConnection> connections;
};
thread_local KeptConnections kept;

// Is a kept connection still open with nothing unasked-for on it? A peer that has gone, or
// dropped the connection, or sent something, is not asked again on it.
bool stillOpen(BusSocket& socket)
{
    if (socket.state() != BusSocket::ConnectedState || socket.bytesAvailable() > 0)
        return false;
    pollfd p{};
    p.fd = int(socket.socketDescriptor());
    p.events = POLLIN | POLLRDHUP;
    return p.fd >= 0 && ::poll(&p, 1, 0) == 0;
}

void forgetKept(const BusSocket* socket)
{
    const auto it = std::find_if(kept.connections.begin(), kept.connections.end(),
                                 [socket](const KeptConnection& k) { return k.socket.get() == socket; });
    if (it != kept.connections.end()) {
        it->socket->abort();
        kept.connections.erase(it);
    }
}

// The connection kept for `path` when it is free and still open; one that is no longer open
// is let go.
KeptConnection* keptFor(const QString& path)
{
    const auto it = std::find_if(kept.connections.begin(), kept.connections.end(),
                                 [&](const KeptConnection& k) { return k.path == path; });
    if (it == kept.connections.end() || it->busy)
        return nullptr;
    if (stillOpen(*it->socket))
        return &*it;
    forgetKept(it->socket.get());
    return nullptr;
}

// One request and its answer, on a connection of its own or, inside a ConnectionScope, on the
// one kept for that endpoint. Waits in a local event loop that excludes user input, so
// endpoints of this thread keep serving while it waits.
std::optional<busframe::Answer> exchange(const QString& windowClass, const busframe::Request& request, int timeoutMs)
{
    const QString path = endpointsocket::pathOf(windowClass);
    if (path.isEmpty())
        return std::nullopt;
    KeptConnection* reused = kept.scopes > 0 ? keptFor(path) : nullptr;
    if (!reused && !endpointsocket::isOurSocketFile(path))
        return std::nullopt;

    QEventLoop loop;
    QTimer timer;
    QByteArray buffer;
    bool done = false;
    bool clean = false; // one whole answer and nothing after it: the connection may serve again
    std::optional<busframe::Answer> result;
    std::unique_ptr<BusSocket> own;
    BusSocket* socket = nullptr;
    if (reused) {
        reused->busy = true;
        socket = reused->socket.get();
    } else {
        own = std::make_unique<BusSocket>();
        socket = own.get();
    }
    QObject waiting; // the context of this exchange's connections to the socket's signals

    // Ends the wait with the peer's answer, or with none when the exchange failed. The answer is
    // emplaced rather than assigned: GCC at -O2 takes the optional's assignment from an empty one
    // for a read of uninitialized fields.
    auto finish = [&](std::optional<busframe::Answer> answer) {
        if (done)
            return;
        done = true;
        if (answer)
            result.emplace(std::move(*answer));
        loop.quit();
    };
    auto sendRequest = [&] {
        socket->write(busframe::encode(request));
        socket->flush();
    };
    QObject::connect(socket, &BusSocket::connected, &waiting, [&] {
        if (!endpointsocket::peerIsThisUser(socket->socketDescriptor())) {
            finish(std::nullopt);
            return;
        }
        sendRequest();
    });
    QObject::connect(socket, &BusSocket::readyRead, &waiting, [&] {
        buffer += socket->readAll();
        QByteArray payload;
        switch (busframe::takeFrame(buffer, busframe::MaxAnswerPayload, payload)) {
        case busframe::Split::NeedMore: return;
        case busframe::Split::Bad: finish(std::nullopt); return;
        case busframe::Split::Frame:
            clean = buffer.isEmpty();
            finish(busframe::parseAnswer(payload));
            return;
        }
    });
    QObject::connect(socket, &BusSocket::errorOccurred, &waiting, [&] { finish(std::nullopt); });
    QObject::connect(socket, &BusSocket::disconnected, &waiting, [&] { finish(std::nullopt); });
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { finish(std::nullopt); });
    timer.start(std::max(timeoutMs, 0));

    if (reused)
        sendRequest();
    else
        socket->connectToServer(path);
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(socket, nullptr, &waiting, nullptr);

    const bool keep = clean && result && kept.scopes > 0 && socket->state() == BusSocket::ConnectedState;
    if (reused) {
        // The scope may have ended meanwhile (an event handler's), taking the connection along.
        const auto it = std::find_if(kept.connections.begin(), kept.connections.end(),
                                     [socket](const KeptConnection& k) { return k.socket.get() == socket; });
        if (it != kept.connections.end()) {
            it->busy = false;
            if (!keep)
                forgetKept(socket);
        }
    } else if (keep && std::none_of(kept.connections.begin(), kept.connections.end(), [&](const KeptConnection& k) {
                   return k.path == path;
               })) {
        kept.connections.push_back(KeptConnection{path, std::move(own), false});
    } else {
        socket->abort();
    }
    return result;
}

WindowHandle newHandle()
{
    WindowHandle h = 0;
    while (h == 0)
        h = QRandomGenerator::system()->generate64();
    return h;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct WindowEndpoint::Impl {
    // One accepted connection. `busy` while its handler runs: frames that arrive meanwhile
    // (a nested event loop may deliver them) wait until it returns.
    struct Connection {
        QPointer<BusSocket> socket;
        QByteArray buffer; // the part of the next frame read so far
        qint64 pid = 0;
        bool busy = false;
        bool scheduled = false;
        quint64 lastUse = 0;       // when it last completed a frame, as a running count
        QTimer* idle = nullptr;    // child of the socket
        QTimer* stalled = nullptr; // child of the socket: runs while its answers are not taken
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    WindowEndpoint* q = nullptr;
    QString windowClass;
    WindowHandle handle = newHandle();
    Handler handler;

    bool wanted = false; // listen() succeeded and close() was not called since
    QString path;
    int listenFd = -1;
    endpointsocket::FileId socketFile;
    QSocketNotifier* notifier = nullptr;
    QTimer* check = nullptr; // keeps the socket file in place while wanted
    std::vector<ConnectionPtr> connections;
    quint64 uses = 0;

    bool startListening();
    void stopListening(bool removeFile);
    void checkSocketFile();
    void acceptPending();
    void adopt(int fd);
    bool makeRoom();
    void drop(const ConnectionPtr& conn);
    void forget(const Connection* conn);
    void schedule(const ConnectionPtr& conn);
    void serve(ConnectionPtr conn);
    busframe::Split takeRequest(Connection& conn, QByteArray& payload) const;
    BusAnswer run(const BusMessage& message) const;
};

BusAnswer WindowEndpoint::Impl::run(const BusMessage& message) const
{
    if (!handler)
        return {};
    const Handler current = handler; // the handler may replace itself
    try {
        BusAnswer answer = current(message);
        if (answer.result == 0)
            answer.text.clear();
        return answer;
    } catch (const std::exception& e) {
        qWarning("WindowEndpoint %s: handler of message %u failed: %s", qPrintable(windowClass), message.number,
                 e.what());
    } catch (...) {
        qWarning("WindowEndpoint %s: handler of message %u failed", qPrintable(windowClass), message.number);
    }
    return {};
}

bool WindowEndpoint::Impl::startListening()
{
    return endpointsocket::claim(endpointsocket::pathOf(windowClass), [this](const QString& claimed) {
        const int fd = endpointsocket::listenAt(claimed, Backlog);
        const auto file = fd >= 0 ? endpointsocket::fileIdOf(claimed) : std::nullopt;
        if (!file) {
            qWarning("WindowEndpoint %s: cannot listen: %s", qPrintable(windowClass), std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        path = claimed;
        listenFd = fd;
        socketFile = *file;
        notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, q);
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { acceptPending(); });
        return true;
    });
}

void WindowEndpoint::Impl::stopListening(bool removeFile)
{
    delete std::exchange(notifier, nullptr);
    if (listenFd < 0)
        return;
    // Removed while still listening, so nobody else can have claimed the name meanwhile.
    if (removeFile)
        endpointsocket::removeIfSame(path, socketFile);
    ::close(std::exchange(listenFd, -1));
}

// A socket file deleted (a temp cleaner, a careless removeServer) or replaced leaves this
// endpoint listening where no peer finds it: it claims the name again, which succeeds once no
// other live endpoint holds it.
void WindowEndpoint::Impl::checkSocketFile()
{
    if (!wanted || (listenFd >= 0 && endpointsocket::fileIdOf(path) == socketFile))
        return;
    stopListening(false); // the file there now is not ours to remove
    startListening();
}

void WindowEndpoint::Impl::acceptPending()
{
    for (int i = 0; i < AcceptsPerWake && listenFd >= 0; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            adopt(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // No file or memory for another connection now (EMFILE, ENFILE, ENOBUFS). The peer waits
        // in the backlog; the notifier would fire again at once, so it rests for a while.
        notifier->setEnabled(false);
        QTimer::singleShot(AcceptRetryMs, q, [this] {
            if (notifier)
                notifier->setEnabled(true);
        });
        return;
    }
}

void WindowEndpoint::Impl::adopt(int fd)
{
    const auto cred = endpointsocket::peerCred(fd);
    // Descriptors are handed out lowest first: one that lands in the reserve means the
    // program has no more to spare for peers, whatever the count of connections says.
    const int limit = descriptorLimit();
    const bool full = int(connections.size()) >= endpointConnectionCap(limit) || fd >= limit - ReservedDescriptors;
    if (!cred || cred->uid != ::geteuid() || (full && !makeRoom())) {
        ::close(fd);
        return;
    }
    auto* socket = new BusSocket(q);
    if (!socket->setSocketDescriptor(fd)) {
        delete socket;
        ::close(fd);
        return;
    }
    socket->setReadBufferSize(ReadAheadBytes);
    auto conn = std::make_shared<Connection>();
    conn->socket = socket;
    conn->pid = cred->pid;
    conn->lastUse = ++uses;
    conn->idle = new QTimer(socket);
    conn->idle->setSingleShot(true);
    conn->stalled = new QTimer(socket);
    conn->stalled->setSingleShot(true);
    for (QTimer* timer : {conn->idle, conn->stalled}) {
        QObject::connect(timer, &QTimer::timeout, socket, [this, conn] {
            if (!conn->busy)
                drop(conn);
        });
    }
    QObject::connect(socket, &BusSocket::readyRead, socket, [this, conn] { schedule(conn); });
    QObject::connect(socket, &BusSocket::bytesWritten, socket, [this, conn] {
        if (conn->socket && conn->socket->bytesToWrite() <= MaxUnsentAnswerBytes)
            schedule(conn); // reading resumes once the peer takes its answers
    });
    QObject::connect(socket, &BusSocket::disconnected, socket, [this, conn, socket] {
        forget(conn.get());
        socket->deleteLater();
    });
    connections.push_back(conn);
    conn->idle->start(IdleConnectionMs);
    schedule(conn); // bytes may have arrived before the signal was connected
}

// The connection unused longest gives way to a new one; one whose handler runs does not.
bool WindowEndpoint::Impl::makeRoom()
{
    ConnectionPtr oldest;
    for (const auto& conn : connections) {
        if (!conn->busy && (!oldest || conn->lastUse < oldest->lastUse))
            oldest = conn;
    }
    if (!oldest)
        return false;
    drop(oldest);
    return true;
}

void WindowEndpoint::Impl::drop(const ConnectionPtr& conn)
{
    forget(conn.get());
    if (BusSocket* socket = conn->socket) {
        conn->socket.clear();
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    conn->buffer.clear();
}

void WindowEndpoint::Impl::forget(const Connection* conn)
{
    const auto it = std::find_if(connections.begin(), connections.end(),
                                 [conn](const ConnectionPtr& c) { return c.get() == conn; });
    if (it != connections.end())
        connections.erase(it);
}

// Frames are handled from the event loop, never inside the socket's own signal, so a handler
// may close the endpoint (and with it the socket) safely.
void WindowEndpoint::Impl::schedule(const ConnectionPtr& conn)
{
    if (conn->scheduled || conn->busy || !conn->socket)
        return;
    conn->scheduled = true;
    QMetaObject::invokeMethod(
        q,
        [this, conn] {
            conn->scheduled = false;
            serve(conn);
        },
        Qt::QueuedConnection);
}

// Only what the next frame lacks is taken off the socket: a peer that sends faster than its
// requests are served leaves the rest in the system's buffer, which then stops it.
busframe::Split WindowEndpoint::Impl::takeRequest(Connection& conn, QByteArray& payload) const
{
    for (;;) {
        const auto split = busframe::takeFrame(conn.buffer, busframe::MaxRequestPayload, payload);
        if (split != busframe::Split::NeedMore || !conn.socket || conn.socket->bytesAvailable() == 0)
            return split;
        const QByteArray more = conn.socket->read(busframe::bytesMissing(conn.buffer));
        if (more.isEmpty())
            return split;
        conn.buffer += more;
    }
}

void WindowEndpoint::Impl::serve(ConnectionPtr conn)
{
    if (conn->busy || !conn->socket)
        return;
    const QPointer<WindowEndpoint> alive(q);
    while (conn->socket) {
        if (conn->socket->bytesToWrite() > MaxUnsentAnswerBytes) {
            // Nothing more is read from a peer that does not take its answers; it is dropped
            // when it goes on not taking them.
            if (!conn->stalled->isActive())
                conn->stalled->start(StalledPeerMs);
            return;
        }
        conn->stalled->stop();
        QByteArray payload;
        const auto split = takeRequest(*conn, payload);
        if (split == busframe::Split::NeedMore)
            return;
        const auto request = split == busframe::Split::Frame ? busframe::parseRequest(payload) : std::nullopt;
        if (!request) {
            drop(conn); // a malformed or oversized frame ends this connection only
            return;
        }
        busframe::Answer answer;
        BusMessage message;
        message.number = request->number;
        message.wParam = request->wParam;
        message.lParam = request->lParam;
        message.text = request->text;
        message.senderPid = conn->pid;
        if (request->kind != RequestKind::Hello && request->target != handle) {
            answer.kind = AnswerKind::WrongWindow;
        } else if (request->kind == RequestKind::Hello) {
            answer.kind = AnswerKind::Welcome;
            answer.result = qint64(handle);
        } else if (request->kind == RequestKind::Post) {
            answer.kind = AnswerKind::Received;
            QMetaObject::invokeMethod(
                q, [this, message] { run(message); }, Qt::QueuedConnection);
        } else {
            conn->busy = true;
            const BusAnswer result = run(message);
            if (!alive)
                return;
            conn->busy = false;
            answer.kind = AnswerKind::Answer;
            answer.result = result.result;
            answer.text = result.text;
        }
        if (!conn->socket)
            return;
        conn->lastUse = ++uses;
        conn->socket->write(busframe::encode(answer));
        conn->socket->flush();
        conn->idle->start(IdleConnectionMs);
    }
}

WindowEndpoint::WindowEndpoint(const QString& windowClass, QObject* parent)
    : QObject(parent),
      d(std::make_unique<Impl>())
{
    d->q = this;
    d->windowClass = windowClass;
}

WindowEndpoint::~WindowEndpoint() { close(); }

bool WindowEndpoint::listen()
{
    if (d->listenFd >= 0)
        return true;
    if (!d->startListening())
        return false;
    d->wanted = true;
    if (!d->check) {
        d->check = new QTimer(this);
        d->check->setInterval(SocketCheckMs);
        connect(d->check, &QTimer::timeout, this, [this] { d->checkSocketFile(); });
    }
    d->check->start();
    return true;
}

void WindowEndpoint::close()
{
    d->wanted = false;
    if (d->check)
        d->check->stop();
    d->stopListening(true);
    const auto connections = d->connections; // drop() edits the list
    for (const auto& conn : connections)
        d->drop(conn);
}

bool WindowEndpoint::isListening() const { return d->listenFd >= 0; }

WindowHandle WindowEndpoint::handle() const { return d->handle; }

QString WindowEndpoint::windowClass() const { return d->windowClass; }

void WindowEndpoint::setHandler(Handler handler) { d->handler = std::move(handler); }

int WindowEndpoint::connectionCount() const { return int(d->connections.size()); }

int endpointConnectionCap(int descriptorLimit)
{
    // Half of what the reserve leaves, so that the program's other sockets and files still fit.
    return std::clamp((descriptorLimit - ReservedDescriptors) / 2, 1, MaxEndpointConnections);
}

int endpointConnectionCap() { return endpointConnectionCap(descriptorLimit()); }

qint64 WindowEndpoint::bufferedBytes() const
{
    qint64 total = 0;
    for (const auto& conn : d->connections) {
        total += conn->buffer.size();
        if (conn->socket)
            total += conn->socket->bytesAvailable() + conn->socket->bytesToWrite();
    }
    return total;
}

// ---------------------------------------------------------------------------------------------

namespace WindowBus {

QString endpointFolder() { return privateRuntimeDir(); }

ConnectionScope::ConnectionScope() { ++kept.scopes; }

ConnectionScope::~ConnectionScope()
{
    if (--kept.scopes > 0)
        return;
    // An exchange still waiting on one (this scope ended from an event handler) lets go of it
    // itself once its answer is in.
    for (auto it = kept.connections.begin(); it != kept.connections.end();) {
        if (it->busy) {
            ++it;
            continue;
        }
        it->socket->abort();
        it = kept.connections.erase(it);
    }
}

bool isValidClassName(const QString& windowClass)
{
    return !windowClass.isEmpty() && windowClass.size() <= 64 && !windowClass.startsWith(QLatin1Char('.'))
        && !windowClass.contains(QLatin1Char('/')) && !windowClass.contains(QChar(0));
}

std::optional<WindowTarget> findWindow(const QString& windowClass, int timeoutMs)
{
    busframe::Request request;
    request.kind = RequestKind::Hello;
    const auto answer = exchange(windowClass, request, timeoutMs);
    if (!answer || answer->kind != AnswerKind::Welcome || answer->result == 0)
        return std::nullopt;
    return WindowTarget{windowClass, WindowHandle(answer->result)};
}

bool endpointExists(const QString& windowClass)
{
    const QString path = endpointsocket::pathOf(windowClass);
    return !path.isEmpty() && endpointsocket::probe(path) == endpointsocket::State::Live;
}

namespace {
busframe::Request requestOf(RequestKind kind, const WindowTarget& target, BusMessage&& message)
{
    busframe::Request request;
    request.kind = kind;
    request.target = target.handle;
    request.number = message.number;
    request.wParam = message.wParam;
    request.lParam = message.lParam;
    request.text = std::move(message.text);
    return request;
}

bool sendable(const WindowTarget& target, const BusMessage& message)
{
    return target.handle != 0 && (!message.text || message.text->size() <= MaxAtomArgument);
}
} // namespace

std::optional<BusAnswer> send(const WindowTarget& target, BusMessage message, int timeoutMs)
{
    if (!sendable(target, message))
        return std::nullopt;
    const auto answer =
        exchange(target.windowClass, requestOf(RequestKind::Send, target, std::move(message)), timeoutMs);
    if (!answer || answer->kind != AnswerKind::Answer)
        return std::nullopt;
    BusAnswer out;
    out.result = answer->result;
    if (out.result != 0)
        out.text = answer->text;
    return out;
}

bool post(const WindowTarget& target, BusMessage message, int timeoutMs)
{
    if (!sendable(target, message))
        return false;
    const auto answer =
        exchange(target.windowClass, requestOf(RequestKind::Post, target, std::move(message)), timeoutMs);
    return answer && answer->kind == AnswerKind::Received;
}

} // namespace WindowBus

} // namespace qm
