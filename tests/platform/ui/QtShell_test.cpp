/*
 * Checks the desktop-facing shell by its effects and then the recording double that replaces it in
 * tests. Programs are really started, and the file they leave behind is the proof; opening files
 * and folders is caught by a URL handler, so no desktop application launches. The double is driven
 * through the same calls, and its log is read back. Files and folders are made in the test
 * sandbox.
 */
#include "platform/RecordingShell.h"
#include "platform/ui/QtShell.h"
#include "support/TestEnv.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qm;

namespace {
// Stands in for the desktop: receives what openUrl would have launched.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The handler is looked up by the name "open", so this must remain a slot with that name
    // taking a QUrl. Q_OBJECT in a .cpp file also needs the moc include at the end.
    void open(const QUrl& url) { urls << url; }
};

bool waitForFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    // A started program runs on its own and may create its file later, so this polls every 20 ms
    // for up to 10 seconds.
    while (!QFileInfo::exists(path) && t.elapsed() < 10000)
        QThread::msleep(20);
    return QFileInfo::exists(path);
}
} // namespace

TEST(QtShell, StartsAProgramWithItsArgumentsUntouchedByAnyShell)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    const QString work = qm::test::sandboxDir() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    // A name a shell would split, expand and redirect; here it is one argument.
    const QString name = QStringLiteral("a b;echo x>y $(id) `id` '\" ＡＢ.txt");
    QtShell shell;
    ASSERT_TRUE(shell.startProgram(touch, {name}, work)); // relative: lands in the working folder
    EXPECT_TRUE(waitForFile(work + QLatin1Char('/') + name));
    // A shell would have taken ">y" as a redirection and created this file.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/y")));
    // Splitting the name at its spaces would have left several files instead of one.
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 1);
}

TEST(QtShell, RefusesWhatCannotBeStartedOrOpened)
{
    QtShell shell;
    // An empty path, a missing program, a missing file and a missing folder all come back as
    // false, without an exception.
    EXPECT_FALSE(shell.startProgram({}, {}));
    EXPECT_FALSE(shell.startProgram(qm::test::sandboxDir() + QStringLiteral("/no-such-program"), {}));
    EXPECT_FALSE(shell.openFile(qm::test::sandboxDir() + QStringLiteral("/missing.txt")));
    EXPECT_FALSE(shell.openFile({}));
    EXPECT_FALSE(shell.showFolder(qm::test::sandboxDir() + QStringLiteral("/missing")));
}

TEST(QtShell, OpensFilesAndFoldersThroughTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QString file = qm::test::sandboxDir() + QStringLiteral("/説明 1.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QtShell shell;
    EXPECT_TRUE(shell.openFile(file));
    EXPECT_TRUE(shell.showFolder(qm::test::sandboxDir()));
    EXPECT_FALSE(shell.showFolder(file)); // a file is not a folder
    // Removed while the catcher still exists, and ahead of the ASSERT below, which may leave the
    // test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Three calls but two URLs: the refused folder call never reached the desktop.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(qm::test::sandboxDir()));
}

TEST(QtShell, GivesIconsForFilesAndFolders)
{
    QtShell shell;
    EXPECT_FALSE(shell.fileIcon(qm::test::sandboxDir()).isNull());
    const QString file = qm::test::sandboxDir() + QStringLiteral("/a.lzh");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(shell.fileIcon(file).isNull());
}

TEST(RecordingShell, RecordsCallsAndAnswersAsTold)
{
    RecordingShell shell;
    EXPECT_TRUE(shell.startProgram(QStringLiteral("editor"), {QStringLiteral("-n"), QStringLiteral("a b.txt")},
                                   QStringLiteral("/w")));
    EXPECT_TRUE(shell.openFile(QStringLiteral("/d/x.lzh")));
    // Calls answer true until this is set, and a call answered with false is still recorded.
    shell.setResult(false);
    EXPECT_FALSE(shell.showFolder(QStringLiteral("/d")));
    // An icon made from a filled pixmap is not null, so the check below can tell it from a default
    // QIcon.
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    shell.setIcon(QIcon(pixmap));
    EXPECT_FALSE(shell.fileIcon(QStringLiteral("/d/x.lzh")).isNull());

    using Kind = RecordingShell::CallKind;
    // Asking for an icon counts as a call too: program, file, folder and icon make 4, in the order
    // they were made.
    ASSERT_EQ(shell.calls().size(), 4u);
    const auto& start = shell.calls()[0];
    EXPECT_EQ(start.kind, Kind::StartProgram);
    EXPECT_EQ(start.path, QStringLiteral("editor"));
    EXPECT_EQ(start.arguments, (QStringList{QStringLiteral("-n"), QStringLiteral("a b.txt")}));
    EXPECT_EQ(start.workingFolder, QStringLiteral("/w"));
    // Passing a kind keeps only the calls of that kind, so the index starts again at 0.
    EXPECT_EQ(shell.calls(Kind::OpenFile).at(0).path, QStringLiteral("/d/x.lzh"));
    EXPECT_EQ(shell.calls(Kind::ShowFolder).at(0).path, QStringLiteral("/d"));
    EXPECT_EQ(shell.calls(Kind::FileIcon).size(), 1u);
    shell.clear();
    EXPECT_TRUE(shell.calls().empty());
}

#include "QtShell_test.moc"
