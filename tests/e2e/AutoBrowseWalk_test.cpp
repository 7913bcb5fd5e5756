// Automatic browsing end to end: tidewire-standin walks quillmap (on an X server with a window
// manager) through three libraries of the sample archive; Esc on each one moves on, and once
// the walk is over the program ends by itself. Without Xvfb, openbox and xdotool the test is
// skipped.
#include "comms/TidewireFixture.h"
#include "platform/NamedMutex.h"
#include "support/FramedDisplay.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

QByteArray readAll(const QString& path) { return test::readWholeFile(path); }

// Runs xdotool on the display; its standard output, trimmed.
QByteArray xdotool(const test::FramedDisplay& display, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(display.environment());
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput().trimmed();
}

// The id of quillmap's main window once it is visible; empty when it does not show.
QByteArray visibleMainWindow(const test::FramedDisplay& display)
{
    QByteArray id;
    test::waitFor(
        [&] {
            id = xdotool(display,
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Quillmap$")})
                     .split('\n')
                     .value(0);
            return !id.isEmpty();
        },
        StartTimeoutMs);
    return id;
}

TEST(AutoBrowseWalk, ThreeLibrariesOneAfterAnotherThenTheProgramEndsByItself)
{
    const test::FramedDisplay display;
    if (!display.available() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    ASSERT_TRUE(display.managed()) << "the window manager did not start";

    const QString archive = test::makeSampleArchive();
    ASSERT_FALSE(::testing::Test::HasFailure());
    // A trailing blank line, which the program does not write back: each library's write-back
    // shows on disk.
    QStringList logs;
    for (int library = 1; library <= 3; ++library) {
        logs.append(archive + QStringLiteral("/log/FSAMPLE/LIB0%1.LOG").arg(library));
        test::appendToFile(logs.last(), "\r\n");
    }

    test::Standin standin(readAll(archive + QStringLiteral("/manifest.ini")));
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(standin.control(QStringLiteral("browse=FSAMPLE,1|FSAMPLE,2|FSAMPLE,3")));
    ASSERT_TRUE(NamedMutex::exists(QStringLiteral("hTDWAutoBrowse")));

    QProcess quillmap;
    quillmap.setProcessEnvironment(display.environment());
    quillmap.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillmap.start(test::programPath(QStringLiteral("quillmap")), {});
    ASSERT_TRUE(quillmap.waitForStarted(StartTimeoutMs));
    const auto stopQuillmap = qScopeGuard([&] {
        if (quillmap.state() != QProcess::NotRunning) {
            quillmap.kill();
            quillmap.waitForFinished(5000);
        }
    });

    for (int library = 1; library <= 3; ++library) {
        SCOPED_TRACE(library);
        // The library's context fetched (its last answer is 1041), the window on the screen.
        ASSERT_TRUE(test::waitFor([&] { return standin.received().count(comms::CloseNoticeWanted) == library; },
                                  StartTimeoutMs));
        const QByteArray window = visibleMainWindow(display);
        ASSERT_FALSE(window.isEmpty()) << "the window did not show";
        EXPECT_TRUE(readAll(logs[library - 1]).endsWith("\r\n\r\n")) << "written back before it was closed";
        // Esc is the relabelled exit item's shortcut while browsing runs; it may take a moment
        // before the window has the focus and the listing is open.
        bool noticed = false;
        for (int attempt = 0; attempt < 20 && !noticed; ++attempt) {
            xdotool(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(window)});
            xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
            noticed = test::waitFor([&] { return standin.received().count(comms::CloseNotice) == library; }, 1500);
        }
        ASSERT_TRUE(noticed) << "no close notice for library " << library;
        EXPECT_EQ(quillmap.state(), QProcess::Running) << "browsing keeps the program";
        EXPECT_FALSE(readAll(logs[library - 1]).endsWith("\r\n\r\n")) << "the close writes the listing back";
    }

    // The notice for the last library ends the walk; the program's watch sees it at its next
    // look and the program ends (an end that writes back and, in a sanitizer build, checks
    // its heap: under load it took longer than the two seconds once waited for).
    ASSERT_TRUE(test::waitFor([] { return !NamedMutex::exists(QStringLiteral("hTDWAutoBrowse")); }, 5000));
    ASSERT_TRUE(quillmap.waitForFinished(StartTimeoutMs)) << "the program did not end by itself";
    EXPECT_EQ(quillmap.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillmap.exitCode(), 0);
    EXPECT_EQ(standin.received().count(comms::CloseNotice), 3);
    EXPECT_EQ(standin.received().count(comms::CloseNoticeWanted), 3) << "no library after the last";
}

} // namespace
} // namespace qm
