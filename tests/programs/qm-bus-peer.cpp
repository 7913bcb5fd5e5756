// A window-bus peer for tests, run as a separate process.
//   qm-bus-peer serve CLASS...        listen under each class; prints "READY CLASS HANDLE" per
//                                     class, then "GOT CLASS NUMBER WPARAM LPARAM TEXTHEX PID"
//                                     for every message (TEXTHEX "-" without text)
//   qm-bus-peer mutex NAME [--child]  hold the named mutex until killed; prints READY or TAKEN;
//                                     --child first starts a detached "serve TGrandchild" and
//                                     prints "CHILD PID"
//   qm-bus-peer send CLASS NUMBER WPARAM [TEXTHEX]
//                                     find and send once; prints "ANSWER RESULT TEXTHEX" or NONE
//   qm-bus-peer hello-as-user UID SOCKETPATH
//                                     (root only) become UID, then connect to the socket and
//                                     say hello; prints ANSWERED or CLOSED
//   qm-bus-peer hold CLASS COUNT      open COUNT connections that send nothing; prints
//                                     "HELD CONNECTED FAILED", then keeps them until killed
//   qm-bus-peer flood CLASS BYTES     on one connection, send hello frames and never read the
//                                     answers; prints "DROPPED SENT" when the endpoint closes it,
//                                     or "SENT SENT" once BYTES went out, then keeps it open
//   qm-bus-peer late-reader CLASS COUNT
//                                     send COUNT hello frames, reading nothing until the system
//                                     takes no more and a second has passed, then read while
//                                     sending the rest; prints "WELCOMED N" (answers read) once
//                                     all came or the connection ended
// Messages a serving peer understands (any other is echoed: result wParam, the same text):
//   101 answers result 1 with wParam bytes of 'x'      102 answers the sender's process id
//   103 sleeps wParam ms, then answers 1               104 sends 200 (wParam, lParam) to the
//   105 exits at once without answering                    class in its text, answers that + 1
//   106 answers 0 with a text (which must not arrive)
#include "platform/BusFrame.h"
#include "platform/NamedMutex.h"
#include "platform/WindowBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;

namespace {
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray hexOf(const std::optional<QByteArray>& text)
{
    return text ? (text->isEmpty() ? QByteArray("=") : text->toHex()) : QByteArray("-");
}

std::optional<QByteArray> textOf(const QByteArray& hex)
{
    if (hex == "-")
        return std::nullopt;
    if (hex == "=")
        return QByteArray();
    return QByteArray::fromHex(hex);
}

BusAnswer handle(const QString& cls, const BusMessage& m)
{
    say("GOT " + cls.toUtf8() + ' ' + QByteArray::number(m.number) + ' ' + QByteArray::number(m.wParam) + ' '
        + QByteArray::number(m.lParam) + ' ' + hexOf(m.text) + ' ' + QByteArray::number(m.senderPid));
    switch (m.number) {
    case 101: return {1, QByteArray(qsizetype(m.wParam), 'x')};
    case 102: return {m.senderPid, {}};
    case 103: QThread::msleep(m.wParam); return {1, {}};
    case 104: {
        const auto target = WindowBus::findWindow(QString::fromUtf8(m.text.value_or(QByteArray())));
        if (!target)
            return {-1, {}};
        BusMessage nested;
        nested.number = 200;
        nested.wParam = m.wParam;
        nested.lParam = m.lParam;
        const auto answer = WindowBus::send(*target, nested, 5000);
        return {answer ? answer->result + 1 : -2, {}};
    }
    case 105: ::_exit(0);
    case 106: return {0, "must not arrive"};
    default: return {qint64(m.wParam), m.text.value_or(QByteArray())};
    }
}

int serve(const QStringList& classes)
{
    std::vector<std::unique_ptr<WindowEndpoint>> endpoints;
    for (const auto& cls : classes) {
        auto e = std::make_unique<WindowEndpoint>(cls);
        e->setHandler([cls](const BusMessage& m) { return handle(cls, m); });
        if (!e->listen()) {
            say("TAKEN " + cls.toUtf8());
            return 1;
        }
        say("READY " + cls.toUtf8() + ' ' + QByteArray::number(e->handle()));
        endpoints.push_back(std::move(e));
    }
    return QCoreApplication::exec();
}

int holdMutex(const QString& name, bool withChild)
{
    NamedMutex mutex;
    if (!mutex.create(name)) {
        say("TAKEN");
        return 1;
    }
    if (withChild) {
        // Its output goes nowhere: our pipe to the test closes when we die.
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("serve"), QStringLiteral("TGrandchild")});
        child.setStandardOutputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!child.startDetached(&pid))
            return 3;
        say("CHILD " + QByteArray::number(pid));
    }
    say("READY");
    return QCoreApplication::exec();
}

int sendOnce(const QStringList& a)
{
    if (a.size() < 3)
        return 2;
    const auto target = WindowBus::findWindow(a[0]);
    if (!target) {
        say("NONE");
        return 0;
    }
    BusMessage m;
    m.number = a[1].toUInt();
    m.wParam = a[2].toULongLong();
    if (a.size() > 3)
        m.text = textOf(a[3].toLatin1());
    const auto answer = WindowBus::send(*target, m, 5000);
    if (!answer)
        say("NONE");
    else
        say("ANSWER " + QByteArray::number(answer->result) + ' ' + hexOf(answer->text));
    return 0;
}

