// bin/quillmap as a real process: one instance per user, the activation message from a second
// start, the termination signal's close path, the screenshot option.
#include "AppTestSupport.h"
#include "platform/BusPeer.h"

#include "comms/CommsMessages.h"
#include "platform/WindowBus.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

// A listing in a layout the program does not write (a quoted line, a blank line), so its
// write-back shows.
QString unusualListing(const QString& name)
{
    return writeListing(
        name, {cp932::fromUnicode(u"＞") + listingLine(2, "TWO.LZH"), "", listingLine(1, QStringLiteral("ワン.LZH"))});
}

QByteArray canonical()
{
    return listingLine(2, "TWO.LZH") + "\r\n" + listingLine(1, QStringLiteral("ワン.LZH")) + "\r\n";
}

using test::waitFor;

bool windowRuns() { return WindowBus::findWindow(comms::QuillmapWindowClass).has_value(); }

struct Program {
    QProcess process;
    explicit Program(const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(programPath(QStringLiteral("quillmap")), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

TEST(QuillmapProcess, SecondStartActivatesTheRunningInstanceAndExits)
{
    const QString path = unusualListing(QStringLiteral("logs/first.log"));
    const QByteArray original = readAll(path);
    Program first({path});
    ASSERT_TRUE(waitFor(windowRuns, StartTimeoutMs)) << "the first instance never answered";
    EXPECT_EQ(readAll(path), original);

    Program second({});
    ASSERT_TRUE(second.process.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    // The running instance handled 1124 before the second one ended: with no Tidewire to ask
    // for a new context, it closed its listing, writing it back.
    EXPECT_EQ(readAll(path), canonical());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(windowRuns());

    first.process.terminate();
    ASSERT_TRUE(first.process.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_FALSE(windowRuns());
}

// The window answers and its settings are written; the first show then needs a moment more.
bool waitForFirstShow()
{
    if (!waitFor(windowRuns, StartTimeoutMs))
        return false;
    if (!waitFor(
            [] {
                return Registry(QStringLiteral("Quillmap")).valueExists(QStringLiteral("Env"), QStringLiteral("Ver"));
            },
            StartTimeoutMs))
        return false;
    QTest::qWait(500);
    return true;
}

TEST(QuillmapProcess, TerminationSignalClosesThroughTheClosePath)
{
    const QString path = unusualListing(QStringLiteral("logs/term.log"));
    Program program({path});
    ASSERT_TRUE(waitForFirstShow()); // the listing is open once the first show has run
    program.process.terminate();     // SIGTERM
    ASSERT_TRUE(program.process.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(readAll(path), canonical());
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(own.readString(QStringLiteral("Env"), QStringLiteral("Width")), "500");
    EXPECT_EQ(own.readString(QStringLiteral("Env"), QStringLiteral("ColumnWidth0")), "300");
}

TEST(QuillmapProcess, ScreenshotOptionWritesAPictureAndCloses)
{
    const QString path = unusualListing(QStringLiteral("logs/shot.log"));
    const QString png = sandboxDir() + QStringLiteral("/shot.png");
    Program program({QStringLiteral("--screenshot"), png, path});
    ASSERT_TRUE(program.process.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(program.process.exitCode(), 0);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 500);
    EXPECT_EQ(readAll(path), canonical()); // closed the normal way
}

TEST(QuillmapProcess, TerminationSignalDuringTheFirstShowsBoxStillClosesThroughTheClosePath)
{
    // The inspector is to open at start and no Tidewire runs: the first show stops at the box
    // "Tidewireが起動していません" before its listing opens. The signal answers the box and
    // closes the window once the listing is open, so it is written back and the process ends.
    Registry(QStringLiteral("Quillmap")).writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), true);
    const QString path = unusualListing(QStringLiteral("logs/termbox.log"));
    Program program({path});
    ASSERT_TRUE(waitForFirstShow());
    program.process.terminate(); // SIGTERM
    ASSERT_TRUE(program.process.waitForFinished(20000)) << "the process kept running after the signal";
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(readAll(path), canonical());
}

TEST(QuillmapProcess, TerminationSignalKeepsAListingThatCannotBeWrittenBackInARecoveryFile)
{
    // The log's folder goes away while the program runs: at the signal the listing goes to the
    // user's state folder, the path is told on standard error, and the program ends.
    const QString state = sandboxDir() + QStringLiteral("/state-process");
    const QString path = unusualListing(QStringLiteral("doomed/LIB07.LOG"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    program.setProcessEnvironment(environment);
    program.start(programPath(QStringLiteral("quillmap")), {path});
    ASSERT_TRUE(waitForFirstShow());
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());
    program.terminate(); // SIGTERM
    const bool ended = program.waitForFinished(StartTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process kept running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QStringList files = QDir(state + QStringLiteral("/quillmap")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString kept = state + QStringLiteral("/quillmap/") + files[0];
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("LIB07.LOG.")) && files[0].endsWith(QStringLiteral(".recovered")))
        << files[0].toStdString();
    EXPECT_EQ(readAll(kept), canonical());
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(kept)) << errors.toStdString();
}

TEST(QuillmapProcess, UnderFortyFilesAndHeldConnectionsTheTerminationStillWritesBack)
{
    // "ulimit -n 40" and a peer that holds two hundred connections to the window's endpoint:
    // the endpoint leaves the program the files its close needs.
    const QString path = unusualListing(QStringLiteral("logs/fds.log"));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setChildProcessModifier([] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            limit.rlim_cur = std::min<rlim_t>(40, limit.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
    program.start(programPath(QStringLiteral("quillmap")), {path});
    const auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    ASSERT_TRUE(waitForFirstShow());
    BusPeer holder({QStringLiteral("hold"), QStringLiteral("TQmapMain"), QStringLiteral("200")});
    ASSERT_EQ(holder.waitWords("HELD", 60000).size(), 2);
    program.terminate(); // SIGTERM
    ASSERT_TRUE(program.waitForFinished(StartTimeoutMs)) << "the process kept running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(readAll(path), canonical()) << "the listing was written back";
    EXPECT_EQ(Registry(QStringLiteral("Quillmap")).readString(QStringLiteral("Env"), QStringLiteral("Width")), "500");
}
