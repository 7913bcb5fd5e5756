#include "TestSandbox.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>

namespace qm::test {

void setSandboxDir(const QString& dir);

namespace {
// The variables that Qt, the platform layer and XDG-minded libraries read to place user files.
struct SandboxFolder {
    const char* variable;
    const char* subfolder; // empty: the sandbox itself
};
constexpr SandboxFolder folders[] = {
    {"HOME", ""}, // first, so the sandbox exists before its subfolders
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_RUNTIME_DIR", "runtime"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_STATE_HOME", "state"},
};
} // namespace

TestSandbox::TestSandbox(QString root) : root_(std::move(root)) {}

bool TestSandbox::enter(const QString& name)
{
    const QString dir = root_ + u'/' + name;
    for (const SandboxFolder& f : folders) {
        const QByteArray path =
            QFile::encodeName(dir + (*f.subfolder ? u'/' + QString::fromLatin1(f.subfolder) : QString()));
        if (::mkdir(path.constData(), 0700) != 0)
            return false;
        ::setenv(f.variable, path.constData(), 1);
    }
    current_ = dir;
    setSandboxDir(dir);
    return true;
}

void TestSandbox::OnTestStart(const testing::TestInfo&)
{
    beforeTest_ = EnvironmentSnapshot::take();
    outer_ = current_;
    if (!enter(QString::number(++serial_)))
        ADD_FAILURE() << "cannot make the test sandbox under " << root_.toStdString();
    atTestStart_ = EnvironmentSnapshot::take();
}

void TestSandbox::OnTestEnd(const testing::TestInfo&)
{
    // Objects the test handed to deleteLater die now, while their sandbox still exists, rather
    // than inside the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const std::string& change : atTestStart_.differencesTo(EnvironmentSnapshot::take()))
        ADD_FAILURE() << "the test left an environment variable changed (use qm::test::ScopedEnv): " << change;
    const QString finished = current_;
    beforeTest_.restore();
    current_ = outer_;
    setSandboxDir(outer_);
    QDir(finished).removeRecursively();
}

} // namespace qm::test
