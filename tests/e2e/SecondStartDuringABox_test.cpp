// A second start while the running quillmap shows a modal box: the hand-over is answered at
// once, and no activation runs under the box (it would stack the same box again and keep the
// second start waiting).
#include "comms/CommsMessages.h"
#include "platform/WindowBus.h"
#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

using test::waitFor;

qsizetype fetches(const test::Standin& standin) { return standin.received().count(comms::CloseNoticeWanted); }

TEST(SecondStartDuringABox, IsAnsweredAtOnceAndNothingRunsUnderTheBox)
{
    // Tidewire names a log that does not exist: the first show stops at the warning box
    // "ﾌｧｲﾙ"…が存在しません" and keeps it open (nobody answers it).
    const QString missing = test::sandboxDir() + QStringLiteral("/gone/LIB01.LOG");
    test::Standin standin("[context]\nkind=4\nforum=FSAMPLE\nlibrary=1\nlog=" + missing.toUtf8() + "\n");
    ASSERT_TRUE(standin.start());

    QProcess running;
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(test::programPath(QStringLiteral("quillmap")), {});
    ASSERT_TRUE(waitFor([&] { return fetches(standin) == 1; }, StartTimeoutMs)) << "the context was never taken";
    const auto window = WindowBus::findWindow(comms::QuillmapWindowClass, 10000);
    ASSERT_TRUE(window.has_value());
    QTest::qWait(500); // the box opens right after the context

    // Answered well within the second start's wait, although the box is still open.
    BusMessage activate;
    activate.number = comms::ActivateMessage;
    const auto answer = WindowBus::send(*window, activate, 10000);
    ASSERT_TRUE(answer.has_value()) << "the hand-over waited on the box";
    EXPECT_EQ(answer->result, 1);

    QProcess second;
    second.start(test::programPath(QStringLiteral("quillmap")), {});
    ASSERT_TRUE(second.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The activations wait for the box: Tidewire's context was not asked for again.
    QTest::qWait(500);
    EXPECT_EQ(fetches(standin), 1);
    EXPECT_EQ(running.state(), QProcess::Running);

    // The signal answers the box; the program ends without running the activations.
    running.terminate();
    const bool ended = running.waitForFinished(StartTimeoutMs);
    if (!ended) {
        running.kill();
        running.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process kept running after the signal";
    EXPECT_EQ(running.exitCode(), 0);
}

} // namespace
} // namespace qm
