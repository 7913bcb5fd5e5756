// quillmap beside tidewire-standin on an X server (Xvfb and openbox): three items reserved from
// the keyboard and flushed with Ctrl+P reach the auto-pilot script Tidewire names, in its
// upload folder, byte for byte. Without xdotool, Xvfb and openbox the test is skipped.
#include "support/Cp932Text.h"
#include "support/FramedDisplay.h"
#include "support/ListingLines.h"
#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

// Runs xdotool on the display; true when it succeeded.
bool xdotool(const test::FramedDisplay& display, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(display.environment());
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(30000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(ReserveAndFlush, ThreeItemsReservedFromTheKeyboardReachTidewiresScript)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool";
    const test::FramedDisplay display;
    if (!display.available())
        GTEST_SKIP() << "needs Xvfb and openbox";
    ASSERT_TRUE(display.managed()) << "the window manager did not start";

    const QString root = test::sandboxDir();
    for (const char* folder : {"/log", "/upload", "/download"})
        ASSERT_TRUE(QDir().mkpath(root + QString::fromLatin1(folder)));
    using test::sj;
    const QString log =
        test::writeListing(QStringLiteral("log/FSAMPLE/LIB02.LOG"),
                           {test::listingLine(3, "ABC00001", "97/01/23", 5000, 2, sj("THREE.LZH 三番目")),
                            test::listingLine(2, "ABC00002", "97/01/24", 2048, 1, sj("TWO.LZH 二番目")),
                            test::listingLine(1, "ABC00003", "97/01/25", 1023, 7, sj("ONE.LZH 一番目"))});
    const QByteArray manifest = "[folders]\n"
                                "LogFolder="
        + root.toUtf8()
        + "/log/\n"
          "UploadFolder="
        + root.toUtf8()
        + "/upload/\n"
          "DownloadFolder="
        + root.toUtf8()
        + "/download/\n"
          "[tidewire]\n"
          "treeKey=\n"
          "scriptName=QMAP.PAD\n"
          "[context]\n"
          "kind=4\n"
          "forumTitle=サンプルフォーラム\n"
          "forum=FSAMPLE\n"
          "log="
        + log.toUtf8()
        + "\n"
          "libraryTitle=ツール\n"
          "library=2\n";
    test::Standin standin(manifest);
    ASSERT_TRUE(standin.start());

    QProcess program;
    program.setProcessEnvironment(display.environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(test::programPath(QStringLiteral("quillmap")), {});
    ASSERT_TRUE(program.waitForStarted(StartTimeoutMs));
    // The listing is open once the context was taken and the window is on the screen.
    ASSERT_TRUE(test::waitFor([&] { return standin.received().contains(comms::LogFilePath); }, StartTimeoutMs));
    QByteArray window;
    ASSERT_TRUE(xdotool(display,
                        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Quillmap$")},
                        &window));
    const QString id = QString::fromLatin1(window.trimmed().split('\n').value(0));
    ASSERT_TRUE(xdotool(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}));
    QTest::qWait(1000);

    // The first row (number 3) is selected: a download, then number 2 an explanation, then
    // number 1 a download; Ctrl+P writes them out.
    ASSERT_TRUE(xdotool(display,
                        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"),
                         QStringLiteral("ctrl+d"), QStringLiteral("Down"), QStringLiteral("ctrl+shift+d"),
                         QStringLiteral("Down"), QStringLiteral("ctrl+d"), QStringLiteral("ctrl+p")}));
    const QString script = root + QStringLiteral("/upload/QMAP.PAD");
    EXPECT_TRUE(test::waitFor([&] { return QFileInfo(script).size() > 0; }, 20000)) << "no script was written";
    QTest::qWait(500);

    const QByteArray expected = sj("/===    0K ONE.LZH 一番目                           ===\r\n"
                                   "*GO FSAMPLE\r\n*LIB 2\r\n*DOWN PROT:BPL\r\n1\r\nONE.LZH \r\n\r\n"
                                   "/===    2K TWO.LZH 二番目                           ===\r\n"
                                   "*GO FSAMPLE\r\n*LIB 2\r\n*EXPL 2\r\n"
                                   "/===    4K THREE.LZH 三番目                         ===\r\n"
                                   "*GO FSAMPLE\r\n*LIB 2\r\n*DOWN PROT:BPL\r\n3\r\nTHREE.LZH \r\n\r\n");
    EXPECT_EQ(test::readWholeFile(script), expected);
    // The names were tried in the download folder and nothing was left there.
    EXPECT_TRUE(QDir(root + QStringLiteral("/download")).isEmpty());
    // Tidewire was asked for the script's name.
    EXPECT_TRUE(standin.received().contains(comms::ScriptName));

    // The close flushes again: nothing is pending, so the script stays as it is.
    program.terminate();
    if (!program.waitForFinished(StartTimeoutMs)) {
        program.kill();
        program.waitForFinished(5000);
        ADD_FAILURE() << "quillmap did not end";
    }
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(test::readWholeFile(script), expected);
}

} // namespace
} // namespace qm
