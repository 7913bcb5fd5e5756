// quillmap-find taking its range from the running Tidewire (tidewire-standin serving the sample
// archive): --forum and --library narrow the whole tree as adding entries to the range does.
#include "QuillmapFindRun.h"

#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using qm::test::FindRun;
using qm::test::runFind;

// The sample archive served as Tidewire serves it.
class QuillmapFindTidewire : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive = qm::test::makeSampleArchive();
        ASSERT_TRUE(standin.start(archive + QStringLiteral("/manifest.ini")));
    }
    // The GO<TAB>NUMBER of each line --list-range prints with `args`, and checks that each
    // line's log is where the sample archive keeps that library's listing.
    QStringList listed(const QStringList& args)
    {
        const FindRun r = runFind(args + QStringList{QStringLiteral("--list-range")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList libraries;
        for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList cols = line.split(u'\t');
            // The size check does not stop the loop; value() gives an empty string for a column
            // that is missing, so a short line fails the comparisons below without reading past
            // the list.
            EXPECT_EQ(cols.size(), 3) << line.toStdString();
            // The library number is padded to two digits in the file name: FTOOLS and 7 give
            // <archive>/log/FTOOLS/LIB07.LOG, FSAMPLE and 11 give LIB11.LOG.
            EXPECT_EQ(cols.value(2),
                      QStringLiteral("%1/log/%2/LIB%3.LOG")
                          .arg(archive, cols.value(0))
                          .arg(cols.value(1).toInt(), 2, 10, QLatin1Char('0')))
                << line.toStdString();
            // Joined in the GO:NUMBER form that --library takes, so a test can compare the result
            // with the arguments it passed.
            libraries << cols.value(0) + QLatin1Char(':') + cols.value(1);
        }
        return libraries;
    }

    QString archive;
    qm::test::Standin standin;
};

TEST_F(QuillmapFindTidewire, ForumsAndLibrariesNarrowTheRangeAsAddingThemDoes)
{
    const QStringList sampleForum{QStringLiteral("FSAMPLE:1"), QStringLiteral("FSAMPLE:2"), QStringLiteral("FSAMPLE:3"),
                                  QStringLiteral("FSAMPLE:11")};
    const QStringList toolsForum{QStringLiteral("FTOOLS:1"), QStringLiteral("FTOOLS:6"), QStringLiteral("FTOOLS:7"),
                                 QStringLiteral("FTOOLS:8")};
    // Lists are compared with their order and their repeats. The two cases that name FSAMPLE:2
    // beside its forum show both ways round: given after the forum it adds nothing, given before
    // it does not stay in front, so the range still begins with FSAMPLE:1 and holds FSAMPLE:2
    // once.
    const struct {
        const char* label;
        QStringList args;
        QStringList range;
    } cases[] = {
        {"a forum", {"--forum", "FTOOLS"}, toolsForum},
        {"forums in the order given", {"--forum", "FTOOLS", "--forum", "FSAMPLE"}, toolsForum + sampleForum},
        {"libraries in the order given",
         {"--library", "FSAMPLE:11", "--library", "FTOOLS:6"},
         {"FSAMPLE:11", "FTOOLS:6"}},
        {"a forum and a library of another",
         {"--library", "FGAMES:3", "--forum", "FSAMPLE"},
         QStringList{"FGAMES:3"} + sampleForum},
        {"a library inside a forum given before", {"--forum", "FSAMPLE", "--library", "FSAMPLE:2"}, sampleForum},
        {"a forum taking in a library given before", {"--library", "FSAMPLE:2", "--forum", "FSAMPLE"}, sampleForum},
        {"the same forum twice", {"--forum", "FTOOLS", "--forum", "FTOOLS"}, toolsForum},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.args), c.range) << c.label;

    // The whole tree holds them all, each library once.
    const QStringList whole = listed({});
    // Counted and not compared as a whole list, because the tree has other forums too, such as the
    // FGAMES used above.
    for (const QString& library : sampleForum + toolsForum)
        EXPECT_EQ(whole.count(library), 1) << library.toStdString();
}

