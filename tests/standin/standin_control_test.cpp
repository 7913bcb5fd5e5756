// Changing what tidewire-standin serves while it runs, and its life as a process.
#include "support/Printers.h"
#include "support/StandinProcess.h"
#include <QElapsedTimer>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

// The filefind preset has no forum key on purpose of the lookup below: after switching to it,
// ForumGo must have no answer. The libraries section answers for FSAMPLE,3 alone, so any other
// library has to be added by a command.
const QByteArray Manifest = "[context]\n"
                            "kind=4\n"
                            "forum=FSAMPLE\n"
                            "library=3\n"
                            "log=/a/LIB03.LOG\n"
                            "[context filefind]\n"
                            "kind=19\n"
                            "forumTitle=ファイル検索\n"
                            "log=/a/FIND.LOG\n"
                            "library=0\n"
                            "[libraries]\n"
                            "FSAMPLE,3=/a/LIB03.LOG\n";

} // namespace

TEST(StandinControl, ContextChangesWhileRunning)
{
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    // Both 表 and ソ end in the byte 0x5C in CP932, so a path treated as plain bytes with
    // backslashes would come back changed.
    EXPECT_TRUE(s.control(QStringLiteral("context.log=/b/表ソ.LOG")));
    EXPECT_EQ(s.text(comms::LogFilePath), cp932::fromUnicode(u"/b/表ソ.LOG"));
    EXPECT_TRUE(s.control(QStringLiteral("context.library=LIB"))) << "a library number that is not a number";
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("LIB"));
    // An empty kind is accepted and shows up as the numeric result 0.
    EXPECT_TRUE(s.control(QStringLiteral("context.kind=")));
    EXPECT_EQ(s.send(comms::ContextKind)->result, 0);
    // 257 does not fit in one byte; cut down to a byte it would come back as 1.
    EXPECT_TRUE(s.control(QStringLiteral("context.closeNotice=257")));
    EXPECT_EQ(s.send(comms::CloseNoticeWanted)->result, 257);
    EXPECT_FALSE(s.control(QStringLiteral("context.closeNotice=yes")));
    EXPECT_EQ(s.send(comms::CloseNoticeWanted)->result, 257) << "a refused command changes nothing";

    EXPECT_TRUE(s.control(QStringLiteral("context=filefind")));
    EXPECT_EQ(s.text(comms::ContextKind), QByteArray("19"));
    EXPECT_EQ(s.text(comms::ForumTitle), cp932::fromUnicode(u"ファイル検索"));
    EXPECT_EQ(s.text(comms::ForumGo), std::nullopt) << "a preset replaces the whole context";
    QString reply;
    EXPECT_FALSE(s.control(QStringLiteral("context=nothing"), &reply));
    EXPECT_TRUE(reply.contains(QStringLiteral("nothing")));
}

TEST(StandinControl, LibrariesScriptNameAndProcessCheck)
{
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    EXPECT_TRUE(s.control(QStringLiteral("library.FSAMPLE,9=/a/LIB09.LOG")));
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,9")), QByteArray("/a/LIB09.LOG"));
    // An empty value takes the library away, even though the manifest listed it: the question then
    // gets no answer instead of an empty path.
    EXPECT_TRUE(s.control(QStringLiteral("library.FSAMPLE,3=")));
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,3")), std::nullopt);
    EXPECT_TRUE(s.control(QStringLiteral("scriptName=MY.PAD")));
    EXPECT_EQ(s.text(comms::ScriptName), QByteArray("MY.PAD"));
    EXPECT_TRUE(s.control(QStringLiteral("processCheck=other")));
    // The test process is the one asking, so its own process ID is the value that must not come
    // back.
    EXPECT_NE(s.send(comms::ProcessCheck)->result, QCoreApplication::applicationPid());
    EXPECT_FALSE(s.control(QStringLiteral("processCheck=maybe")));
    EXPECT_FALSE(s.control(QStringLiteral("bogus")));
}

