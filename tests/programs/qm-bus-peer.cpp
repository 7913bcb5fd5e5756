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
// Messages a serving peer understands (any other is echoed: result wParam, the same text):
//   101 answers result 1 with wParam bytes of 'x'      102 answers the sender's process id
//   103 sleeps wParam ms, then answers 1               104 sends 200 (wParam, lParam) to the
//   105 exits at once without answering                    class in its text, answers that + 1
//   106 answers 0 with a text (which must not arrive)
#include "platform/BusFrame.h"
#include "platform/NamedMutex.h"
#include "platform/WindowBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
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
    const QByteArray hello = busframe::encode(busframe::Request{});
    if (::write(fd, hello.constData(), size_t(hello.size())) != hello.size())
        return 6;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    say(n > 0 ? "ANSWERED" : "CLOSED");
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
    return 2;
}
