#include "WindowBus.h"

#include "BusFrame.h"
#include "EndpointSocket.h"
#include "PrivateRuntimeDir.h"

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace qm {

namespace {

using busframe::AnswerKind;
using busframe::RequestKind;

// A connection that never completes a frame is dropped after this, so a stuck or hostile
// client cannot hold sockets open forever.
constexpr int IdleConnectionMs = 10000;

// One request and its answer on a connection of its own. Waits in a local event loop that
// excludes user input, so endpoints of this thread keep serving while it waits.
std::optional<busframe::Answer> exchange(const QString& windowClass, const busframe::Request& request,
                                         int timeoutMs)
{
    const QString path = endpointsocket::pathOf(windowClass);
    if (path.isEmpty() || !endpointsocket::isOurSocketFile(path))
        return std::nullopt;

    QEventLoop loop;
    QTimer timer;
    QByteArray buffer;
    bool done = false;
    std::optional<busframe::Answer> result;
    QLocalSocket socket;

    auto finish = [&](std::optional<busframe::Answer> answer) {
        if (done)
            return;
        done = true;
        result = std::move(answer);
        loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, [&] {
        if (!endpointsocket::peerIsThisUser(socket.socketDescriptor())) {
            finish(std::nullopt);
            return;
        }
        socket.write(busframe::encode(request));
        socket.flush();
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        buffer += socket.readAll();
        QByteArray payload;
        switch (busframe::takeFrame(buffer, busframe::MaxAnswerPayload, payload)) {
        case busframe::Split::NeedMore: return;
        case busframe::Split::Bad: finish(std::nullopt); return;
        case busframe::Split::Frame: finish(busframe::parseAnswer(payload)); return;
        }
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, [&] { finish(std::nullopt); });
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] { finish(std::nullopt); });
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { finish(std::nullopt); });
    timer.start(std::max(timeoutMs, 0));

    socket.connectToServer(path);
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.QObject::disconnect();
    socket.abort();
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
        QPointer<QLocalSocket> socket;
        QByteArray buffer;
        qint64 pid = 0;
        bool busy = false;
        bool scheduled = false;
        QTimer* idle = nullptr; // child of the socket
    };

    WindowEndpoint* q = nullptr;
    QString windowClass;
    WindowHandle handle = newHandle();
    Handler handler;
    QLocalServer* server = nullptr;

    void accept();
    void schedule(const std::shared_ptr<Connection>& conn);
    void serve(std::shared_ptr<Connection> conn);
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
        qWarning("WindowEndpoint %s: handler of message %u failed: %s", qPrintable(windowClass),
                 message.number, e.what());
    } catch (...) {
        qWarning("WindowEndpoint %s: handler of message %u failed", qPrintable(windowClass), message.number);
    }
    return {};
}

void WindowEndpoint::Impl::accept()
{
    while (server && server->hasPendingConnections()) {
        QLocalSocket* socket = server->nextPendingConnection();
        const auto cred = endpointsocket::peerCred(socket->socketDescriptor());
        if (!cred || cred->uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->socket = socket;
        conn->pid = cred->pid;
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->start(IdleConnectionMs);
        conn->idle = idle;
        QObject::connect(idle, &QTimer::timeout, socket, [conn] {
            if (!conn->busy && conn->socket)
                conn->socket->abort();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, conn] {
            conn->idle->start(IdleConnectionMs);
            schedule(conn);
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        schedule(conn); // bytes may have arrived before the signal was connected
    }
}

// Frames are handled from the event loop, never inside the socket's own signal, so a handler
// may close the endpoint (and with it the socket) safely.
void WindowEndpoint::Impl::schedule(const std::shared_ptr<Connection>& conn)
{
    if (conn->socket)
        conn->buffer += conn->socket->readAll();
    if (conn->scheduled || conn->busy)
        return;
    conn->scheduled = true;
    QMetaObject::invokeMethod(q, [this, conn] {
        conn->scheduled = false;
        serve(conn);
    }, Qt::QueuedConnection);
}

void WindowEndpoint::Impl::serve(std::shared_ptr<Connection> conn)
{
    if (conn->busy || !conn->socket)
        return;
    const QPointer<WindowEndpoint> alive(q);
    while (conn->socket) {
        QByteArray payload;
        const auto split = busframe::takeFrame(conn->buffer, busframe::MaxRequestPayload, payload);
        if (split == busframe::Split::NeedMore)
            return;
        const auto request = split == busframe::Split::Frame ? busframe::parseRequest(payload) : std::nullopt;
        if (!request) {
            // A malformed or oversized frame ends this connection only.
            conn->buffer.clear();
            conn->socket->abort();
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
            QMetaObject::invokeMethod(q, [this, message] { run(message); }, Qt::QueuedConnection);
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
        conn->socket->write(busframe::encode(answer));
        conn->socket->flush();
        conn->idle->start(IdleConnectionMs);
    }
}

WindowEndpoint::WindowEndpoint(const QString& windowClass, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->windowClass = windowClass;
}

WindowEndpoint::~WindowEndpoint()
{
    close();
}

bool WindowEndpoint::listen()
{
    if (d->server)
        return true;
    return endpointsocket::claim(endpointsocket::pathOf(d->windowClass), [this](const QString& path) {
        auto* server = new QLocalServer(this);
        if (!server->listen(path)) {
            qWarning("WindowEndpoint %s: %s", qPrintable(d->windowClass), qPrintable(server->errorString()));
            delete server;
            return false;
        }
        d->server = server;
        connect(server, &QLocalServer::newConnection, this, [this] { d->accept(); });
        return true;
    });
}

void WindowEndpoint::close()
{
    if (!d->server)
        return;
    QLocalServer* server = std::exchange(d->server, nullptr);
    server->close(); // removes the socket file
    for (auto* socket : server->findChildren<QLocalSocket*>())
        socket->abort();
    delete server;
}

bool WindowEndpoint::isListening() const { return d->server != nullptr; }

WindowHandle WindowEndpoint::handle() const { return d->handle; }

QString WindowEndpoint::windowClass() const { return d->windowClass; }

void WindowEndpoint::setHandler(Handler handler) { d->handler = std::move(handler); }

// ---------------------------------------------------------------------------------------------

namespace WindowBus {

QString endpointFolder()
{
    return privateRuntimeDir();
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
    const auto answer = exchange(target.windowClass, requestOf(RequestKind::Send, target, std::move(message)), timeoutMs);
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
    const auto answer = exchange(target.windowClass, requestOf(RequestKind::Post, target, std::move(message)), timeoutMs);
    return answer && answer->kind == AnswerKind::Received;
}

} // namespace WindowBus

} // namespace qm