TEST(StandinControl, ClientModeChangesTheRunningStandin)
{
    QByteArray out, err;
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"), {QStringLiteral("--control"), QStringLiteral("quit")},
                         &out, &err),
              3)
        << "no stand-in running";

    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"),
                         {QStringLiteral("--control"), QStringLiteral("context.forum=FTOOLS"),
                          QStringLiteral("--control"), QStringLiteral("context.libraryTitle=ソフト表")},
                         &out, &err),
              0)
        << err.toStdString();
    // Several commands may go in one call; each one accepted prints its own "ok" line.
    EXPECT_EQ(out, "ok\nok\n");
    EXPECT_EQ(s.text(comms::ForumGo), QByteArray("FTOOLS"));
    EXPECT_EQ(s.text(comms::LibraryTitle), cp932::fromUnicode(u"ソフト表"));
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"), {QStringLiteral("--control"), QStringLiteral("bogus")},
                         &out, &err),
              1);
    EXPECT_TRUE(err.contains("unknown command")) << err.toStdString();
}

TEST(StandinControl, SendsAndPostsToAnotherWindow)
{
    // The test plays Quillmap's window: the stand-in sends it the activation message.
    QList<BusMessage> received;
    WindowEndpoint quillmap(comms::QuillmapWindowClass);
    // The handler holds received by reference, so the list is declared before the endpoint and
    // outlives it.
    quillmap.setHandler([&](const BusMessage& m) {
        received.append(m);
        return BusAnswer{7, "done"};
    });
    ASSERT_TRUE(quillmap.listen());
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));

    QString reply;
    EXPECT_TRUE(s.control(QStringLiteral("send=TQmapMain,1124"), &reply));
    // The reply carries the handler's own 7 and "done", so the handler has run before control()
    // returns and the message can be checked without waiting.
    EXPECT_EQ(reply, QStringLiteral("result=7 text=done"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].number, quint32(comms::ActivateMessage));
    EXPECT_EQ(received[0].senderPid, s.pid());

    // The fields are window, number, wParam, lParam and text. Only the first four commas separate,
    // so the text "a,b" arrives whole.
    EXPECT_TRUE(s.control(QStringLiteral("post=TQmapMain,1124,1,2,a,b"), &reply));
    EXPECT_EQ(reply, QStringLiteral("posted"));
    QElapsedTimer t;
    t.start();
    // "posted" comes back without waiting for the handler. The test has to run its own event loop
    // until the message is delivered, for up to 10 seconds.
    while (received.size() < 2 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].wParam, 1u);
    EXPECT_EQ(received[1].lParam, 2u);
    EXPECT_EQ(received[1].text, QByteArray("a,b"));

    EXPECT_FALSE(s.control(QStringLiteral("send=TNoSuchWindow,1124"), &reply));
    EXPECT_TRUE(reply.contains(QStringLiteral("no window")));
    // A window name without a message number is refused, even though that window exists.
    EXPECT_FALSE(s.control(QStringLiteral("send=TQmapMain"), &reply));
}

