// quillmap-find run as a real process.
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"

#include "QuillmapFindRun.h"
#include "SearchTestUtil.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using qm::test::crlf;
using qm::test::FindRun;
using qm::test::listingLine;
using qm::test::runFind;
using qm::test::sampleLog;
using qm::test::sj;
using qm::test::writeLog;

namespace {

// Runs the tool through runFind. A non-empty second argument is handed on as the value of the
// variable that names the regex library, so a test can point the process at another file.
FindRun find(const QStringList& args, const QByteArray& regexLibrary = {})
{
    // An empty path means no override is passed at all. Passing the variable with an empty value
    // would be a different request from leaving it out.
    if (regexLibrary.isEmpty())
        return runFind(args);
    return runFind(args, {{QString::fromLatin1(qm::RegexLibrary::LibraryVariable), QString::fromLatin1(regexLibrary)}});
}

TEST(QuillmapFind, PrintsHitsInTheListingLayoutWithForumAndLibrary)
{
    const QString log = sampleLog();
    // The --log value packs three parts as PATH:GO:NUMBER. GO and NUMBER do not come from the log
    // text; they come back as the two tab-separated columns at the end of each printed line.
    const FindRun r = find({QStringLiteral("--raw"), QStringLiteral("--log"), log + QStringLiteral(":FSAMPLE:7")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Pins every byte of the output. The columns before the tabs are the listing line itself, with
    // the name still in its double-byte encoding, and the hits stay in log order: 3, 2, 1. This is
    // also the place to read what sampleLog() holds, which the counts further down depend on.
    EXPECT_EQ(r.out,
              "   3  XYZ00001 97/01/23   12345   67 B " + sj("ソフト表示.LZH")
                  + "\tFSAMPLE\t7\n"
                    "   2       ABC 96/12/01     999    5 T GAME.LZH\tFSAMPLE\t7\n"
                    "   1  XYZ00001 95/01/01     100    1 B readme.txt\tFSAMPLE\t7\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// One search over the sample log. The args are added after --count and --log, and count is the
// whole expected output without its newline.
struct CriteriaCase {
    const char* label;
    QStringList args;
    QByteArray count;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// case, instead of dumping the struct's bytes. The other PrintTo overloads here serve the same
// purpose.
void PrintTo(const CriteriaCase& c, std::ostream* os) { *os << c.label; }

class QuillmapFindCriteria : public ::testing::TestWithParam<CriteriaCase> {};

TEST_P(QuillmapFindCriteria, CountsTheHits)
{
    const QString log = sampleLog();
    // The range is fixed for all cases, so a count can differ only through the criteria under
    // test.
    QStringList args{QStringLiteral("--count"), QStringLiteral("--log"), log + QStringLiteral(":F:1")};
    args += GetParam().args;
    const FindRun r = find(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, GetParam().count + '\n');
}

// The counts follow from the three sample items: dates 97/01/23, 96/12/01 and 95/01/01, reference
// counts 67, 5 and 1, sizes 12345, 999 and 100. Bounds are inclusive, so the middle item is
// counted in both directions: 67 and 5 for at least 5, 5 and 1 for at most 5. With 1 KB as 1024
// bytes only 12345 is large enough, and the other two fall under it. Changing sampleLog() means
// working these out again.
INSTANTIATE_TEST_SUITE_P(
    Table, QuillmapFindCriteria,
    ::testing::Values(CriteriaCase{"everything", {}, "3"}, CriteriaCase{"case-blind name", {"-n", "LZH"}, "2"},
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
                      CriteriaCase{"reference reader", {"--line-by-line", "-n", "lzh"}, "2"},
                      // The dialog's "no date" day is an ordinary bound on the command line.
                      CriteriaCase{"on or before the no-date day", {"-d", "1988/12/31", "--on-or-before"}, "0"},
                      CriteriaCase{"on or before the no-date day, reference reader",
                                   {"-d", "1988/12/31", "--on-or-before", "--line-by-line"},
                                   "0"}));

// In the engine this day can stand for "do not test the date", so the tool has to ask for the test
// explicitly. Three items lie one day before, on and after the bound. If the test were off, both
// runs would print all three lines; with it on, each run drops exactly one and both keep item 2.
TEST(QuillmapFind, TheNoDateDayIsABoundBothWays)
{
    const QString log =
        writeLog(QStringLiteral("LIB01.LOG"),
                 crlf({listingLine(3, "A", "89/01/01", 1, 1, "C"), listingLine(2, "A", "88/12/31", 1, 1, "B"),
                       listingLine(1, "A", "88/12/30", 1, 1, "A")}));
    const QStringList base{QStringLiteral("--raw"), QStringLiteral("--log"), log + QStringLiteral(":F:1"),
                           QStringLiteral("--date"), QString::fromLatin1(qm::NoDateCriterion)};
    const FindRun before = find(base + QStringList{QStringLiteral("--on-or-before")});
    EXPECT_EQ(before.exitCode, 0) << before.err.toStdString();
    EXPECT_EQ(before.out,
              listingLine(2, "A", "88/12/31", 1, 1, "B") + "\tF\t1\n" + listingLine(1, "A", "88/12/30", 1, 1, "A")
                  + "\tF\t1\n");
    // Without --on-or-before the same date is a lower bound, so item 1 of 88/12/30 drops out and
    // item 3 of 89/01/01 comes in.
    const FindRun after = find(base);
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(after.out,
              listingLine(3, "A", "89/01/01", 1, 1, "C") + "\tF\t1\n" + listingLine(2, "A", "88/12/31", 1, 1, "B")
                  + "\tF\t1\n");
}

// A command line that has to be refused. LOG inside args is a placeholder for the sample log's
// path, and message is only a fragment that must occur somewhere in stderr, so the wording around
// it may change.
struct BadCase {
    const char* label;
    QStringList args;
    const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class QuillmapFindBadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(QuillmapFindBadOptions, ExitWithTwoAndSayWhy)
{
    // A copy is needed because GetParam() is const. The replacement is case-sensitive and works
    // inside each string: "LOG:F:1" becomes the real path plus ":F:1", while the option "--log" is
    // left alone. New cases must not use capital LOG for anything else.
    QStringList args = GetParam().args;
    args.replaceInStrings(QStringLiteral("LOG"), sampleLog());
    const FindRun r = find(args);
    EXPECT_EQ(r.exitCode, 2);
    // Refusal has to come before any hit is written, so that a program reading stdout does not
    // take a partial list for a result.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QLatin1String(GetParam().message))) << r.err.toStdString();
}

// Many values sit just past a limit. 65536 is one over the largest 16-bit number, and 65537 cut to
// 16 bits would become 1 and merge with the F:1 given beside it. The GO word フォーラム名 has six
// characters but twelve bytes in CP932, so the limit of 10 is in bytes. The explanation text is
// 128 double-byte characters, 256 bytes, one over 255. Flags that only modify another option are
// refused when that option is absent or its text is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, QuillmapFindBadOptions,
    ::testing::Values(
        BadCase{"unknown option", {"--log", "LOG:F:1", "--frobnicate"}, "frobnicate"},
        BadCase{"no range and no Tidewire to ask", {"-n", "A"}, "Tidewire is not running"},
        BadCase{"a forum and a log", {"--forum", "F", "--log", "LOG:F:1"}, "--forum cannot be used with --log"},
        BadCase{"a library and a range file",
                {"--library", "F:1", "--range-file", "LOG"},
                "--library cannot be used with --range-file"},
        BadCase{"a library without its number", {"--library", "F"}, "GO:NUMBER"},
        BadCase{"within and a log", {"--within", "-", "--log", "LOG:F:1"}, "--within cannot be used with --log"},
        BadCase{"within and a forum", {"--within", "-", "--forum", "F"}, "--forum cannot be used with --within"},
        BadCase{"within a file that is not there", {"--within", "/nonexistent/hits"}, "/nonexistent/hits"},
        BadCase{"log without library", {"--log", "LOG"}, "PATH:GO:NUMBER"},
        BadCase{"library not a number", {"--log", "LOG:F:x"}, "bad range entry"},
        BadCase{"date form", {"--log", "LOG:F:1", "-d", "96/01/01"}, "YYYY/MM/DD"},
        BadCase{"refs zero", {"--log", "LOG:F:1", "-r", "0"}, "--refs"},
        BadCase{"size not a number", {"--log", "LOG:F:1", "-k", "big"}, "--size-kb"},
        BadCase{"bound flag without bound", {"--log", "LOG:F:1", "--refs-at-most"}, "needs --refs"},
        BadCase{"name not in CP932", {"--log", "LOG:F:1", "-n", QStringLiteral("\U0001F600")}, "CP932"},
        BadCase{"stray argument", {"--log", "LOG:F:1", "extra"}, "unexpected argument"},
        BadCase{"pattern that does not compile", {"--log", "LOG:F:1", "-e", "-n", "("}, "regular expression"},
        // Values that would be cut or wrapped, or flags that would be ignored.
        BadCase{"month 13", {"--log", "LOG:F:1", "-d", "2020/13/45"}, "--date"},
        BadCase{"day 32", {"--log", "LOG:F:1", "-d", "1997/01/32"}, "--date"},
        BadCase{"29 February of a common year", {"--log", "LOG:F:1", "-d", "1997/02/29"}, "--date"},
        BadCase{"library over 16 bits", {"--log", "LOG:F:65536"}, "--log"},
        BadCase{"library far over 16 bits", {"--log", "LOG:F:65537", "--log", "LOG:F:1"}, "65535"},
        BadCase{"negative library", {"--log", "LOG:F:-1"}, "--log"},
        BadCase{"GO word of 11 bytes", {"--log", "LOG:FABCDEFGHIJ:1"}, "--log"},
        BadCase{"GO word of 12 bytes in CP932", {"--log", QStringLiteral("LOG:フォーラム名:1")}, "at most 10 bytes"},
        BadCase{"uploader ID of 9 bytes", {"--log", "LOG:F:1", "-u", "ABCDEFGHI"}, "uploader ID"},
        BadCase{"case-sensitive without a name", {"--log", "LOG:F:1", "-s"}, "--case-sensitive needs --name"},
        BadCase{"regex without a name", {"--log", "LOG:F:1", "--regex"}, "--regex needs --name"},
        BadCase{"fuzzy without a name", {"--log", "LOG:F:1", "-z", "-u", "ABC"}, "--fuzzy needs --name"},
        BadCase{"case-sensitive with an empty name", {"--log", "LOG:F:1", "-s", "-n", ""}, "--case-sensitive"},
        BadCase{"case-sensitive fuzzy", {"--log", "LOG:F:1", "-s", "-z", "-n", "A"}, "--case-sensitive"},
        BadCase{"on-or-before without a date", {"--log", "LOG:F:1", "--on-or-before"}, "--on-or-before needs --date"},
        BadCase{
            "size-at-most without a size", {"--log", "LOG:F:1", "--size-at-most"}, "--size-at-most needs --size-kb"},
        BadCase{"a name given twice", {"--log", "LOG:F:1", "-n", "A", "--name", "B"}, "--name"},
        BadCase{
            "an explanation text given twice", {"--log", "LOG:F:1", "-x", "A", "--explanation", "B"}, "--explanation"},
        BadCase{"an explanation text over 255 bytes",
                {"--log", "LOG:F:1", "-x", QString(128, QChar(0x8868))},
                "explanation text is longer than 255 bytes"},
        BadCase{"a bad pattern for the explanation", {"--log", "LOG:F:1", "-e", "-x", "(["}, "regular expression"},
        BadCase{"a date given twice", {"--log", "LOG:F:1", "-d", "1997/01/01", "-d", "1998/01/01"}, "--date"},
        BadCase{"threads over 64", {"--log", "LOG:F:1", "--threads", "65"}, "--threads"},
        BadCase{"raw and JSON", {"--log", "LOG:F:1", "--raw", "--json"}, "--raw"},
        BadCase{"count and JSON", {"--log", "LOG:F:1", "--count", "--json"}, "--json"},
        BadCase{"one library, two logs", {"--log", "LOG:F:1", "--log", "/elsewhere/other:F:1"}, "F:1"}));

// A range file holds one GO, number and path per line, separated by tabs. The limits are the ones
// --log has, but the message must also lead the user to the line at fault.
TEST(QuillmapFind, RangeFileEntriesAreCheckedAndNamed)
{
    const QString log = sampleLog();
    // Each entry holds the first two fields and ends in a tab, so the log path can be appended
    // straight after it.
    const struct {
        QByteArray entry;
        const char* message;
    } cases[] = {{"F\t65536\t", "65535"}, {"FABCDEFGHIJ\t1\t", "at most 10 bytes"}};
    for (const auto& c : cases) {
        const QString rangeFile =
            writeLog(QStringLiteral("range.tsv"),
                     "F\t2\t" + QFile::encodeName(log) + "\n" + c.entry + QFile::encodeName(log) + "\n");
        const FindRun r = find({QStringLiteral("--range-file"), rangeFile});
        EXPECT_EQ(r.exitCode, 2) << c.entry.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Lines are counted from 1, so the second entry is reported as ":2" after the file's path.
        EXPECT_TRUE(r.err.contains(QStringLiteral("--range-file %1:2").arg(rangeFile))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
}

// Repeating the same pair of log and library is accepted, unlike the case in the table above where
// F:1 is given two different logs. The count stays 3 and does not become 6.
TEST(QuillmapFind, TheSameLogTwiceForOneLibraryIsOneLibrary)
{
    const QString log = sampleLog();
    const FindRun r = find({QStringLiteral("--count"), QStringLiteral("--log"), log + QStringLiteral(":F:1"),
                            QStringLiteral("--log"), log + QStringLiteral(":F:1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "3\n");
}

TEST(QuillmapFind, RegexWithoutTheLibraryIsAnError)
{
    const QString log = sampleLog();
    // --fuzzy is tried without --regex because it depends on the library too. The run must end
    // with status 2 and name libonig, since an empty result would look like a search that found
    // nothing.
    for (const QString& option : {QStringLiteral("--regex"), QStringLiteral("--fuzzy")}) {
        const FindRun r = find(
            {QStringLiteral("--log"), log + QStringLiteral(":F:1"), option, QStringLiteral("-n"), QStringLiteral("A")},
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
    // Numbers 9999 down to 1 give 9999 distinct hits, one short of the limit, so the log read last
    // has to supply the final one.
    QList<QByteArray> lines;
    for (int n = 9999; n >= 1; --n)
        lines << listingLine(n, "XYZ00001", "97/01/23", 1, 1, "A.LZH");
    const QString big = writeLog(QStringLiteral("BIG.LOG"), crlf(lines));
    const QString small = sampleLog();
    // The missing log stands between the two readable ones, so the search must carry on past it to
    // reach 10000: 9999 hits from the first log, none from the second, one of the three from the
    // last.
    const FindRun r =
        find({QStringLiteral("--count"), QStringLiteral("--log"), big + QStringLiteral(":F:1"), QStringLiteral("--log"),
              QStringLiteral("/nonexistent/X.LOG:F:3"), QStringLiteral("--log"), small + QStringLiteral(":F:2")});
    // Status 1 differs from the 2 of a refused command line: the count is still printed, and the
    // notes on stderr say why it may be incomplete.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "10000\n");
    EXPECT_TRUE(r.err.contains(QLatin1String("stopped at 10000 hits"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("skipped listing log /nonexistent/X.LOG"))) << r.err.toStdString();

    // The counterpart: with every log readable and few hits, stderr stays empty, so any text there
    // means something.
    const FindRun under = find({QStringLiteral("--count"), QStringLiteral("--log"), small + QStringLiteral(":F:2")});
    EXPECT_TRUE(under.err.isEmpty()) << under.err.toStdString();
}

} // namespace
