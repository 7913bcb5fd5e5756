/*
 * Gives tests their paths, small file helpers and a timed wait. The sandbox path is one string for
 * the whole process: setSandboxDir replaces it, and the helpers that write under the sandbox read
 * it at each call, so it has to be set before they run.
 */
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::test {

namespace {
// Built on first use, so static initialization order does not matter; it is empty until
// setSandboxDir runs.
QString& sandboxStorage()
{
    static QString dir;
    return dir;
}
} // namespace

void setSandboxDir(const QString& dir) { sandboxStorage() = dir; }

QString sandboxDir() { return sandboxStorage(); }

QString programPath(const QString& name) { return QStringLiteral(QM_BIN_DIR "/") + name; }

QString fixturePath(const QString& name) { return QStringLiteral(QM_FIXTURE_DIR "/") + name; }

QString writeSandboxFile(const QString& name, const QByteArray& bytes)
{
    const QString path = sandboxDir() + u'/' + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write counts as a failure too, and the path is returned even then.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString makeSampleArchive(const QString& name)
{
    const QString archive = sandboxDir() + QLatin1Char('/') + name;
    QProcess generator;
    generator.start(programPath(QStringLiteral("quillmap-sample-archive")), {QStringLiteral("--out"), archive});
    EXPECT_TRUE(generator.waitForFinished(60000)) << "the sample archive generator did not end";
    EXPECT_EQ(generator.exitCode(), 0) << "the sample archive generator failed";
    return archive;
}

void appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from this function on failure, which needs the void return type; the
    // caller carries on.
    ASSERT_TRUE(f.open(QIODevice::Append)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // qWait processes events while it waits, so timers and signals that `done` depends on can
        // arrive.
        QTest::qWait(50);
    }
    return true;
}

} // namespace qm::test
