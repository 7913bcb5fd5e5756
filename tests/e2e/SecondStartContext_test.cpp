// A second start of quillmap while Tidewire (tidewire-standin on the sample archive) has moved
// to another library: the running instance writes its listing back, takes Tidewire's new
// context and opens that library's listing.
#include "comms/TidewireFixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

using test::waitFor;

QByteArray readAll(const QString& path) { return test::readWholeFile(path); }

struct Program {
    QProcess process;
    explicit Program(const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(test::programPath(QStringLiteral("quillmap")), arguments);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

const QList<quint32> Fetch{comms::ContextKind, comms::ForumTitle,  comms::LibraryTitle,     comms::LibraryNumber,
                           comms::ForumGo,     comms::LogFilePath, comms::CloseNoticeWanted};

qsizetype fetches(const test::Standin& standin) { return standin.received().count(comms::CloseNoticeWanted); }

TEST(SecondStart, SwitchesTheRunningInstanceToTidewiresNewContext)
{
    const QString archive = test::makeSampleArchive();
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Both listings get a trailing blank line that the program does not write back, so the
    // write-back of each shows on disk.
    const QString first = archive + QStringLiteral("/log/FSAMPLE/LIB01.LOG");
    const QString second = archive + QStringLiteral("/log/FSAMPLE/LIB02.LOG");
    test::appendToFile(first, "\r\n");
    test::appendToFile(second, "\r\n");
    const QByteArray firstBefore = readAll(first);
    const QByteArray secondBefore = readAll(second);
    ASSERT_TRUE(firstBefore.endsWith("\r\n\r\n"));
    ASSERT_TRUE(secondBefore.endsWith("\r\n\r\n"));

    test::Standin standin(readAll(archive + QStringLiteral("/manifest.ini")));
    ASSERT_TRUE(standin.start());

    Program running({});
    ASSERT_TRUE(waitFor([&] { return fetches(standin) == 1; }, StartTimeoutMs))
        << "the first instance never took Tidewire's context";
    ASSERT_TRUE(waitFor([] { return WindowBus::findWindow(comms::QuillmapWindowClass).has_value(); }, StartTimeoutMs));
    const QList<quint32> received = standin.received();
    EXPECT_EQ(received.mid(received.indexOf(comms::ProcessCheck), 8), QList<quint32>{comms::ProcessCheck} + Fetch);

    ASSERT_TRUE(standin.control(QStringLiteral("context=FSAMPLE,2")));
    // An activation that arrives while the explanation reader still runs is dropped, so a
    // start that came too early is repeated.
    bool switched = false;
    for (int attempt = 0; attempt < 20 && !switched; ++attempt) {
        Program again({});
        ASSERT_TRUE(again.process.waitForFinished(StartTimeoutMs));
        EXPECT_EQ(again.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.process.exitCode(), 0);
        switched = fetches(standin) == 2;
        if (!switched)
            QTest::qWait(100);
    }
    ASSERT_TRUE(switched) << "the running instance never fetched the context again";
    EXPECT_EQ(running.process.state(), QProcess::Running);
    // The first listing was written back when it was closed; the second is open.
    EXPECT_TRUE(waitFor([&] { return readAll(first) != firstBefore; }, 10000));
    EXPECT_FALSE(readAll(first).endsWith("\r\n\r\n"));
    EXPECT_EQ(readAll(second), secondBefore);

    // Closing writes the second listing back: it was the one open.
    running.process.terminate();
    ASSERT_TRUE(running.process.waitForFinished(StartTimeoutMs));
    const QByteArray secondAfter = readAll(second);
    EXPECT_FALSE(secondAfter.isEmpty());
    EXPECT_FALSE(secondAfter.endsWith("\r\n\r\n"));
}

} // namespace
} // namespace qm
