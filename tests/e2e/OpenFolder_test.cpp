// quillmap DIR: with no Tidewire running, Quillmap serves the log folder with a stand-in of
// its own, opens the first library and ends the stand-in when it ends; with a Tidewire
// running, it says so and uses that one.
#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000; // sanitizer builds start slowly

using test::readWholeFile;
using test::waitFor;

bool answers(const QString& windowClass) { return WindowBus::findWindow(windowClass).has_value(); }

// The listing gets a trailing blank line the program does not write back, so its write-back
// at close shows on disk.
QByteArray markListing(const QString& path)
{
    test::appendToFile(path, "\r\n");
    return readWholeFile(path);
}

struct OpenFolder : testing::Test {
    void SetUp() override
    {
        archive = test::makeSampleArchive();
        ASSERT_FALSE(HasFailure());
        log = archive + QStringLiteral("/log");
        firstForum = log + QStringLiteral("/FGAMES/LIB01.LOG");
        manifestCurrent = log + QStringLiteral("/FSAMPLE/LIB01.LOG");
        firstBefore = markListing(firstForum);
        manifestBefore = markListing(manifestCurrent);
    }
    // Runs quillmap DIR to its end: with --screenshot it closes by itself once its first show
    // has settled, the way a user's close does.
    void runQuillmap(QByteArray* err)
    {
        const QString shot = test::sandboxDir() + QStringLiteral("/shown.png");
        quillmap.start(test::programPath(QStringLiteral("quillmap")), {QStringLiteral("--screenshot"), shot, log});
        ASSERT_TRUE(quillmap.waitForFinished(StartTimeoutMs));
        EXPECT_EQ(quillmap.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillmap.exitCode(), 0);
        EXPECT_TRUE(QFileInfo(shot).isFile());
        *err = quillmap.readAllStandardError();
    }

    void expectBoxThenTermination(const QString& program, const QString& folder, const QString& said);

    QString archive, log, firstForum, manifestCurrent;
    QByteArray firstBefore, manifestBefore;
    QProcess quillmap;
};

