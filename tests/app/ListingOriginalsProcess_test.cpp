// bin/quillmap keeping a capture before its first write-back changes it, and saying where.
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

TEST(QuillmapOriginals, TheCloseKeepsTheCaptureAndNamesItOnStandardError)
{
    // A quoted line and a blank line, which the write-back does not keep.
    const QString path =
        writeListing(QStringLiteral("captures/LIB09.LOG"),
                     {cp932::fromUnicode(u"＞") + listingLine(2, "TWO.LZH"), "", listingLine(1, "ONE.LZH")});
    const QByteArray captured = readAll(path);
    const QString state = sandboxDir() + QStringLiteral("/state-originals");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    program.setProcessEnvironment(environment);
    program.start(programPath(QStringLiteral("quillmap")), {path});
    ASSERT_TRUE(program.waitForStarted(StartTimeoutMs));
    ASSERT_TRUE(waitFor([] { return WindowBus::findWindow(comms::QuillmapWindowClass).has_value(); }, StartTimeoutMs));
    ASSERT_TRUE(waitFor(
        [] { return Registry(QStringLiteral("Quillmap")).valueExists(QStringLiteral("Env"), QStringLiteral("Ver")); },
        StartTimeoutMs));
    program.terminate(); // SIGTERM: the close path
    const bool ended = program.waitForFinished(StartTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process kept running after the signal";
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_EQ(readAll(path), listingLine(2, "TWO.LZH") + "\r\n" + listingLine(1, "ONE.LZH") + "\r\n");
    // Without Tidewire the listing has no GO word nor library.
    const QString kept = state + QStringLiteral("/quillmap/originals/_-0-LIB09.LOG");
    EXPECT_EQ(readAll(kept), captured);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(kept)) << errors.toStdString();
}

} // namespace
