/*
 * Exercises the window bus from both ends: endpoints opened in this process, and a second process
 * driven through BusPeer that serves, sends, holds or floods connections and reports what it saw
 * as lines of words. Tests with a serving peer first wait for its READY line, since the class
 * cannot be found before then, and then take a WindowTarget from findWindow for send and post.
 * Endpoints made here are served by the events of the thread that made them, so a test waiting on
 * a peer that talks to them must keep those events running. Time limits come in pairs, a long
 * delay or timeout and a shorter bound on the elapsed time, so that a needless wait shows up as a
 * failure.
 */
#include "platform/BusFrame.h"
#include "platform/BusPeer.h"
#include "platform/PrivateRuntimeDir.h"
#include "platform/WindowBus.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qm;
using qm::test::BusPeer;

namespace {

// The handle the peer reports once it serves `cls`; 0 when it does not.
WindowHandle startServing(BusPeer& peer, const QString& cls)
{
    // The first word of the line is left out of the result, so "READY TPeer 17" gives {"TPeer",
    // "17"} and the handle is at index 1. A line that never comes, or one of another shape, ends
    // as 0, which callers treat as no window.
    const auto words = peer.waitWords("READY " + cls.toUtf8());
    return words.size() == 2 ? words[1].toULongLong() : 0;
}

// The peer's window of `cls` as findWindow sees it, once the peer serves it.
std::optional<WindowTarget> servedWindow(BusPeer& peer, const QString& cls)
{
    // The order matters: looking the class up before the READY line could miss a peer that is
    // still starting.
    const WindowHandle handle = startServing(peer, cls);
    auto found = WindowBus::findWindow(cls);
    // Comparing handles makes sure the endpoint found is the peer's own and not another one that
    // holds the class.
    if (handle == 0 || !found || found->handle != handle)
        return std::nullopt;
    return found;
}

QStringList serve(const QString& cls) { return {QStringLiteral("serve"), cls}; }

// The text comes before lParam in the parameter list, so a message with lParam and no text has to
// pass std::nullopt explicitly. No text and empty text are different messages: the peer reports
// them as "-" and "=".
BusMessage msg(quint32 number, quint64 wParam = 0, std::optional<QByteArray> text = std::nullopt, quint64 lParam = 0)
{
    BusMessage m;
    m.number = number;
    m.wParam = wParam;
    m.lParam = lParam;
    m.text = std::move(text);
    return m;
}

// Once the folder is refused, endpointFolder() is empty and this gives "/" plus the class, so
// tests that change folder modes take the path beforehand.
QString socketFile(const QString& cls) { return WindowBus::endpointFolder() + QLatin1Char('/') + cls; }

// Writes raw bytes on a connection of its own and reports whether the endpoint closed it.
bool closedAfter(const QString& cls, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketFile(cls));
    // A failed connection counts as not closed; otherwise a missing endpoint would pass for one
    // that rejected the bytes.
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(bytes);
    socket.flush();
    QElapsedTimer t;
    t.start();
    // Waits in slices of 50 ms for up to 3 s in total. An endpoint that keeps the connection open
    // therefore costs the full 3 s and yields false.
    while (socket.state() == QLocalSocket::ConnectedState && t.elapsed() < 3000)
        socket.waitForDisconnected(50);
    return socket.state() != QLocalSocket::ConnectedState;
}

// Puts the length in front as four little-endian bytes: a payload of 10 bytes becomes 0A 00 00 00
// followed by the 10 bytes. The payload is not checked, which lets tests frame content that
// encode() would not produce.
QByteArray framed(const QByteArray& payload)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

