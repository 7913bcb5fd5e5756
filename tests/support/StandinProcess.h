#pragma once
// tidewire-standin as a real process on a manifest the test writes, talked to over the window
// bus as Quillmap would; and a helper for running programs to their end.
#include "support/TestEnv.h"

#include "comms/CommsMessages.h"
#include "platform/Cp932.h"
#include "platform/WindowBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace qm::test {

// Runs a program to its end and returns its exit code (-1 when it did not end in time).
inline int runProgram(const QString& name, const QStringList& args, QByteArray* out = nullptr,
                      QByteArray* err = nullptr, int timeoutMs = 60000)
{
    QProcess p;
    p.start(programPath(name), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class Standin final {
public:
    // A stand-in started later on a manifest file (start(path)) or text (startWith).
    Standin() : recordPath_(nextStem() + QStringLiteral(".record")) {}
    // A stand-in on this manifest text (UTF-8), written to the sandbox; start() runs it.
    explicit Standin(const QByteArray& manifestUtf8) : Standin()
    {
        manifestPath_ = recordPath_.chopped(int(sizeof(".record") - 1)) + QStringLiteral(".manifest");
        QFile f(manifestPath_);
        if (!f.open(QIODevice::WriteOnly) || f.write(manifestUtf8) != manifestUtf8.size())
            ADD_FAILURE() << "cannot write " << manifestPath_.toStdString();
    }
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;
    ~Standin() { stop(); }

    // Starts on the manifest given at construction; true once its window answers.
    bool start() { return start(manifestPath_); }
    // Starts on a manifest file; true once its window answers.
    bool start(const QString& manifestPath, const QStringList& extraArgs = {})
    {
        return startWithArgs(QStringList{QStringLiteral("--manifest"), manifestPath} + extraArgs);
    }
    // Starts serving a log folder as it is (--folder DIR); true once its window answers.
    bool startOnFolder(const QString& dir, const QStringList& extraArgs = {})
    {
        return startWithArgs(QStringList{QStringLiteral("--folder"), dir} + extraArgs);
    }
    // Starts with these arguments (and --record); true once its window answers.
    bool startWithArgs(const QStringList& args)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(programPath(QStringLiteral("tidewire-standin")),
                       args + QStringList{QStringLiteral("--record"), recordPath_});
        if (!process_.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(15000); // sanitizer builds start slowly
        while (!deadline.hasExpired()) {
            if (auto w = WindowBus::findWindow(comms::TidewireWindowClass)) {
                window_ = *w;
                return true;
            }
            if (process_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return false;
    }
    // Starts on manifest text written to the sandbox as manifest.ini.
    bool startWith(const QByteArray& manifestText)
    {
        return start(writeSandboxFile(QStringLiteral("manifest.ini"), manifestText));
    }

    // SIGTERM and wait; the exit code, or -1 when it did not end cleanly.
    int stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Waits for the stand-in to end on its own; true when it has, also when it ended while an
    // earlier call ran the event loop (QProcess::waitForFinished alone says false then).
    bool waitForExit(int timeoutMs = 10000)
    {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
    }

    std::optional<BusAnswer> send(quint32 number, std::optional<QByteArray> text = std::nullopt)
    {
        BusMessage m;
        m.number = number;
        m.text = std::move(text);
        return WindowBus::send(window_, m);
    }
    // The text of a text answer, or nothing when the answer is 0 or missing.
    std::optional<QByteArray> text(quint32 number, std::optional<QByteArray> arg = std::nullopt)
    {
        const auto a = send(number, std::move(arg));
        if (!a || (a->result & 0xFFFF) == 0)
            return std::nullopt;
        return a->text;
    }
    // One control command ("context=NAME", "context.library=LIB", "library.GO,5=PATH", ...);
    // true when the stand-in did it; `reply` gets its answer text.
    bool control(const QString& command, QString* reply = nullptr)
    {
        const auto a = send(comms::StandinControl, cp932::fromUnicode(command));
        if (reply && a)
            *reply = cp932::toUnicode(a->text);
        return a && a->result == 1;
    }

    qint64 pid() const { return process_.processId(); }
    const WindowTarget& window() const { return window_; }
    QString recordPath() const { return recordPath_; }
    QProcess& process() { return process_; }

    // The record's lines so far.
    QList<QByteArray> recordLines() const
    {
        QList<QByteArray> lines = readWholeFile(recordPath_).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Message numbers received so far, in order (control messages left out).
    QList<quint32> received() const
    {
        QList<quint32> numbers;
        for (const QByteArray& line : recordLines()) {
            const quint32 n = line.split('\t').value(0).toUInt();
            if (n != comms::StandinControl)
                numbers.append(n);
        }
        return numbers;
    }
    // Text arguments of the 1045 queries received so far (as UTF-8).
    QStringList queries() const
    {
        QStringList list;
        for (const QByteArray& line : recordLines()) {
            const QList<QByteArray> cols = line.split('\t');
            if (cols.value(0).toUInt() == comms::LibraryLogPath)
                list.append(QString::fromUtf8(cols.value(4)));
        }
        return list;
    }

private:
    // A name stem in the sandbox of its own for each stand-in of the test.
    static QString nextStem()
    {
        static int serial = 0;
        return sandboxDir() + QStringLiteral("/standin-%1").arg(++serial);
    }

    QString manifestPath_;
    QString recordPath_;
    QProcess process_;
    WindowTarget window_;
};

} // namespace qm::test