int helloAsUser(const QStringList& a)
{
    if (a.size() < 2)
        return 2;
    const uid_t uid = a[0].toUInt();
    if (::setgid(uid) != 0 || ::setuid(uid) != 0)
        return 4;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(a[1]);
    std::memcpy(addr.sun_path, name.constData(), size_t(std::min<qsizetype>(name.size(), sizeof addr.sun_path - 1)));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        say("CONNECT FAILED " + QByteArray(std::strerror(errno)));
        return 5;
    }
    // The endpoint may close a refused connection before the hello goes out: the write then
    // fails (without the signal that would end this process unheard), and that is a refusal too.
    const QByteArray hello = busframe::encode(busframe::Request{});
    const ssize_t sent = ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
        say("CLOSED");
        ::close(fd);
        return 0;
    }
    if (sent != hello.size())
        return 6;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    say(n > 0 ? "ANSWERED" : "CLOSED");
    ::close(fd);
    return 0;
}
// A blocking connection to the socket of `cls`; -1 when refused or not accepted within 2 s.
int connectTo(const QString& cls)
{
    const QByteArray path = QFile::encodeName(WindowBus::endpointFolder() + QLatin1Char('/') + cls);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof addr.sun_path))
        return -1;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits for the end; a test that dies without killing us takes us with it.
[[noreturn]] void keepUntilKilled(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    for (;;)
        ::pause();
}

int hold(const QStringList& a)
{
    if (a.size() < 2)
        return 2;
    const pid_t parent = ::getppid();
    // The test may have lowered its own limit, which this process inherits.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int count = a[1].toInt();
    int connected = 0;
    int failed = 0;
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(a[0]);
        if (fd < 0) {
            ++failed;
            continue;
        }
        held.push_back(fd);
        ++connected;
    }
    say("HELD " + QByteArray::number(connected) + ' ' + QByteArray::number(failed));
    keepUntilKilled(parent);
}

int flood(const QStringList& a)
{
    if (a.size() < 2)
        return 2;
    const pid_t parent = ::getppid();
    const int fd = connectTo(a[0]);
    if (fd < 0) {
        say("CONNECT FAILED");
        return 5;
    }
    const qint64 limit = a[1].toLongLong();
    QByteArray frames;
    for (int i = 0; i < 64; ++i)
        frames += busframe::encode(busframe::Request{});
    qint64 sent = 0;
    while (sent < limit) {
        const qsizetype at = qsizetype(sent % frames.size()); // a short send goes on mid-frame
        const ssize_t n = ::send(fd, frames.constData() + at, size_t(frames.size() - at), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            say("DROPPED " + QByteArray::number(sent));
            return 0;
        }
    }
    say("SENT " + QByteArray::number(sent));
    keepUntilKilled(parent);
}
int lateReader(const QStringList& a)
{
    if (a.size() < 2)
        return 2;
    const int fd = connectTo(a[0]);
    if (fd < 0) {
        say("CONNECT FAILED");
        return 5;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const qint64 count = a[1].toLongLong();
    const QByteArray hello = busframe::encode(busframe::Request{});
    QByteArray toSend;
    for (qint64 i = 0; i < count; ++i)
        toSend += hello;
    qsizetype sent = 0;
    const auto sendSome = [&] {
        while (sent < toSend.size()) {
            const ssize_t n = ::send(fd, toSend.constData() + sent, size_t(toSend.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return n == 0 || errno == EAGAIN || errno == EINTR;
            sent += n;
        }
        return true;
    };
    sendSome();
    ::sleep(1);
    QByteArray received;
    qint64 welcomed = 0;
    QDeadlineTimer deadline(30000);
    while (welcomed < count && !deadline.hasExpired()) {
        pollfd p{fd, short(POLLIN | (sent < toSend.size() ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if ((p.revents & POLLOUT) && !sendSome())
            break;
        if (p.revents & (POLLIN | POLLHUP)) {
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                break;
            if (n > 0)
                received.append(chunk, n);
            QByteArray payload;
            while (busframe::takeFrame(received, busframe::MaxAnswerPayload, payload) == busframe::Split::Frame) {
                const auto answer = busframe::parseAnswer(payload);
                if (answer && answer->kind == busframe::AnswerKind::Welcome)
                    ++welcomed;
            }
        }
    }
    say("WELCOMED " + QByteArray::number(welcomed));
    ::close(fd);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QString command = args.takeFirst();
    if (command == QLatin1String("serve"))
        return serve(args);
    if (command == QLatin1String("mutex") && !args.isEmpty())
        return holdMutex(args[0], args.contains(QLatin1String("--child")));
    if (command == QLatin1String("send"))
        return sendOnce(args);
    if (command == QLatin1String("hello-as-user"))
        return helloAsUser(args);
    if (command == QLatin1String("hold"))
        return hold(args);
    if (command == QLatin1String("flood"))
        return flood(args);
    if (command == QLatin1String("late-reader"))
        return lateReader(args);
    return 2;
}