int openFileCount()
{
    // The links in /proc/self/fd for sockets and pipes do not lead to existing files; without
    // QDir::System they would be left out and the count would come out too low.
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Lowers this process's limit of open files (never raises it); restores it when it goes.
class LoweredFileLimit final {
public:
    // Changes the soft limit and keeps the hard one, so the destructor can put the old value back
    // without privileges. Descriptors already open stay open; the limit counts for new ones. Peers
    // started while the object lives inherit the lowered limit.
    explicit LoweredFileLimit(rlim_t soft)
    {
        ok_ = ::getrlimit(RLIMIT_NOFILE, &saved_) == 0;
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_cur);
        // The && keeps setrlimit from running on values that getrlimit failed to fill in.
        ok_ = ok_ && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy would restore the limit a second time, possibly while the first object is still meant
    // to hold it down.
    LoweredFileLimit(const LoweredFileLimit&) = delete;
    LoweredFileLimit& operator=(const LoweredFileLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

// A plain client socket connected to the endpoint of `cls`; -1 on failure.
int rawConnection(const QString& cls)
{
    const QByteArray path = QFile::encodeName(socketFile(cls));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // Takes exactly one descriptor, which EndpointOutlastsAMomentWithoutFreeFiles relies on: it
    // frees one file for this call and expects none to be left afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Says hello on `fd` and reads the whole answer frame while this thread's endpoints are
// served; nothing when the connection failed or no answer came in time.
std::optional<busframe::Answer> helloOn(int fd, int timeoutMs)
{
    const QByteArray hello = busframe::encode(busframe::Request{});
    // With an fd of -1 the send fails, so a caller may pass on the result of a failed
    // rawConnection. MSG_NOSIGNAL turns a connection closed by the other end into an error instead
    // of a SIGPIPE that would end the test program.
    if (::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) != hello.size())
        return std::nullopt;
    QByteArray buffer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // The endpoint under test lives on this very thread, so without this call nobody would
        // accept the connection or write the answer, and the loop would run into its timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        // 0 means the endpoint closed the connection; EAGAIN and EINTR just mean trying again on
        // the next round.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return std::nullopt;
        if (n > 0)
            buffer.append(chunk, n);
        QByteArray payload;
        // The answer may arrive in pieces. Until the buffer holds a whole frame, takeFrame reports
        // something other than Frame and the loop goes on reading.
        if (busframe::takeFrame(buffer, busframe::MaxAnswerPayload, payload) == busframe::Split::Frame)
            return busframe::parseAnswer(payload);
    }
    return std::nullopt;
}

// Serves `endpoint` with the echo rule of qm-bus-peer (result wParam) plus one.
void answerWParamPlusOne(WindowEndpoint& endpoint)
{
    // The peer echoes wParam unchanged, so the extra one tells the two apart: for wParam 41 an
    // answer of 42 came from this handler.
    endpoint.setHandler([](const BusMessage& m) { return BusAnswer{qint64(m.wParam) + 1, {}}; });
}

} // namespace

// The folder must exist after the call, belong to the effective user and have mode 0700 exactly;
// the mask 07777 also catches stray setuid, setgid and sticky bits.
TEST(WindowBus, EndpointFolderIsPrivateUnderTheRuntimeDir)
{
    const QString folder = WindowBus::endpointFolder();
    EXPECT_EQ(folder, qm::test::sandboxDir() + QStringLiteral("/runtime/orrin"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// With XDG_RUNTIME_DIR unset, the folder goes under TMPDIR with the user id in its name. The same
// path is then spoiled twice within one process, so the checks must be made anew on each call; a
// remembered first result would make the test fail. ScopedEnv and the final rename put things back
// for the tests that follow.
TEST(WindowBus, EndpointFolderFallsBackToTheTempDirAndRefusesAnUnsafeOne)
{
    const QString tmp = qm::test::sandboxDir() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    const qm::test::ScopedEnv tmpdir("TMPDIR", QFile::encodeName(tmp));
    const qm::test::ScopedEnv noRuntimeDir("XDG_RUNTIME_DIR", std::nullopt);
    const QString expected = tmp + QStringLiteral("/orrin-%1").arg(::geteuid());
    EXPECT_EQ(WindowBus::endpointFolder(), expected);

    ::chmod(QFile::encodeName(expected).constData(), 0755);
    QString error;
    // Once others may read and enter the folder, it is refused with an error text and an empty
    // path, not repaired. An endpoint then has nowhere to put its socket, so listen() fails too.
    EXPECT_EQ(privateRuntimeDir(&error), QString());
    EXPECT_FALSE(error.isEmpty());
    WindowEndpoint endpoint(QStringLiteral("TRefused"));
    EXPECT_FALSE(endpoint.listen());

    // A link in its place is not our folder either, even to a private folder.
    ::chmod(QFile::encodeName(expected).constData(), 0700);
    // The mode is back at 0700 before the folder is moved and linked to, so the link itself is the
    // one thing left to refuse.
    QDir().rename(expected, expected + QStringLiteral(".real"));
    ASSERT_TRUE(QFile::link(expected + QStringLiteral(".real"), expected));
    EXPECT_EQ(WindowBus::endpointFolder(), QString());
    QFile::remove(expected);
    QDir().rename(expected + QStringLiteral(".real"), expected);
}

// The class name becomes a file name inside the endpoint folder, so separators, leading dots, the
// empty name and a name of 65 characters are rejected. Both listen() and findWindow() have to
// refuse such a name, since each builds a path from it.
TEST(WindowBus, ClassNamesCannotLeaveTheFolder)
{
    for (const char* bad : {"", ".", "..", "../x", "a/b", ".hidden"})
        EXPECT_FALSE(WindowBus::isValidClassName(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(WindowBus::isValidClassName(QString(65, QLatin1Char('a'))));
    EXPECT_TRUE(WindowBus::isValidClassName(QStringLiteral("TTidewireMain")));
    WindowEndpoint endpoint(QStringLiteral("../TEscape"));
    EXPECT_FALSE(endpoint.listen());
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("../TEscape")), std::nullopt);
}

// An unknown class is checked as well, so that a lookup which finds a window for any name would
// fail here.
TEST(WindowBus, FindsALiveWindowWithItsHandle)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const WindowHandle handle = startServing(peer, QStringLiteral("TPeer"));
    ASSERT_NE(handle, 0u);
    const auto found = WindowBus::findWindow(QStringLiteral("TPeer"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, handle);
    EXPECT_EQ(found->windowClass, QStringLiteral("TPeer"));
    EXPECT_TRUE(WindowBus::endpointExists(QStringLiteral("TPeer")));
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TNobody")), std::nullopt);
    EXPECT_FALSE(WindowBus::endpointExists(QStringLiteral("TNobody")));
}

// Each row is one request to the peer: 100 returns wParam and echoes the text, 101 returns 1 and a
// text of wParam times 'x', 106 returns 0. The answer and the peer's GOT line are both checked,
// which tells a loss on the way there from one on the way back.
TEST(WindowBus, SendCarriesNumbersAndAtomTextBothWays)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);

    // "ソ" 83 5C, "表" 95 5C (a backslash as trail byte), "ｱ" B1, an NEC extension "①" 87 40.
    const QByteArray cp932("\x83\x5C\x95\x5C\xB1\x87\x40\\", 8);
    struct Row {
        const char* name;
        quint32 number;
        quint64 wParam;
        std::optional<QByteArray> text;
        qint64 result;
        QByteArray answer;
    };
    // The two directions have different limits: a request carries up to 255 bytes and one of 256
    // is not sent, while an answer is cut to 254. Hence 255 bytes 'b' reach the peer whole and
    // come back as 254, and 101 with wParam 300 gives 254 'x'.
    const Row rows[] = {
        {"number only", 100, 77, std::nullopt, 77, {}},
        {"64-bit wParam", 100, 0x1234567890ABCDEFull, std::nullopt, qint64(0x1234567890ABCDEFull), {}},
        {"CP932 atom text", 100, 1, cp932, 1, cp932},
        {"empty atom text", 100, 1, QByteArray(), 1, {}},
        {"254 bytes", 100, 1, QByteArray(254, 'a'), 1, QByteArray(254, 'a')},
        {"255-byte argument, answer cut to 254", 100, 1, QByteArray(255, 'b'), 1, QByteArray(254, 'b')},
        {"long answer cut to 254", 101, 300, std::nullopt, 1, QByteArray(254, 'x')},
        {"answer of exactly 254", 101, 254, std::nullopt, 1, QByteArray(254, 'x')},
        {"result 0 reads as empty text", 100, 0, QByteArray("abc"), 0, {}},
        {"result 0 text never arrives", 106, 0, std::nullopt, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // lParam is 42 in every row, so a mix-up with wParam would show in the GOT line.
        const auto answer = WindowBus::send(*target, msg(row.number, row.wParam, row.text, 42), 5000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, row.result);
        EXPECT_EQ(answer->text, row.answer);
        const auto got = peer.waitWords("GOT TPeer");
        ASSERT_EQ(got.size(), 6);
        EXPECT_EQ(got[1].toUInt(), row.number);
        EXPECT_EQ(got[2].toULongLong(), row.wParam);
        EXPECT_EQ(got[3], "42");
        // The GOT line is split at spaces, so the peer writes text as hex, with "-" for none and
        // "=" for empty; that keeps the number of words at six for every row.
        const QByteArray sentText = row.text ? (row.text->isEmpty() ? QByteArray("=") : row.text->toHex()) : "-";
        EXPECT_EQ(got[4], sentText);
    }
    // An argument no atom can hold is not sent at all.
    EXPECT_EQ(WindowBus::send(*target, msg(100, 1, QByteArray(256, 'c')), 2000), std::nullopt);
}

// Checked in both directions: message 102 makes the peer answer with the pid it saw, and then a
// handler here records the pid of a sending peer. The pid written into the message has to be
// overridden by the one of the connected process.
TEST(WindowBus, SenderPidComesFromTheConnection)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    BusMessage m = msg(102);
    m.senderPid = 1; // whatever the sender claims is ignored
    const auto answer = WindowBus::send(*target, m, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, QCoreApplication::applicationPid());

    WindowEndpoint mine(QStringLiteral("TMine"));
    qint64 seenPid = 0;
    mine.setHandler([&](const BusMessage& m) {
        seenPid = m.senderPid;
        return BusAnswer{5, "ok"};
    });
    ASSERT_TRUE(mine.listen());
    BusPeer sender({QStringLiteral("send"), QStringLiteral("TMine"), QStringLiteral("7"), QStringLiteral("0")});
    // Taken now: the peer may have ended, and no longer have an id, once it has its answer.
    const qint64 senderPid = sender.pid();
    EXPECT_EQ(sender.waitLine("ANSWER"), QByteArray("ANSWER 5 ") + QByteArray("ok").toHex());
    EXPECT_EQ(seenPid, senderPid);
}

// The handler sleeps 8 s and the send gives up after 300 ms. The bound of 6 s lies between the
// two, wide enough for a slow machine and still short of the sleep.
TEST(WindowBus, SendTimesOutOnAPeerThatDoesNotAnswer)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WindowBus::send(*target, msg(103, 8000), 300), std::nullopt);
    EXPECT_LT(t.elapsed(), 6000); // did not wait for the handler
}

