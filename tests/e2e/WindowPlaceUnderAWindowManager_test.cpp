// quillmap on an X server with a window manager that frames its windows (Xvfb and openbox):
// the stored place comes back the same at every start, and a place off the screen comes back
// onto it. Without those two programs the test is skipped.
#include "platform/Registry.h"
#include "support/FramedDisplay.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::FramedDisplay;

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

// One start that shows the window, takes its picture and closes; the stored place after it.
QPoint startAndClose(const FramedDisplay& display)
{
    QProcess program;
    program.setProcessEnvironment(display.environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(test::programPath(QStringLiteral("quillmap")),
                  {QStringLiteral("--screenshot"), test::sandboxDir() + QStringLiteral("/framed.png")});
    if (!program.waitForFinished(StartTimeoutMs)) {
        program.kill();
        program.waitForFinished(5000);
        ADD_FAILURE() << "quillmap did not close";
        return {};
    }
    EXPECT_EQ(program.exitCode(), 0);
    const Registry own(QStringLiteral("Quillmap"));
    return {own.readString(QStringLiteral("Env"), QStringLiteral("Left")).toInt(),
            own.readString(QStringLiteral("Env"), QStringLiteral("Top")).toInt()};
}

TEST(WindowPlaceUnderAWindowManager, EveryStartKeepsThePlaceAndAPlaceOffTheScreenComesBack)
{
    const FramedDisplay display;
    if (!display.available())
        GTEST_SKIP() << "needs Xvfb and openbox";
    ASSERT_TRUE(display.managed()) << "the window manager did not start";

    // First start: the default place, (1280 − 600) / 2 and (1024 − 400) / 2.
    const QPoint first = startAndClose(display);
    EXPECT_EQ(first, QPoint(340, 312));
    for (int start = 2; start <= 3; ++start)
        EXPECT_EQ(startAndClose(display), first) << "start " << start;

    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Left"), 4000);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Top"), -500);
    }
    const QPoint back = startAndClose(display);
    EXPECT_GE(back.x(), 0);
    EXPECT_LE(back.x() + 500, 1280);
    EXPECT_GE(back.y(), 0);
    EXPECT_LE(back.y() + 400, 1024);
    EXPECT_EQ(startAndClose(display), back);
}

} // namespace
} // namespace qm
