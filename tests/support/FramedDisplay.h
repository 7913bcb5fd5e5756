#pragma once
// An X server with a window manager that frames its windows (Xvfb and openbox), for the life
// of the object; programs started with its environment show their windows there.
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace qm::test {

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
        server_.start(xvfb,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        manager_.setProcessEnvironment(environment());
        // Openbox names its check window on the root early, before it has read its theme and
        // taken the windows there: a window shown meanwhile could be framed in another way.
        // Its start-up command runs once it is done.
        const QString ready = sandboxDir() + QStringLiteral("/openbox-ready") + display_.mid(1);
        manager_.start(
            openbox,
            {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(ready)});
        managed_ = waitFor([&] { return QFileInfo::exists(ready); }, 30000)
            && waitFor(
                       [this] {
                           QProcess xprop;
                           xprop.setProcessEnvironment(environment());
                           xprop.start(QStringLiteral("xprop"),
                                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                           return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
                       },
                       15000);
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
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
        return env;
    }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
    bool managed_ = false;
};

} // namespace qm::test
