// The record of the conversation: one line per received message, written at once.
#include "support/Printers.h"
#include "support/StandinProcess.h"
#include <QElapsedTimer>

#include <QCoreApplication>

using namespace qm;
using namespace qm::test;

// Checks the record of received messages: number, two parameters, sender's pid and, if the message
// has one, its text, separated by tabs. The first test compares the lines of the record in order;
// the second starts the program itself and reads a line from its standard output.
TEST(StandinRecord, OneLinePerMessageWithSenderAndText)
{
    Standin s;
    ASSERT_TRUE(s.startWith("[context]\nkind=4\n"));
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    s.send(comms::ContextKind);
    s.send(comms::LibraryLogPath, QByteArray("FSAMPLE,3"));
    // Tab, backslash, CR and LF are escaped, so such a text still fills one field of one line. It
    // is sent as CP932 and recorded as UTF-8.
    s.send(comms::LibraryLogPath, cp932::fromUnicode(u"表\tソ\\x\r\n"));
    // Empty text differs from no text: this line ends in a tab, the one for ContextKind does not.
    s.send(comms::LibraryLogPath, QByteArray());
    BusMessage posted;
    posted.number = comms::CloseNotice;
    // Too large for 32 bits, so a narrowed value would show.
    posted.lParam = 123456789012345ULL;
    ASSERT_TRUE(WindowBus::post(s.window(), posted));
    // A post does not wait for its handler: let it land before the next message.
    QElapsedTimer t;
    t.start();
    while (s.recordLines().size() < 5 && t.elapsed() < 10000)
        QThread::msleep(10);
    s.send(comms::Announce);

    const QList<QByteArray> expected = {
        "1037\t0\t0\t" + pid,
        "1045\t0\t0\t" + pid + "\tFSAMPLE,3",
        "1045\t0\t0\t" + pid + "\t表\\tソ\\\\x\\r\\n",
        "1045\t0\t0\t" + pid + "\t",
        "1024\t0\t123456789012345\t" + pid,
        "1032\t0\t0\t" + pid,
    };
    // Each line is in the file as soon as the message was answered.
    EXPECT_EQ(s.recordLines(), expected);
    EXPECT_EQ(s.stop(), 0);
}

TEST(StandinRecord, RecordsToStandardOutput)
{
    QProcess p;
    const QString manifest = writeSandboxFile(QStringLiteral("m.ini"), "[context]\nkind=19\n");
    p.start(programPath(QStringLiteral("tidewire-standin")),
            {QStringLiteral("--manifest"), manifest, QStringLiteral("--record"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted());
    std::optional<WindowTarget> w;
    QElapsedTimer t;
    t.start();
    // A started process may not have its window yet, so the test polls for it.
    while (!(w = WindowBus::findWindow(comms::TidewireWindowClass)) && t.elapsed() < 15000)
        QThread::msleep(20);
    ASSERT_TRUE(w);
    BusMessage m;
    m.number = comms::TreeReadNotice;
    ASSERT_TRUE(WindowBus::send(*w, m));
    QByteArray out;
    t.restart();
    // Output may arrive in pieces. The process is still running here, so the line cannot have
    // waited for its exit.
    while (!out.contains('\n') && t.elapsed() < 10000) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    EXPECT_EQ(out, "1031\t0\t0\t" + QByteArray::number(QCoreApplication::applicationPid()) + "\n");
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
}