// A stopped process keeps its listening socket, and the kernel still lets clients connect to it,
// but nothing replies. So calls that need a reply give up after 300 ms, while endpointExists,
// which does not depend on one, stays true and listen() must not take the name away.
TEST(WindowBus, StoppedPeerCountsAsAbsentButStillHoldsItsClass)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    peer.stop();
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TPeer"), 300), std::nullopt);
    EXPECT_EQ(WindowBus::send(*target, msg(100, 1), 300), std::nullopt);
    EXPECT_FALSE(WindowBus::post(*target, msg(100, 1), 300));
    EXPECT_TRUE(WindowBus::endpointExists(QStringLiteral("TPeer")));
    WindowEndpoint thief(QStringLiteral("TPeer"));
    EXPECT_FALSE(thief.listen());
    // After resuming, the class is found again, which shows that neither the failed calls nor the
    // attempt to listen removed the peer's socket file.
    peer.resume();
    EXPECT_TRUE(WindowBus::findWindow(QStringLiteral("TPeer")));
}

// Message 105 makes the peer end without replying. The closed connection has to end the send;
// waiting out the 20 s would break the 10 s bound.
TEST(WindowBus, PeerExitingWithoutAnswerEndsTheWaitAtOnce)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WindowBus::send(*target, msg(105), 20000), std::nullopt);
    EXPECT_LT(t.elapsed(), 10000);
}

// A post is done when the endpoint has taken the message, before the handler has finished with it.
// The GOT line then proves that true meant delivered, with the text and lParam intact.
TEST(WindowBus, PostDeliversWithoutWaitingForTheHandler)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(WindowBus::post(*target, msg(103, 8000, QByteArray("p"), 9)));
    EXPECT_LT(t.elapsed(), 6000); // the handler sleeps 8 s
    const auto got = peer.waitWords("GOT TPeer");
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[1], "103");
    EXPECT_EQ(got[3], "9");
    EXPECT_EQ(got[4], QByteArray("p").toHex());
}

// A socket file with no process behind it refuses connections immediately, unlike a stopped peer,
// where the caller waits. The 8 s timeout against the 6 s bound checks that difference.
TEST(WindowBus, DeadEndpointIsAbsentAndItsClassCanBeTakenOver)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const WindowHandle old = startServing(peer, QStringLiteral("TPeer"));
    ASSERT_NE(old, 0u);
    peer.killHard();
    ASSERT_TRUE(QFileInfo::exists(socketFile(QStringLiteral("TPeer")))); // SIGKILL leaves the socket
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TPeer"), 8000), std::nullopt);
    EXPECT_LT(t.elapsed(), 6000); // refused at once, not timed out
    EXPECT_FALSE(WindowBus::endpointExists(QStringLiteral("TPeer")));
    const WindowTarget stale{QStringLiteral("TPeer"), old};
    EXPECT_EQ(WindowBus::send(stale, msg(100, 1)), std::nullopt);
    EXPECT_FALSE(WindowBus::post(stale, msg(100, 1)));

    WindowEndpoint successor(QStringLiteral("TPeer"));
    // Doubles instead of echoing, so 21 gives 42 and the answer cannot have come from a peer that
    // follows the echo rule.
    successor.setHandler([](const BusMessage& m) { return BusAnswer{qint64(m.wParam) * 2, {}}; });
    ASSERT_TRUE(successor.listen());
    const auto found = WindowBus::findWindow(QStringLiteral("TPeer"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, successor.handle());
    EXPECT_NE(found->handle, old);
    // The old handle is not the new window's.
    EXPECT_EQ(WindowBus::send(stale, msg(100, 1)), std::nullopt);
    EXPECT_EQ(WindowBus::send(*found, msg(100, 21))->result, 42);
}

// An endpoint has its handle before it listens, so the refused one still has a handle, and a
// different one. close() removes the socket file, after which the same refused object can listen;
// then the roles swap and a peer process is refused the class, which it reports as TAKEN.
TEST(WindowBus, ListenRefusesAClassALiveEndpointHolds)
{
    WindowEndpoint first(QStringLiteral("TOnce"));
    ASSERT_TRUE(first.listen());
    WindowEndpoint second(QStringLiteral("TOnce"));
    EXPECT_FALSE(second.listen());
    EXPECT_NE(first.handle(), second.handle());
    EXPECT_NE(first.handle(), 0u);
    first.close();
    EXPECT_FALSE(QFileInfo::exists(socketFile(QStringLiteral("TOnce"))));
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TOnce")), std::nullopt);
    EXPECT_TRUE(second.listen());

    BusPeer peer({QStringLiteral("serve"), QStringLiteral("TOnce")});
    EXPECT_FALSE(peer.waitLine("TAKEN TOnce").isEmpty());
}