TEST_F(QuillmapFindTidewire, TheHitsComeFromTheNarrowedRangeOnly)
{
    const FindRun r = runFind({QStringLiteral("--library"), QStringLiteral("FTOOLS:7"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    // Keeps the loop below from passing on no hits. The newline after the last hit leaves an empty
    // piece at the end of the split, so more than two pieces means at least two hits.
    ASSERT_GT(lines.size(), 2);
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QJsonObject hit = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(hit[QStringLiteral("go")].toString(), QStringLiteral("FTOOLS")) << line.toStdString();
        EXPECT_EQ(hit[QStringLiteral("library")].toInt(), 7) << line.toStdString();
        EXPECT_EQ(hit[QStringLiteral("log")].toString(), archive + QStringLiteral("/log/FTOOLS/LIB07.LOG"));
    }
}

TEST_F(QuillmapFindTidewire, AnEntryTidewireDoesNotKnowIsAnError)
{
    // In the second case FSAMPLE is known and comes first, yet nothing may be printed: one unknown
    // entry fails the run before it gives hits from the others.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--forum", "FNONE"}, "no forum with the GO word 'FNONE'"},
        {{"--forum", "FSAMPLE", "--library", "FTOOLS:5"}, "'FTOOLS' has no library 5"},
    };
    for (const auto& c : cases) {
        const FindRun r = runFind(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
}

TEST(QuillmapFindWithoutTidewire, SaysSoInTheUsersLanguage)
{
    const struct {
        const char* lang;
        QString message;
    } cases[] = {{"C", QStringLiteral("quillmap-find: Tidewire is not running\n")},
                 {"ja_JP.UTF-8", QStringLiteral("quillmap-find: Tidewireが起動していません\n")}};
    for (const auto& c : cases) {
        // A search of the whole tree, a narrowed search and a mere listing of the range each need
        // Tidewire, so each has to fail with the same first line.
        for (const QStringList& args :
             {QStringList{}, QStringList{QStringLiteral("--forum"), QStringLiteral("FSAMPLE")},
              QStringList{QStringLiteral("--list-range")}}) {
            const FindRun r = runFind(args, qm::test::languageEnv(c.lang));
            EXPECT_EQ(r.exitCode, 2) << c.lang;
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(r.err.startsWith(c.message)) << c.lang << ": " << r.err.toStdString();
        }
    }
}

} // namespace

TEST_F(QuillmapFindTidewire, AReaderThatStopsReadingEndsTheRunAsItEndsGrep)
{
    // `quillmap-find ... | head`: the pipe has no reader left by the time the hits are written.
    const auto intoAClosedPipe = [](const QStringList& args) {
        // The read end is closed before the child starts. Were it still open in this process, the
        // child's writes would go into the pipe's buffer and a short output would end normally.
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        const int writeEnd = ends[1];
        QProcess p;
        // Runs in the child between fork and exec, after QProcess has set up the standard
        // channels, so this replaces the output pipe QProcess made. Standard error stays with
        // QProcess and can be read below.
        p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        p.start(qm::test::programPath(QStringLiteral("quillmap-find")), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        ::close(writeEnd);
        return std::pair{p.exitStatus(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    const struct {
        const char* label;
        QStringList args;
    } cases[] = {
        {"a log given", {"-n", "LZH", "--log", archive + QStringLiteral("/log/FSAMPLE/LIB01.LOG:FSAMPLE:1")}},
        {"the whole tree from Tidewire", {"-n", "LZH"}},
    };
    for (const auto& c : cases) {
        const auto [status, err] = intoAClosedPipe(c.args);
        // QProcess reports a child ended by a signal as CrashExit. A run that caught the failed
        // write and returned a status of its own would be a NormalExit.
        EXPECT_EQ(status, QProcess::CrashExit) << c.label << ": ended by SIGPIPE";
        // That message belongs to a write that fails for another reason, as on a full device,
        // where the run exits with 3.
        EXPECT_FALSE(err.contains(QStringLiteral("cannot write"))) << c.label << ": " << err.toStdString();
    }
}