TEST(QuillmapHelp, SaysInJapaneseThatAFolderCanBeOpened)
{
    QProcess p;
    p.start(test::programPath(QStringLiteral("quillmap")), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* text : {"--screenshot", "--help-folder", "listing", "ログフォルダ", "この使い方を表示"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text << "\n" << help.toStdString();
    // Every line that describes something says it in Japanese, none in English.
    for (const QString& line : help.split(u'\n')) {
        const QString said = line.section(QStringLiteral("  "), -1).trimmed();
        if (said.isEmpty() || said.startsWith(u'-'))
            continue;
        const bool japanese = std::any_of(said.cbegin(), said.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
        EXPECT_TRUE(japanese) << line.toStdString();
    }
}

TEST_F(OpenFolder, WithoutTidewireItServesTheFolderOpensTheFirstLibraryAndEndsTheStandin)
{
    ASSERT_FALSE(answers(comms::TidewireWindowClass));
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(runQuillmap(&err));
    // The stand-in's own messages came through Quillmap's standard error.
    EXPECT_TRUE(err.contains("tidewire-standin: serving " + log.toUtf8())) << err.toStdString();
    // The first forum's first library was the listing open: it was written back at the close.
    EXPECT_NE(readWholeFile(firstForum), firstBefore);
    EXPECT_FALSE(readWholeFile(firstForum).endsWith("\r\n\r\n"));
    EXPECT_EQ(readWholeFile(manifestCurrent), manifestBefore);
    // Its stand-in went with it.
    EXPECT_TRUE(waitFor([] { return !answers(comms::TidewireWindowClass); }, StartTimeoutMs))
        << "the stand-in still answers after Quillmap ended";
}

TEST_F(OpenFolder, WithATidewireRunningItSaysSoAndUsesThatOne)
{
    test::Standin tidewire(readWholeFile(archive + QStringLiteral("/manifest.ini")));
    ASSERT_TRUE(tidewire.start());
    QByteArray err;
    ASSERT_NO_FATAL_FAILURE(runQuillmap(&err));
    EXPECT_TRUE(err.contains("Tidewire is running already")) << err.toStdString();
    EXPECT_FALSE(err.contains("tidewire-standin: serving")) << err.toStdString();
    // The running one's current library was open; the running one still serves.
    EXPECT_FALSE(readWholeFile(manifestCurrent).endsWith("\r\n\r\n"));
    EXPECT_EQ(readWholeFile(firstForum), firstBefore);
    EXPECT_EQ(tidewire.process().state(), QProcess::Running);
    EXPECT_TRUE(answers(comms::TidewireWindowClass));
}

// Starts `program` on `folder` and waits until it says `said` (the box's text, also written to
// standard error as the box opens); a termination then answers the box and ends the program as
// usual.
void OpenFolder::expectBoxThenTermination(const QString& program, const QString& folder, const QString& said)
{
    quillmap.start(program, {folder});
    QByteArray err;
    ASSERT_TRUE(waitFor(
        [&] {
            err += quillmap.readAllStandardError();
            return err.contains(said.toUtf8()) || quillmap.state() == QProcess::NotRunning;
        },
        StartTimeoutMs))
        << err.toStdString();
    ASSERT_EQ(quillmap.state(), QProcess::Running);
    EXPECT_FALSE(answers(comms::TidewireWindowClass)) << "no stand-in serves a folder that was refused";
    quillmap.terminate();
    ASSERT_TRUE(quillmap.waitForFinished(StartTimeoutMs));
    EXPECT_EQ(quillmap.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillmap.exitCode(), 0);
}

TEST_F(OpenFolder, AFolderWithoutForumsIsNamedInABoxWithTheFolderBelowThatHoldsThem)
{
    ASSERT_FALSE(answers(comms::TidewireWindowClass));
    const QString program = test::programPath(QStringLiteral("quillmap"));
    const QString empty = test::sandboxDir() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    struct Case {
        const char* label;
        QString folder;
        QString said;
    } const cases[] = {
        {"an empty folder", empty, QStringLiteral("ﾛｸﾞﾌｫﾙﾀﾞ「%1」を開けません。 ﾌｫｰﾗﾑのﾌｫﾙﾀﾞがありません").arg(empty)},
        {"the folder above the log folder", archive,
         QStringLiteral("ﾌｫｰﾗﾑのﾌｫﾙﾀﾞは「%1」にあります。そのﾌｫﾙﾀﾞを指定してください").arg(log)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expectBoxThenTermination(program, c.folder, c.said);
    }
}

TEST_F(OpenFolder, AFolderThatCannotBeServedIsNamedAndTheBoxThatSaysSoDoesNotHoldTheProgram)
{
    ASSERT_FALSE(answers(comms::TidewireWindowClass));
    // A program with no stand-in beside it (a link keeps it the same file, and its folder is
    // the link's); the install's bin folder and PATH have none either.
    const QString alone = test::sandboxDir() + QStringLiteral("/alone");
    ASSERT_TRUE(QDir().mkpath(alone));
    const QString program = alone + QStringLiteral("/quillmap");
    const QByteArray built = QFile::encodeName(test::programPath(QStringLiteral("quillmap")));
    if (::link(built.constData(), QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), program));
    }
    if (QFileInfo::exists(QStringLiteral(QM_INSTALL_BINDIR "/tidewire-standin"))
        || !QStandardPaths::findExecutable(QStringLiteral("tidewire-standin")).isEmpty())
        GTEST_SKIP() << "a tidewire-standin is installed on this machine";
    expectBoxThenTermination(
        program, log, QStringLiteral("ﾛｸﾞﾌｫﾙﾀﾞ「%1」を開けません。 tidewire-standin がｲﾝｽﾄｰﾙされていません").arg(log));
}

} // namespace
} // namespace qm