// One peer serves two classes. Bad frames go to TA over connections of their own, and afterwards
// three things must still work: a half-sent request on another connection to TA, new requests to
// TA, and the other class TB.
TEST(WindowBus, MalformedFrameClosesOnlyThatConnection)
{
    BusPeer peer({QStringLiteral("serve"), QStringLiteral("TA"), QStringLiteral("TB")});
    ASSERT_NE(startServing(peer, QStringLiteral("TA")), 0u);
    ASSERT_NE(startServing(peer, QStringLiteral("TB")), 0u);
    const auto a = WindowBus::findWindow(QStringLiteral("TA"));
    ASSERT_TRUE(a);

    // A well-formed connection that stays open meanwhile, its request not yet complete.
    QLocalSocket patient;
    patient.connectToServer(socketFile(QStringLiteral("TA")));
    ASSERT_TRUE(patient.waitForConnected(2000));
    busframe::Request hello;
    const QByteArray helloFrame = busframe::encode(hello);
    // Five bytes are the length prefix and the first payload byte, so the endpoint has to keep an
    // unfinished frame for this connection while it closes others.
    patient.write(helloFrame.left(5));
    patient.flush();

    QByteArray good =
        busframe::encode(busframe::Request{busframe::RequestKind::Send, a->handle, 100, 1, 0, QByteArray("t")});
    // Each variant spoils one field of a frame that is otherwise valid, so a rejection can be put
    // down to that field. Byte 4 is the first one after the length prefix and holds the kind.
    QByteArray badKind = good;
    badKind[4] = 9;
    QByteArray badHasText = good;
    // The flag is at payload byte 29, after 1 byte of kind, 8 of handle, 4 of number and 8 each
    // for wParam and lParam. The text length follows at byte 30. A change to the frame layout has
    // to be followed here by hand.
    badHasText[4 + 29] = 2;
    QByteArray lengthMismatch = good;
    lengthMismatch[4 + 30] = 5; // claims 5 text bytes, carries 1
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"length beyond any frame", QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"length one beyond the largest request", framed(QByteArray(busframe::MaxRequestPayload + 1, '\0'))},
        {"unknown kind", badKind},
        {"text flag not 0 or 1", badHasText},
        {"text length disagrees with the frame", lengthMismatch},
        {"too short for the fields", framed(QByteArray(10, '\x02'))},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(closedAfter(QStringLiteral("TA"), row.bytes)) << row.name;

    // Completes the hello begun before the bad frames: bytes 5 onward join the five already sent.
    // The reply carries the handle of TA as its result, and sliced(4) steps over the length
    // prefix.
    patient.write(helloFrame.mid(5));
    patient.flush();
    ASSERT_TRUE(patient.waitForReadyRead(3000));
    const QByteArray reply = patient.readAll();
    const auto welcome = busframe::parseAnswer(QByteArrayView(reply).sliced(4));
    ASSERT_TRUE(welcome);
    EXPECT_EQ(WindowHandle(welcome->result), a->handle);

    EXPECT_EQ(WindowBus::send(*a, msg(100, 3))->result, 3);
    const auto b = WindowBus::findWindow(QStringLiteral("TB"));
    ASSERT_TRUE(b);
    EXPECT_EQ(WindowBus::send(*b, msg(100, 4))->result, 4);
}

// With wParam 5 the peer answers 201 with 5, the handler here adds 10, and the peer adds 1 for its
// answer to 104, which makes 16. If the inner send fails, -100 spoils the sum instead of leaving a
// plausible number.
TEST(WindowBus, SendIsServedWhileWaitingForItsAnswer)
{
    // The peer, handling 104, sends 200 back to this process, which is waiting inside send();
    // handling 200 here sends 201 to the peer, which is itself waiting inside send().
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    // Declared after the target its handler refers to, so the endpoint is gone before the target
    // is.
    WindowEndpoint mine(QStringLiteral("TMain"));
    int nested = 0;
    mine.setHandler([&](const BusMessage& m) -> BusAnswer {
        ++nested;
        if (m.number != 200)
            return {};
        const auto back = WindowBus::send(*target, msg(201, m.wParam), 5000);
        return {back ? back->result + 10 : -100, {}};
    });
    ASSERT_TRUE(mine.listen());
    const auto answer = WindowBus::send(*target, msg(104, 5, QByteArray("TMain")), 8000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 5 + 10 + 1);
    // The handler must run once, for 200 alone; a request delivered twice would show here even if
    // the sum came out right.
    EXPECT_EQ(nested, 1);
}

// Covers a std::thread and a QThread, neither of which runs an event loop. The worker also sends
// to TMain, which belongs to the main thread, so the main thread has to keep processing events
// until the worker is done.
TEST(WindowBus, SendWorksFromOtherThreads)
{
    BusPeer peer(serve(QStringLiteral("TPeer")));
    ASSERT_NE(startServing(peer, QStringLiteral("TPeer")), 0u);
    WindowEndpoint mine(QStringLiteral("TMain"));
    mine.setHandler([](const BusMessage& m) { return BusAnswer{qint64(m.wParam) + 1, "main"}; });
    ASSERT_TRUE(mine.listen());

    std::optional<BusAnswer> fromStdThread, toOwnProcess;
    // Atomic because both threads use it while they run. The two results need no lock: they are
    // read after join(), when the worker has ended.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        if (const auto t = WindowBus::findWindow(QStringLiteral("TPeer")))
            fromStdThread = WindowBus::send(*t, msg(100, 11, QByteArray("w")), 5000);
        // An endpoint of the GUI thread of this very process: served by its event loop.
        if (const auto t = WindowBus::findWindow(QStringLiteral("TMain")))
            toOwnProcess = WindowBus::send(*t, msg(1, 41), 5000);
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    ASSERT_TRUE(fromStdThread);
    EXPECT_EQ(fromStdThread->result, 11);
    EXPECT_EQ(fromStdThread->text, "w");
    ASSERT_TRUE(toOwnProcess);
    EXPECT_EQ(toOwnProcess->result, 42);
    EXPECT_EQ(toOwnProcess->text, "main");

    std::optional<BusAnswer> fromQThread;
    QThread* qthread = QThread::create([&] {
        if (const auto t = WindowBus::findWindow(QStringLiteral("TPeer")))
            fromQThread = WindowBus::send(*t, msg(100, 12), 5000);
    });
    qthread->start();
    // Here the main thread blocks without processing events. That works because the target is in
    // another process; a send to TMain from this thread would go unanswered.
    ASSERT_TRUE(qthread->wait(20000));
    delete qthread;
    ASSERT_TRUE(fromQThread);
    EXPECT_EQ(fromQThread->result, 12);
}

