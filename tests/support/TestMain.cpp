// One main for every test executable, built once per kind of Qt application object: logic tests
// run on a QCoreApplication (QM_TEST_GUI: a QGuiApplication, for fonts and palettes), widget
// tests (QM_TEST_WIDGETS) on a QApplication under the offscreen platform. Every test gets a
// fresh sandbox, so tests run alone, in parallel or as a whole binary without meeting.
#include "TestSandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#if defined(QM_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(QM_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qm-test-XXXXXX"));
    if (!root.isValid())
        return 3;
    // Others may pass through to a folder a test opens up for them; every sandbox below stays 0700.
    ::chmod(QFile::encodeName(root.path()).constData(), 0711);
    auto sandbox = std::make_unique<qm::test::TestSandbox>(root.path());
    // Qt reads some of these folders when the application object starts.
    if (!sandbox->enter(QStringLiteral("process")))
        return 3;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(sandbox.release()); // gtest owns it
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
