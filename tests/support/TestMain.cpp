// One main for every test executable. Before Qt starts, each test process gets its own
// settings folder and window-bus folder, so tests run in parallel without meeting.
#include "TestEnv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace qm::test {
void setSandboxDir(const QString& dir);
}

int main(int argc, char** argv)
{
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/qm-test-XXXXXX"));
    if (!sandbox.isValid())
        return 3;
    const QByteArray root = sandbox.path().toLocal8Bit();
    const QByteArray config = root + "/config";
    const QByteArray runtime = root + "/runtime";
    ::mkdir(config.constData(), 0700);
    ::mkdir(runtime.constData(), 0700);
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    ::setenv("HOME", root.constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qm::test::setSandboxDir(sandbox.path());

    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