// Sender and endpoint share a thread, so send() has to serve the endpoint itself while it waits,
// or it would block until its timeout.
TEST(WindowBus, SendToOwnEndpointOnTheSameThreadIsHandled)
{
    WindowEndpoint mine(QStringLiteral("TSelf"));
    mine.setHandler([](const BusMessage& m) { return BusAnswer{qint64(m.number), {}}; });
    ASSERT_TRUE(mine.listen());
    const auto t = WindowBus::findWindow(QStringLiteral("TSelf"));
    ASSERT_TRUE(t);
    EXPECT_EQ(WindowBus::send(*t, msg(1034))->result, 1034);
}

// The endpoint must survive being closed from inside its own handler. The answer returned after
// that is lost with the connection, so the sender gets nothing, and the same object can listen
// again later.
TEST(WindowBus, HandlerMayCloseItsOwnEndpoint)
{
    WindowEndpoint mine(QStringLiteral("TSelf"));
    mine.setHandler([&](const BusMessage&) {
        mine.close();
        return BusAnswer{1, {}};
    });
    ASSERT_TRUE(mine.listen());
    const auto t = WindowBus::findWindow(QStringLiteral("TSelf"));
    ASSERT_TRUE(t);
    EXPECT_EQ(WindowBus::send(*t, msg(1), 2000), std::nullopt); // closed before it could answer
    EXPECT_FALSE(mine.isListening());
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TSelf")), std::nullopt);
    ASSERT_TRUE(mine.listen());
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TSelf"))->handle, mine.handle());
}

// The exception must stay inside the endpoint. The sender gets a real answer with result 0, not
// the empty optional that stands for no answer.
TEST(WindowBus, HandlerExceptionAnswersZero)
{
    WindowEndpoint mine(QStringLiteral("TSelf"));
    mine.setHandler([](const BusMessage&) -> BusAnswer { throw std::runtime_error("boom"); });
    ASSERT_TRUE(mine.listen());
    const auto t = WindowBus::findWindow(QStringLiteral("TSelf"));
    ASSERT_TRUE(t);
    const auto answer = WindowBus::send(*t, msg(1), 2000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 0);
}

