#include "TestEnv.h"

#include <QDir>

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

} // namespace qm::test
