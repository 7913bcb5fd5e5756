// quillmap-find run as a real process.
#include "search/RegexLibrary.h"

#include "SearchTestUtil.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using qm::test::crlf;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

struct FindRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

FindRun find(const QStringList& args, const QByteArray& regexLibrary = {})
{
    QProcess p;
    if (!regexLibrary.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(qm::RegexLibrary::LibraryVariable), QString::fromLatin1(regexLibrary));
        p.setProcessEnvironment(env);
    }
    p.start(qm::test::programPath(QStringLiteral("quillmap-find")), args);
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << "quillmap-find did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString sampleLog()
{
    return writeLog(QStringLiteral("LIB01.LOG"),
                    crlf({sj("ﾗｲﾌﾞﾗﾘ 1"), listingLine(3, "XYZ00001", "97/01/23", 12345, 67, sj("ソフト表示.LZH")),
                          listingLine(2, "ABC", "96/12/01", 999, 5, "GAME.LZH", "T", true),
                          listingLine(1, "XYZ00001", "95/01/01", 100, 1, "readme.txt")}));
}

TEST(QuillmapFind, PrintsHitsInTheListingLayoutWithForumAndLibrary)
{
    const QString log = sampleLog();
    const FindRun r = find({QStringLiteral("--log"), log + QStringLiteral(":FSAMPLE:7")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "   3  XYZ00001 97/01/23   12345   67 B " + sj("ソフト表示.LZH") + "\tFSAMPLE\t7\n"
                     "   2       ABC 96/12/01     999    5 T GAME.LZH\tFSAMPLE\t7\n"
                     "   1  XYZ00001 95/01/01     100    1 B readme.txt\tFSAMPLE\t7\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

struct CriteriaCase {
    const char* label;
    QStringList args;
    QByteArray count;
};
void PrintTo(const CriteriaCase& c, std::ostream* os) { *os << c.label; }

class QuillmapFindCriteria : public ::testing::TestWithParam<CriteriaCase> {};

TEST_P(QuillmapFindCriteria, CountsTheHits)
{
    const QString log = sampleLog();
    QStringList args{QStringLiteral("--count"), QStringLiteral("--log"), log + QStringLiteral(":F:1")};
    args += GetParam().args;
    const FindRun r = find(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, GetParam().count + '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuillmapFindCriteria,
    ::testing::Values(
        CriteriaCase{"everything", {}, "3"},
        CriteriaCase{"case-blind name", {"-n", "LZH"}, "2"},
        CriteriaCase{"case-sensitive name", {"-s", "-n", "README"}, "0"},
        CriteriaCase{"name converted to CP932", {"--name", QStringLiteral("ソフト")}, "1"},
        CriteriaCase{"regex", {"-e", "-n", QStringLiteral("^ソ.ト")}, "1"},
        CriteriaCase{"fuzzy", {"--fuzzy", "-n", QStringLiteral("そふと")}, "1"},
        CriteriaCase{"uploader", {"-u", "XYZ00001"}, "2"},
        CriteriaCase{"date on or after", {"-d", "1996/12/01"}, "2"},
        CriteriaCase{"date on or before", {"-d", "1996/12/01", "--on-or-before"}, "2"},
        CriteriaCase{"refs at least", {"-r", "5"}, "2"},
        CriteriaCase{"refs at most", {"-r", "5", "--refs-at-most"}, "2"},
        CriteriaCase{"size at least 1 KB", {"-k", "1"}, "1"},
        CriteriaCase{"size at most 1 KB", {"--size-kb", "1", "--size-at-most"}, "2"},
        CriteriaCase{"reference reader", {"--line-by-line", "-n", "lzh"}, "2"}));

struct BadCase {
    const char* label;
    QStringList args;
    const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class QuillmapFindBadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(QuillmapFindBadOptions, ExitWithTwoAndSayWhy)
{
    QStringList args = GetParam().args;
    args.replaceInStrings(QStringLiteral("LOG"), sampleLog());
    const FindRun r = find(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QLatin1String(GetParam().message))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuillmapFindBadOptions,
    ::testing::Values(
        BadCase{"unknown option", {"--log", "LOG:F:1", "--frobnicate"}, "frobnicate"},
        BadCase{"no range", {"-n", "A"}, "no listing log"},
        BadCase{"log without library", {"--log", "LOG"}, "PATH:GO:NUMBER"},
        BadCase{"library not a number", {"--log", "LOG:F:x"}, "bad range entry"},
        BadCase{"date form", {"--log", "LOG:F:1", "-d", "96/01/01"}, "YYYY/MM/DD"},
        BadCase{"refs zero", {"--log", "LOG:F:1", "-r", "0"}, "--refs"},
        BadCase{"size not a number", {"--log", "LOG:F:1", "-k", "big"}, "--size-kb"},
        BadCase{"bound flag without bound", {"--log", "LOG:F:1", "--refs-at-most"}, "needs --refs"},
        BadCase{"name not in CP932", {"--log", "LOG:F:1", "-n", QStringLiteral("\U0001F600")}, "CP932"},
        BadCase{"stray argument", {"--log", "LOG:F:1", "extra"}, "unexpected argument"},
        BadCase{"pattern that does not compile", {"--log", "LOG:F:1", "-e", "-n", "("}, "regular expression"}));

TEST(QuillmapFind, RegexWithoutTheLibraryIsAnError)
{
    const QString log = sampleLog();
    for (const QString& option : {QStringLiteral("--regex"), QStringLiteral("--fuzzy")}) {
        const FindRun r = find({QStringLiteral("--log"), log + QStringLiteral(":F:1"), option, QStringLiteral("-n"), QStringLiteral("A")},
                           "/nonexistent/libonig.so.5");
        EXPECT_EQ(r.exitCode, 2) << option.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("libonig"))) << r.err.toStdString();
    }
    // A plain search does not need it.
    const FindRun plain = find({QStringLiteral("--count"), QStringLiteral("--log"), log + QStringLiteral(":F:1")},
                           "/nonexistent/libonig.so.5");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "3\n");
}

TEST(QuillmapFind, NotesTheHitLimitAndUnreadableLogs)
{
    QList<QByteArray> lines;
    for (int n = 9999; n >= 1; --n)
        lines << listingLine(n, "XYZ00001", "97/01/23", 1, 1, "A.LZH");
    const QString big = writeLog(QStringLiteral("BIG.LOG"), crlf(lines));
    const QString small = sampleLog();
    const FindRun r = find({QStringLiteral("--count"), QStringLiteral("--log"), big + QStringLiteral(":F:1"),
                        QStringLiteral("--log"), QStringLiteral("/nonexistent/X.LOG:F:3"),
                        QStringLiteral("--log"), small + QStringLiteral(":F:2")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "10000\n");
    EXPECT_TRUE(r.err.contains(QLatin1String("stopped at 10000 hits"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("could not be read"))) << r.err.toStdString();

    const FindRun under = find({QStringLiteral("--count"), QStringLiteral("--log"), small + QStringLiteral(":F:2")});
    EXPECT_TRUE(under.err.isEmpty()) << under.err.toStdString();
}

} // namespace