TEST(WindowBus, ConnectionsHeldOpenDoNotSwitchTheEndpointOff)
{
    // Each held connection costs the endpoint a file; with a limit of files in reach, serving
    // all of them would make accepting fail.
    WindowEndpoint mine(QStringLiteral("TMine"));
    answerWParamPlusOne(mine);
    ASSERT_TRUE(mine.listen());
    // The limit is set relative to the files now open, so the test does not depend on how many the
    // earlier tests or the test framework hold.
    const LoweredFileLimit limit(rlim_t(openFileCount() + 100));
    ASSERT_TRUE(limit.ok());

    BusPeer holder({QStringLiteral("hold"), QStringLiteral("TMine"), QStringLiteral("400")});
    const auto held = holder.waitWords("HELD", 60000);
    ASSERT_EQ(held.size(), 2);
    // All 400 connects have to succeed from the holder's side, although the endpoint keeps no more
    // than MaxEndpointConnections of them.
    EXPECT_EQ(held[0].toInt(), 400) << "connections made";
    EXPECT_EQ(held[1].toInt(), 0) << "connections refused";
    EXPECT_LE(mine.connectionCount(), MaxEndpointConnections);

    EXPECT_TRUE(mine.isListening());
    const auto found = WindowBus::findWindow(QStringLiteral("TMine"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, mine.handle());
    BusPeer sender({QStringLiteral("send"), QStringLiteral("TMine"), QStringLiteral("7"), QStringLiteral("41")});
    // Counting the connections is not enough: a newcomer must get through while the holder is
    // still connected. 41 + 1 gives 42, and "=" is the empty answer text.
    EXPECT_EQ(sender.waitLine("ANSWER"), QByteArray("ANSWER 42 ="));
}

TEST(WindowBus, UnderALowFileLimitHeldConnectionsLeaveTheProgramFilesOfItsOwn)
{
    // Forty files more than the process has open, as under "ulimit -n 40", and a peer that
    // holds two hundred connections: the endpoint serves a few and leaves the rest of the
    // limit to the program (a write-back, the display), and still answers.
    WindowEndpoint mine(QStringLiteral("TMine"));
    answerWParamPlusOne(mine);
    ASSERT_TRUE(mine.listen());
    // As in the test below: UBSan meets the notifier's type before the files run short.
    QSocketNotifier typeSeen(QSocketNotifier::Read);
    typeSeen.setEnabled(false);
    const LoweredFileLimit limit(rlim_t(openFileCount() + 40));
    ASSERT_TRUE(limit.ok());
    EXPECT_LT(endpointConnectionCap(), MaxEndpointConnections);

    BusPeer holder({QStringLiteral("hold"), QStringLiteral("TMine"), QStringLiteral("200")});
    ASSERT_EQ(holder.waitWords("HELD", 60000).size(), 2);
    // Lets the endpoint deal with connection events that are still waiting before its count is
    // read.
    QCoreApplication::processEvents();
    EXPECT_LE(mine.connectionCount(), endpointConnectionCap());
    std::vector<int> own;
    // The size is tested before open(), so the loop stops at 16 files without opening a
    // seventeenth that nobody would close. Fewer than 16 means the endpoint used up the program's
    // share.
    for (int fd; own.size() < 16 && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        own.push_back(fd);
    EXPECT_EQ(own.size(), 16u) << "files left to the program while the peer holds its connections";
    for (const int fd : own)
        ::close(fd);

    BusPeer sender({QStringLiteral("send"), QStringLiteral("TMine"), QStringLiteral("7"), QStringLiteral("41")});
    EXPECT_EQ(sender.waitLine("ANSWER"), QByteArray("ANSWER 42 ="));
}

// Below the maximum the expected caps fit half of what the limit leaves above 24: (100 - 24) / 2 =
// 38, (40 - 24) / 2 = 8, (26 - 24) / 2 = 1. A limit of 10 would go below zero, and there the cap
// stays at 1 so that the endpoint can still serve someone.
TEST(WindowBus, TheConnectionCapFollowsTheFileLimit)
{
    const struct {
        int limit;
        int cap;
    } cases[] = {{1024, MaxEndpointConnections}, {152, MaxEndpointConnections}, {100, 38}, {40, 8}, {26, 1}, {10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(endpointConnectionCap(c.limit), c.cap) << c.limit;
}

// Running out of files must delay a waiting connection, not lose it or end the listening. The
// client connects while accept() cannot get a descriptor, and after files are free again the same
// connection has to be welcomed.
TEST(WindowBus, EndpointOutlastsAMomentWithoutFreeFiles)
{
    WindowEndpoint mine(QStringLiteral("TMine"));
    ASSERT_TRUE(mine.listen());
    // UBSan checks the type behind a member call by opening a pipe the first time it meets
    // that type; with no file left it could not, so it meets the endpoint's notifier type now.
    QSocketNotifier typeSeen(QSocketNotifier::Read);
    typeSeen.setEnabled(false);
    int client = -1;
    {
        // Every file this process may open is taken while a peer waits to be accepted.
        const LoweredFileLimit limit(rlim_t(openFileCount() + 8));
        ASSERT_TRUE(limit.ok());
        std::vector<int> hoard;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            hoard.push_back(fd);
        // Kept at once, because the close() and socket calls that follow may change errno.
        const int exhausted = errno;
        // The client socket is made before the last file went, so it comes out of the hoard.
        if (!hoard.empty()) {
            ::close(hoard.back());
            // The number just closed is the single free one, and the client socket takes it.
            // Connecting needs no accept, as the kernel queues the connection, so the client is
            // ready while the endpoint has no descriptor for its own side.
            hoard.pop_back();
            client = rawConnection(QStringLiteral("TMine"));
        }
        QTest::qWait(300); // the endpoint finds no file to accept the connection with
        // The hoard is released before the assertions. An ASSERT returns from the test, and
        // leaving earlier would keep these files open for the tests after it.
        for (const int fd : hoard)
            ::close(fd);
        ASSERT_EQ(exhausted, EMFILE);
        ASSERT_GE(client, 0);
    }
    // By now the old limit is back, as the block has ended. The hello goes out on the connection
    // made during the shortage, not on a fresh one.
    const auto answer = helloOn(client, 5000);
    ::close(client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, busframe::AnswerKind::Welcome);
    EXPECT_EQ(WindowHandle(answer->result), mine.handle());
    EXPECT_TRUE(mine.isListening());
    const auto found = WindowBus::findWindow(QStringLiteral("TMine"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, mine.handle());
}

// Goes through three states: the file is removed and ours makes it again, another endpoint takes
// the name and ours must yield, that endpoint dies and ours returns. The handle stays the same
// throughout, so targets found earlier remain valid.
TEST(WindowBus, EndpointClaimsItsNameAgainWhenItsSocketFileGoes)
{
    WindowEndpoint mine(QStringLiteral("TMine"));
    ASSERT_TRUE(mine.listen());
    const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("TMine")));
    ASSERT_EQ(::unlink(path.constData()), 0);
    EXPECT_TRUE(qm::test::waitFor(
        [&] {
            // A short timeout per lookup lets waitFor try many times within its 5 s; before the
            // endpoint has made the file again a lookup finds nothing.
            const auto found = WindowBus::findWindow(QStringLiteral("TMine"), 300);
            return found && found->handle == mine.handle();
        },
        5000));

    // Another live endpoint that took the name meanwhile keeps it: ours never removes its file.
    // Waiting for the peer without running this thread's events keeps ours from claiming first.
    ASSERT_EQ(::unlink(path.constData()), 0);
    BusPeer peer(serve(QStringLiteral("TMine")));
    QElapsedTimer t;
    t.start();
    // startServing is not used here because its wait serves this thread's endpoints, and ours
    // could then win the name. Waiting on the process alone leaves our endpoint idle until the
    // peer is ready.
    while (!peer.process().canReadLine() && t.elapsed() < 10000)
        peer.process().waitForReadyRead(100);
    // Read straight from the process, the line still has its first word, so the handle is at index
    // 2 here and not at 1 as in startServing.
    const QList<QByteArray> ready = peer.process().readLine().trimmed().split(' ');
    ASSERT_EQ(ready.size(), 3);
    ASSERT_EQ(ready[0], QByteArray("READY"));
    const WindowHandle theirs = ready[2].toULongLong();
    QTest::qWait(2500); // ours checks its socket file every second meanwhile
    EXPECT_FALSE(mine.isListening());
    const auto found = WindowBus::findWindow(QStringLiteral("TMine"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, theirs);

    // When that one dies, ours takes the name back from the stale socket it left.
    peer.killHard();
    EXPECT_TRUE(qm::test::waitFor(
        [&] {
            const auto back = WindowBus::findWindow(QStringLiteral("TMine"), 300);
            return back && back->handle == mine.handle();
        },
        5000));
    EXPECT_TRUE(mine.isListening());
}

TEST(WindowBus, APeerThatDoesNotTakeItsAnswersIsHeldBackAndDropped)
{
    WindowEndpoint mine(QStringLiteral("TMine"));
    answerWParamPlusOne(mine);
    ASSERT_TRUE(mine.listen());
    qint64 peak = 0;
    // Waits like waitFor but records the largest buffered size at every check. All waiting in this
    // test goes through it while the flood runs, since a plain wait could miss the peak.
    const auto sampleUntil = [&](const std::function<bool()>& done, int timeoutMs) {
        return qm::test::waitFor(
            [&] {
                peak = std::max(peak, mine.bufferedBytes());
                return done();
            },
            timeoutMs);
    };

    // Hello frames without end, and the answers never read: 64 MB would take about 26 MB of
    // answers here if they were all kept.
    constexpr qint64 Flood = 64ll << 20;
    BusPeer flood({QStringLiteral("flood"), QStringLiteral("TMine"), QString::number(Flood)});
    sampleUntil([&] { return mine.connectionCount() == 1 && mine.bufferedBytes() > 0; }, 10000);
    // The condition is never met on purpose: this watches the buffer for a full second while the
    // flood goes on.
    sampleUntil([] { return false; }, 1000);

    // Meanwhile a peer that reads its answers is served as ever.
    BusPeer sender({QStringLiteral("send"), QStringLiteral("TMine"), QStringLiteral("7"), QStringLiteral("5")});
    EXPECT_TRUE(sampleUntil([&] { return sender.process().canReadLine(); }, 10000));
    EXPECT_EQ(sender.waitLine("ANSWER"), QByteArray("ANSWER 6 ="));

    EXPECT_TRUE(sampleUntil([&] { return flood.process().canReadLine(); }, 30000));
    // A line is already known to be there or the long wait has failed, so a second is enough. The
    // number in it is below Flood when the peer was cut off before it had written everything.
    const auto dropped = flood.waitWords("DROPPED", 1000);
    ASSERT_EQ(dropped.size(), 1) << "the flooding peer was not dropped";
    EXPECT_LT(dropped[0].toLongLong(), Flood);
    // 131072 bytes is tiny against the roughly 26 MB of answers, so an endpoint that kept on
    // reading and queueing would go far past it.
    EXPECT_LT(peak, 128 * 1024) << "bytes held for one peer";
    EXPECT_TRUE(sampleUntil([&] { return mine.connectionCount() == 0; }, 5000));
    const auto target = WindowBus::findWindow(QStringLiteral("TMine"));
    ASSERT_TRUE(target);
    const auto answer = WindowBus::send(*target, msg(1, 9));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 10);
}

// The counterpart of the flood test: a peer that is slow but does read must not be dropped. No
// handler is set, as the endpoint answers hello frames itself.
TEST(WindowBus, APeerThatReadsLateGetsEveryAnswer)
{
    // Reading stops while its answers pile up and resumes when it takes them; nothing is lost.
    WindowEndpoint mine(QStringLiteral("TMine"));
    ASSERT_TRUE(mine.listen());
    // A hello frame is 36 bytes (4 of length, 30 of fields, 2 of text length) and a welcome 15 (4
    // of length, 1 of kind, 8 of result, 2 of text length), so 40000 make 1440000 bytes one way
    // and 600000 the other. That is well beyond what the endpoint buffers for one peer in the test
    // above.
    constexpr int Count = 40000; // about 1.5 MB of requests, 600 KB of answers
    BusPeer reader({QStringLiteral("late-reader"), QStringLiteral("TMine"), QString::number(Count)});
    EXPECT_EQ(reader.waitWords("WELCOMED", 60000), QList<QByteArray>{QByteArray::number(Count)});
}

TEST(WindowBus, PeersOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const uid_t nobody = 65534;

    // This side as the endpoint: a connection whose peer is another user is closed unanswered.
    // The other user can reach the socket only through folders opened up for this test.
    WindowEndpoint mine(QStringLiteral("TMain"));
    ASSERT_TRUE(mine.listen());
    const QString sandbox = qm::test::sandboxDir();
    // Both paths are worked out before the modes change, because a folder open to others is
    // refused, as the 0755 case shows, and would then give no path.
    const QString socket = socketFile(QStringLiteral("TMain"));
    const QStringList opened{sandbox, sandbox + QStringLiteral("/runtime"), WindowBus::endpointFolder()};
    for (const auto& folder : opened)
        ::chmod(QFile::encodeName(folder).constData(), 0711);
    ::chmod(QFile::encodeName(socket).constData(), 0777);
    // Uid 0 is the control: being answered over the same path shows that the other user was turned
    // away for the uid and not because the socket was out of reach.
    for (const auto& [uid, expected] : {std::pair{nobody, "CLOSED"}, std::pair{uid_t(0), "ANSWERED"}}) {
        BusPeer other({QStringLiteral("hello-as-user"), QString::number(uid), socket});
        EXPECT_EQ(other.waitLine(""), expected) << "uid " << uid;
    }
    // The folders have to be private again before the second half, which needs the endpoint folder
    // to be accepted.
    for (const auto& folder : opened)
        ::chmod(QFile::encodeName(folder).constData(), 0700);

    // This side as the sender: a socket file of another user is not a window.
    BusPeer peer(serve(QStringLiteral("TPeer")));
    ASSERT_NE(startServing(peer, QStringLiteral("TPeer")), 0u);
    const QByteArray path = QFile::encodeName(socketFile(QStringLiteral("TPeer")));
    // The peer goes on serving and just the owner of its file changes. Being found again after the
    // owner is restored shows that the ownership alone made the difference.
    ASSERT_EQ(::chown(path.constData(), nobody, nobody), 0);
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TPeer")), std::nullopt);
    EXPECT_FALSE(WindowBus::endpointExists(QStringLiteral("TPeer")));
    ASSERT_EQ(::chown(path.constData(), 0, 0), 0);
    EXPECT_TRUE(WindowBus::findWindow(QStringLiteral("TPeer")));
}

// Checks the frame code without a socket: splitting a stream into frames, reading back what was
// encoded, and refusing payloads whose size does not match their fields.
TEST(BusFrame, RoundTripsAndRejectsMalformedPayloads)
{
    busframe::Request r{busframe::RequestKind::Send, 0xFEDCBA9876543210ull, 1045, 1, 2, QByteArray("GO,12")};
    const QByteArray frame = busframe::encode(r);
    // One whole frame and the first three bytes of the next. takeFrame removes what it returns and
    // leaves the rest, and three bytes are not even a full length prefix, so the second call asks
    // for more.
    QByteArray buffer = frame + frame.left(3);
    QByteArray payload;
    ASSERT_EQ(busframe::takeFrame(buffer, busframe::MaxRequestPayload, payload), busframe::Split::Frame);
    EXPECT_EQ(buffer, frame.left(3));
    EXPECT_EQ(busframe::takeFrame(buffer, busframe::MaxRequestPayload, payload), busframe::Split::NeedMore);
    const auto back = busframe::parseRequest(QByteArrayView(frame).sliced(4));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->target, r.target);
    EXPECT_EQ(back->number, 1045u);
    EXPECT_EQ(back->text, r.text);

    const QByteArray body = frame.mid(4);
    // One byte short, one byte extra and nothing at all: the text length has to account for the
    // payload exactly, so trailing bytes are an error and are not ignored.
    EXPECT_FALSE(busframe::parseRequest(body.left(body.size() - 1)));
    EXPECT_FALSE(busframe::parseRequest(body + 'x'));
    EXPECT_FALSE(busframe::parseRequest({}));

    // encode() cuts the 300 bytes to MaxAnswerText instead of failing, and the negative result has
    // to keep its sign on the way through.
    busframe::Answer a{busframe::AnswerKind::Answer, -5, QByteArray(300, 'z')};
    const auto answer = busframe::parseAnswer(QByteArrayView(busframe::encode(a)).sliced(4));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, -5);
    EXPECT_EQ(answer->text.size(), busframe::MaxAnswerText);
    QByteArray tooLong = busframe::encode(busframe::Answer{busframe::AnswerKind::Answer, 1, {}}).mid(4);
    // The text length sits at payload byte 9, after 1 byte of kind and 8 of result. It is set to
    // 255 and 255 bytes are added, so the lengths agree and the size limit is the sole reason to
    // refuse.
    qToLittleEndian<quint16>(255, tooLong.data() + 9);
    tooLong += QByteArray(255, 'y');
    EXPECT_FALSE(busframe::parseAnswer(tooLong));
}

// Lookup, sends and post all go over one connection, seen as a count of 1 on the endpoint's side.
// The end of the inner scope must not close it, as the outer scope still uses it.
TEST(WindowBusConnectionScope, RequestsInAScopeShareOneConnectionClosedWithTheScope)
{
    WindowEndpoint mine(QStringLiteral("TScope"));
    answerWParamPlusOne(mine);
    ASSERT_TRUE(mine.listen());
    {
        const WindowBus::ConnectionScope scope;
        const auto target = WindowBus::findWindow(QStringLiteral("TScope"));
        ASSERT_TRUE(target);
        EXPECT_EQ(target->handle, mine.handle());
        for (quint64 i = 0; i < 5; ++i)
            EXPECT_EQ(WindowBus::send(*target, msg(100, i))->result, qint64(i) + 1);
        EXPECT_TRUE(WindowBus::post(*target, msg(100, 7)));
        EXPECT_EQ(mine.connectionCount(), 1);
        {
            const WindowBus::ConnectionScope inner; // an inner scope takes the same connection
            EXPECT_EQ(WindowBus::send(*target, msg(100, 8))->result, 9);
        }
        EXPECT_EQ(mine.connectionCount(), 1);
        EXPECT_EQ(WindowBus::send(*target, msg(100, 9))->result, 10);
    }
    // The endpoint learns of the closed connection through its events, so the count falls to 0 a
    // little later and has to be waited for.
    EXPECT_TRUE(qm::test::waitFor([&] { return mine.connectionCount() == 0; }, 5000));
}

// The kept connection is dead after close(), but the next send must not fail for that: it connects
// anew and gives 2 + 1 = 3. The old target still fits because listening again keeps the handle.
TEST(WindowBusConnectionScope, AConnectionTheEndpointDroppedIsReplaced)
{
    WindowEndpoint mine(QStringLiteral("TScope"));
    answerWParamPlusOne(mine);
    ASSERT_TRUE(mine.listen());
    const WindowBus::ConnectionScope scope;
    const auto target = WindowBus::findWindow(QStringLiteral("TScope"));
    ASSERT_TRUE(target);
    EXPECT_EQ(WindowBus::send(*target, msg(100, 1))->result, 2);
    // Closing drops every connection; the handle stays the endpoint's.
    mine.close();
    ASSERT_TRUE(mine.listen());
    EXPECT_EQ(WindowBus::send(*target, msg(100, 2))->result, 3);
    EXPECT_EQ(WindowBus::findWindow(QStringLiteral("TScope"))->handle, mine.handle());
}

// With wParam 4 the inner message 2 gives 5 and the handler multiplies by 10, hence 50. If the
// inner send waited on the busy connection it would time out after 2 s and the answer would be -1.
TEST(WindowBusConnectionScope, ASendFromAHandlerWhileTheKeptConnectionWaitsGetsItsOwn)
{
    // The endpoint serves the frames of one connection in turn: a message the handler of the
    // first sends to the same endpoint could not be served on the first one's connection.
    WindowEndpoint mine(QStringLiteral("TScope"));
    // Filled in after listen(), since the endpoint cannot be found earlier. The handler holds a
    // reference to it, so it has to be set before the first message 1 is sent.
    std::optional<WindowTarget> self;
    mine.setHandler([&](const BusMessage& m) -> BusAnswer {
        if (m.number != 1)
            return {qint64(m.wParam) + 1, {}};
        const auto inner = WindowBus::send(*self, msg(2, m.wParam), 2000);
        return {inner ? inner->result * 10 : -1, {}};
    });
    ASSERT_TRUE(mine.listen());
    const WindowBus::ConnectionScope scope;
    self = WindowBus::findWindow(QStringLiteral("TScope"));
    ASSERT_TRUE(self);
    const auto answer = WindowBus::send(*self, msg(1, 4), 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 50);
    EXPECT_EQ(WindowBus::send(*self, msg(2, 6))->result, 7);
}

// The sum is again 5 + 10 + 1 = 16. The plain requests before and after, with 3 and 4, show that
// the nested exchange neither mixes up answers nor leaves the scope unable to send.
TEST(WindowBusConnectionScope, APeerSendingBackWhileItIsAskedIsServed)
{
    // As SendIsServedWhileWaitingForItsAnswer, with the requests to the peer in a scope: the
    // answer to 200 sends 201 while the kept connection waits for the answer to 104.
    BusPeer peer(serve(QStringLiteral("TPeer")));
    const auto target = servedWindow(peer, QStringLiteral("TPeer"));
    ASSERT_TRUE(target);
    WindowEndpoint mine(QStringLiteral("TMain"));
    mine.setHandler([&](const BusMessage& m) -> BusAnswer {
        if (m.number != 200)
            return {};
        const auto back = WindowBus::send(*target, msg(201, m.wParam), 5000);
        return {back ? back->result + 10 : -100, {}};
    });
    ASSERT_TRUE(mine.listen());
    const WindowBus::ConnectionScope scope;
    EXPECT_EQ(WindowBus::send(*target, msg(100, 3))->result, 3);
    const auto answer = WindowBus::send(*target, msg(104, 5, QByteArray("TMain")), 8000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 5 + 10 + 1);
    EXPECT_EQ(WindowBus::send(*target, msg(100, 4))->result, 4);
}
