// bin/quillmap under a file-size limit (ulimit -f) smaller than its listing: the write-back at
// the close fails with a Japanese reason on standard error instead of the system ending the
// program by a signal, and the listing stays as it was.
#include "AppTestSupport.h"

#include "comms/CommsMessages.h"
#include "platform/WindowBus.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

TEST(QuillmapFileSizeLimit, TheCloseReportsAFileTooLargeAndKeepsTheListing)
{
    // Some 48 KB in a layout the program rewrites (a blank line between lines), past a limit
    // of 16 blocks (8 or 16 KB, as the shell counts them) that the settings file stays within.
    QList<QByteArray> lines;
    for (int n = 900; n >= 1; --n)
        lines << listingLine(n, "ABC00001", "97/01/23", 1000 + n, 1, "DATA" + QByteArray::number(n) + ".LZH") << "";
    const QString path = writeListing(QStringLiteral("limited/LIB01.LOG"), lines);
    const QByteArray original = readAll(path);
    ASSERT_GT(original.size(), 32 * 1024);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), sandboxDir() + QStringLiteral("/state-limited"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -f 16 && exec \"$0\" \"$@\""),
                   programPath(QStringLiteral("quillmap")), path});
    ASSERT_TRUE(program.waitForStarted(StartTimeoutMs));
    const auto windowRuns = [] { return WindowBus::findWindow(comms::QuillmapWindowClass).has_value(); };
    ASSERT_TRUE(waitFor(windowRuns, StartTimeoutMs)) << "the window never answered";
    ASSERT_TRUE(waitFor(
        [] { return Registry(QStringLiteral("Quillmap")).valueExists(QStringLiteral("Env"), QStringLiteral("Ver")); },
        StartTimeoutMs));
    program.terminate(); // SIGTERM: the close path, with no one to ask
    const bool ended = program.waitForFinished(StartTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process kept running after the signal";
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("ファイルが大きすぎます"))) << errors.toStdString();
    EXPECT_EQ(readAll(path), original);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("LIB01.LOG")});
}

} // namespace