TEST(StandinControl, AnArmedCommandRunsBeforeTheNextMessageOfItsNumberIsAnswered)
{
    // The test plays Quillmap: the activation comes while it waits for a library's log path.
    QList<BusMessage> received;
    WindowEndpoint quillmap(comms::QuillmapWindowClass);
    quillmap.setHandler([&](const BusMessage& m) {
        received.append(m);
        return BusAnswer{1, {}};
    });
    ASSERT_TRUE(quillmap.listen());
    Standin s;
    ASSERT_TRUE(s.startWith(Manifest));
    // Only the first '=' ends the "on.1045" part; the rest, with its own '=', is the armed
    // command. Commands armed for one number queue up in order, and each message of that number
    // takes one.
    ASSERT_TRUE(s.control(QStringLiteral("on.1045=send=TQmapMain,1124")));
    ASSERT_TRUE(s.control(QStringLiteral("on.1045=context.library=9")));

    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,3")), QByteArray("/a/LIB03.LOG"));
    ASSERT_EQ(received.size(), 1) << "sent before the answer came";
    EXPECT_EQ(received[0].number, quint32(comms::ActivateMessage));
    // Asking for the library number is another message, so it does not use up the second command,
    // and the library is still 3.
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("3")) << "the second command waits for its own message";

    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,3")), QByteArray("/a/LIB03.LOG"));
    EXPECT_EQ(s.text(comms::LibraryNumber), QByteArray("9"));
    // The third question finds the queue empty: it is answered as usual and sends nothing more.
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,3")), QByteArray("/a/LIB03.LOG"));
    EXPECT_EQ(received.size(), 1) << "each armed command runs once";

    QString reply;
    EXPECT_FALSE(s.control(QStringLiteral("on.2000=quit"), &reply)) << "control messages arm nothing";
    EXPECT_FALSE(s.control(QStringLiteral("on.x=quit")));
    EXPECT_FALSE(s.control(QStringLiteral("on.1045=")));
}

TEST(StandinControl, EndsCleanlyAndRemovesItsWindow)
{
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal);
        Standin s;
        ASSERT_TRUE(s.startWith(Manifest));
        if (bySignal) {
            EXPECT_EQ(s.stop(), 0);
        } else {
            EXPECT_TRUE(s.control(QStringLiteral("quit")));
            // The exit code means something only once the process has ended, so the wait comes
            // first.
            EXPECT_TRUE(s.waitForExit());
            EXPECT_EQ(s.process().exitCode(), 0);
        }
        EXPECT_FALSE(WindowBus::findWindow(comms::TidewireWindowClass));
        // The lookup on the bus and the endpoint's file are checked separately, so a file left on
        // disk would be noticed even if the window can no longer be found.
        EXPECT_FALSE(QFile::exists(WindowBus::endpointFolder() + QStringLiteral("/TTidewireMain")));
    }
}

TEST(StandinControl, RefusesASecondStandinAndBadManifests)
{
    Standin first;
    ASSERT_TRUE(first.startWith(Manifest));
    QByteArray out, err;
    const QString path = sandboxDir() + QStringLiteral("/manifest.ini");
    // Exit code 2 is shared with the bad manifests below, so the error text is what tells the
    // causes apart.
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"), {QStringLiteral("--manifest"), path}, &out, &err), 2);
    EXPECT_TRUE(err.contains("another TTidewireMain")) << err.toStdString();
    EXPECT_EQ(first.text(comms::ForumGo), QByteArray("FSAMPLE")) << "the first one still serves";
    EXPECT_EQ(first.stop(), 0);

    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"[context]\nkind=4\ncolour=red\n", "line 3: unknown key 'colour'"},
        {"kind=4\n", "line 1: key outside a section"},
        {"[contexts]\n", "line 1: unknown section"},
        {"[entry a]\nparent=b\n", "line 2: parent 'b' is not an earlier entry"},
        {"[entry a]\n[entry a]\n", "line 2: entry id 'a' used twice"},
        {"[entry a]\nkind=zero\n", "line 2: 'zero' is not a decimal integer"},
        {"[tidewire]\nprocessCheck=me\n", "line 2: processCheck"},
        {"[folders]\nLogFolder\n", "line 2: expected key=value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QString bad = writeSandboxFile(QStringLiteral("bad.ini"), c.text);
        EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"), {QStringLiteral("--manifest"), bad}, &out, &err), 2);
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"),
                         {QStringLiteral("--manifest"), sandboxDir() + QStringLiteral("/none.ini")}, &out, &err),
              2);
    EXPECT_TRUE(err.contains("cannot read manifest")) << err.toStdString();
    // Starting with no arguments at all is refused with the same code.
    EXPECT_EQ(runProgram(QStringLiteral("tidewire-standin"), {}, &out, &err), 2);
}
