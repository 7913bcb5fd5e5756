// quillmap on an X server with a window manager that frames its windows (Xvfb and openbox):
// the stored place comes back the same at every start, and a place off the screen comes back
// onto it. Without those two programs the test is skipped.
#include "platform/Registry.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

// An X server with a window manager, for the life of the object.
class FramedDisplay final {
public:
    FramedDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return;
        // The server picks a free display and writes its number to standard output.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        manager_.setProcessEnvironment(environment());
        manager_.start(openbox, {QStringLiteral("--sm-disable")});
        // The manager is in charge once it has named its check window on the root.
        managed_ = test::waitFor([this] {
            QProcess xprop;
            xprop.setProcessEnvironment(environment());
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
        }, 15000);
    }
    ~FramedDisplay()
    {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }
    FramedDisplay(const FramedDisplay&) = delete;
    FramedDisplay& operator=(const FramedDisplay&) = delete;

    bool available() const { return !display_.isEmpty(); }
    bool managed() const { return managed_; }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The X keyboard library hands strndup a buffer without an end byte, which the strict
        // string checks of a sanitizer build take for an overflow.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
        return env;
    }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
    bool managed_ = false;
};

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
