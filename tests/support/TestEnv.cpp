#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

namespace qm::test {

namespace {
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

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace qm::test
