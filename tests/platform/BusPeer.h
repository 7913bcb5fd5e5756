#pragma once
// A qm-bus-peer process for window-bus tests. Waiting for its output keeps this process's
// event loop running, so endpoints of the test stay served meanwhile.
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace qm::test {

class BusPeer final {
public:
    explicit BusPeer(const QStringList& arguments)
    {
        process_.setProgram(programPath(QStringLiteral("qm-bus-peer")));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~BusPeer()
    {
        if (process_.state() != QProcess::NotRunning) {
            resume();
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    // The next output line that starts with `prefix` (earlier lines are dropped); empty when
    // none came in time.
    QByteArray waitLine(const QByteArray& prefix, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || (process_.state() == QProcess::NotRunning && !process_.canReadLine()))
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process_.waitForReadyRead(10);
        }
    }
    // The words of the line after `prefix` ("READY CLASS HANDLE" → {"CLASS", "HANDLE"}).
    QList<QByteArray> waitWords(const QByteArray& prefix, int timeoutMs = 10000)
    {
        QList<QByteArray> words = waitLine(prefix, timeoutMs).split(' ');
        words.removeFirst();
        return words;
    }
    qint64 pid() const { return process_.processId(); }
    void stop()
    {
        ::kill(pid_t(pid()), SIGSTOP);
        stopped_ = true;
    }
    void resume()
    {
        if (stopped_)
            ::kill(pid_t(pid()), SIGCONT);
        stopped_ = false;
    }
    // SIGKILL, and waits until it is gone.
    void killHard()
    {
        resume();
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool finish(int timeoutMs = 10000) { return process_.waitForFinished(timeoutMs); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    bool stopped_ = false;
};

} // namespace qm::test
