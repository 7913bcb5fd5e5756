// quillmap-find over ranges with logs it cannot read, and the exit statuses that tell a script.
#include "QuillmapFindRun.h"
#include "SearchTestUtil.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using qm::test::crlf;
using qm::test::FindRun;
using qm::test::listingLine;
using qm::test::runFind;
using qm::test::writeLog;

namespace {

// A log with a single item, told from the others by its `number`. Tests hold several of these at
// once under the same file name, so they rely on writeLog putting each in a folder of its own.
QString readableLog(int number)
{
    return writeLog(QStringLiteral("LIB.LOG"), crlf({listingLine(number, "A", "97/01/01", 1, 1, "X.LZH")}));
}

// Makes a path that cannot be read as a listing log.
struct UnreadableCase {
    const char* label;
    // An errno value, turned into the expected text with qt_error_string.
    int error; // what reading it fails with
    // A function and not a finished path: the table is built when the tests are registered, and
    // the sandbox should be touched only once a test runs.
    QString (*make)();
    bool failsForRoot = true; // false: root reads it anyway
};
// Found by GoogleTest when it prints a parameter; without it a failure would show the struct as
// raw bytes.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.label; }

QString missingFile() { return qm::test::sandboxDir() + QStringLiteral("/no-such-folder/LIB01.LOG"); }

// mkpath also succeeds when the folder is there already, so the case can be made again for the
// second reader.
QString folder()
{
    const QString dir = qm::test::sandboxDir() + QStringLiteral("/a-folder");
    QDir().mkpath(dir);
    return dir;
}

// The log itself is well formed and only its mode stands in the way: with write permission alone,
// opening it for reading fails with EACCES.
QString fileWithoutReadPermission()
{
    const QString path = readableLog(9);
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    return path;
}

class QuillmapFindUnreadable : public ::testing::TestWithParam<std::tuple<UnreadableCase, bool>> {};

TEST_P(QuillmapFindUnreadable, NamesTheLogAndItsReasonPrintsTheOthersHitsAndExitsWithOne)
{
    const auto& [c, lineByLine] = GetParam();
    // Checked before make(), as root is not held back by the file mode and would get the hits of
    // this log too.
    if (!c.failsForRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    // The unreadable log is placed between two readable ones, so the hits of `last` prove that the
    // run went on after it.
    const QString bad = c.make();
    const QString first = readableLog(1);
    const QString last = readableLog(2);
    QStringList args{QStringLiteral("--raw"),      QStringLiteral("--log"),      first + QStringLiteral(":F:1"),
                     QStringLiteral("--log"),      bad + QStringLiteral(":F:2"), QStringLiteral("--log"),
                     last + QStringLiteral(":F:3")};
    if (lineByLine)
        args << QStringLiteral("--line-by-line");
    const FindRun r = runFind(args);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Item number and library differ on the second line: item 2 comes from `last`, which was given
    // as library 3. Library 2 is the unreadable log and leaves no line.
    EXPECT_EQ(r.out,
              listingLine(1, "A", "97/01/01", 1, 1, "X.LZH") + "\tF\t1\n"
                  + listingLine(2, "A", "97/01/01", 1, 1, "X.LZH") + "\tF\t3\n");
    const QString named = QStringLiteral("quillmap-find: skipped listing log %1: ").arg(bad);
    ASSERT_TRUE(r.err.startsWith(named)) << r.err.toStdString();
    // Trimming drops the line end, so the rest can be compared with the system's error text
    // exactly.
    const QString reason = r.err.mid(named.size()).trimmed();
    if (lineByLine) // the reference reader words its reason itself
        EXPECT_FALSE(reason.isEmpty());
    else
        EXPECT_EQ(reason, qt_error_string(c.error));
    // One newline means one message: a log must not be reported twice, nor a summary added.
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
}

// Three paths times both values of lineByLine make six tests.
INSTANTIATE_TEST_SUITE_P(Table, QuillmapFindUnreadable,
                         ::testing::Combine(::testing::Values(UnreadableCase{"missing file", ENOENT, missingFile},
                                                              UnreadableCase{"folder", EISDIR, folder},
                                                              UnreadableCase{"no read permission", EACCES,
                                                                             fileWithoutReadPermission, false}),
                                            ::testing::Bool()));

TEST(QuillmapFindExitStatus, EveryUnreadableLogIsNamedInRangeOrderAlsoWhenCounting)
{
    // `b` is given before `a`, so messages sorted by name would fail. The count of 1 is the single
    // item of the good log between them.
    const QString good = readableLog(1);
    const QString a = qm::test::sandboxDir() + QStringLiteral("/missing-a.LOG");
    const QString b = qm::test::sandboxDir() + QStringLiteral("/missing-b.LOG");
    const FindRun r = runFind({QStringLiteral("--count"), QStringLiteral("--log"), b + QStringLiteral(":F:1"),
                               QStringLiteral("--log"), good + QStringLiteral(":F:2"), QStringLiteral("--log"),
                               a + QStringLiteral(":F:3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "1\n");
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
    EXPECT_TRUE(lines[0].contains(b)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(a)) << lines[1].toStdString();
}

TEST(QuillmapFindExitStatus, ZeroWhenEveryLogWasReadWithOrWithoutHits)
{
    const QString good = readableLog(1);
    // The first name matches the item and the second matches nothing. Both give 0, unlike grep,
    // which returns 1 for no match; here 1 stands for a skipped log.
    for (const char* name : {"X.LZH", "nowhere"}) {
        const FindRun r = runFind({QStringLiteral("--count"), QStringLiteral("-n"), QLatin1String(name),
                                   QStringLiteral("--log"), good + QStringLiteral(":F:1")});
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(QuillmapFindExitStatus, ThreeWhenTheHitsCannotBeWritten)
{
    // Started directly because runFind collects the output through a pipe, and this needs a real
    // write error. /dev/full can be opened, but each write to it fails with "no space left on
    // device".
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(qm::test::programPath(QStringLiteral("quillmap-find")),
            {QStringLiteral("--log"), readableLog(1) + QStringLiteral(":F:1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write the hits"));
}

TEST(QuillmapFindExitStatus, TheHelpListsEveryStatus)
{
    const FindRun r = runFind({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    const QByteArray statuses = r.out.mid(r.out.indexOf("Exit status:"));
    // The newline and the spaces around each digit tie it to the start of an entry, so a digit
    // within a description does not count.
    for (const char* line : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "})
        EXPECT_TRUE(statuses.contains(line)) << line;
}

} // namespace

// A named pipe (or a device) would hold the reader in open() for ever: it is named at once, in
// range order among the other unreadable logs, and the rest is searched.
TEST(QuillmapFindExitStatus, ALogThatIsNoRegularFileIsNamedWithoutWaiting)
{
    const QString good = readableLog(1);
    const QString fifo = qm::test::sandboxDir() + QStringLiteral("/PIPE.LOG");
    // Mode 0600 lets the owner read it, so permission cannot be the reason it is skipped.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = qm::test::sandboxDir() + QStringLiteral("/missing.LOG");
    for (const bool lineByLine : {false, true}) {
        // /dev/zero has no end of file: a reader that opened it and read on to the end would not
        // finish.
        QStringList args{QStringLiteral("--raw"),       QStringLiteral("--log"),       missing + QStringLiteral(":F:1"),
                         QStringLiteral("--log"),       fifo + QStringLiteral(":F:2"), QStringLiteral("--log"),
                         good + QStringLiteral(":F:3"), QStringLiteral("--log"),       QStringLiteral("/dev/zero:F:4")};
        if (lineByLine)
            args << QStringLiteral("--line-by-line");
        // Fixes the language, as the messages below are compared with their English text.
        const FindRun r = runFind(args, qm::test::languageEnv("C"));
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.out, listingLine(1, "A", "97/01/01", 1, 1, "X.LZH") + "\tF\t3\n");
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
        // Only the path is checked here, since the two readers may word the reason for a missing
        // file differently. For the other two the wording has to be the same from both.
        EXPECT_TRUE(lines[0].contains(missing)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("quillmap-find: skipped listing log %1: not a regular file").arg(fifo));
        EXPECT_EQ(lines[2], QStringLiteral("quillmap-find: skipped listing log /dev/zero: not a regular file"));
    }
}
