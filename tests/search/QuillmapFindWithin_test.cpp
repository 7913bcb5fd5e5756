// quillmap-find --within: the hits of an earlier --json run re-tested without reading listings.
#include "QuillmapFindRun.h"
#include "SearchTestUtil.h"

#include "platform/Cp932.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using qm::test::crlf;
using qm::test::FindRun;
using qm::test::listingLine;
using qm::test::runFind;
using qm::test::sampleLog;
using qm::test::writeLog;

namespace {

// Names the log as library 7 of FSAMPLE, which is why expected lines end in FSAMPLE and 7.
QStringList logArgs(const QString& log) { return {QStringLiteral("--log"), log + QStringLiteral(":FSAMPLE:7")}; }

// A log that changes after the first run: the narrowing reads the earlier hits, not the log.
TEST(QuillmapFindWithin, RetestsTheEarlierHitsInTheirOrderWithoutReadingTheLog)
{
    const QString log = sampleLog();
    const FindRun all = runFind(logArgs(log) + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // With the log gone, a narrowing that opened it again could not succeed.
    ASSERT_TRUE(QFile::remove(log));
    const QString hits = qm::test::writeSandboxFile(QStringLiteral("hits.json"), all.out);

    // Of the items 3, 2 and 1 the middle one was uploaded by ABC and drops out; the other two keep
    // the order of the first run.
    const FindRun fromFile =
        runFind({QStringLiteral("--within"), hits, QStringLiteral("-u"), QStringLiteral("XYZ00001")});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(fromFile.out),
              QStringLiteral("   3  XYZ00001 97/01/23   12345   67 B ソフト表示.LZH\tFSAMPLE\t7\n"
                             "   1  XYZ00001 95/01/01     100    1 B readme.txt\tFSAMPLE\t7\n"));
    // The same hits through standard input, which "-" stands for. The items of 97/01/23 and
    // 96/12/01 are later than the given date and 95/01/01 is earlier, so the count is 2.
    const FindRun fromStdin = runFind({QStringLiteral("--within"), QStringLiteral("-"), QStringLiteral("-d"),
                                       QStringLiteral("1996/06/01"), QStringLiteral("-c")},
                                      {}, all.out);
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err.toStdString();
    EXPECT_EQ(fromStdin.out, "2\n");
    // No test: every hit again, exactly.
    EXPECT_EQ(runFind({QStringLiteral("--within"), hits, QStringLiteral("--json")}).out, all.out);
}

// Characters CP932 holds under two codes (NEC-selected IBM extensions and their IBM twins, the
// NEC row 13 signs) decode to one character: --json keeps the bytes, and a narrowing from it
// gives back the stored bytes.
TEST(QuillmapFindWithin, JsonAndRawAreExactForCharactersCp932HoldsTwice)
{
    // The third name also holds backslashes, which JSON text has to escape, so it tests the
    // escaping together with the bytes.
    const QByteArray names[] = {QByteArray("\xED\x40\xED\x41.LZH"), QByteArray("\x87\x90\x87\x9A.TXT"),
                                QByteArray("\xFA\x4A\\DOS\\.LZH")};
    // A precondition of the test: each name must change on the way to Unicode and back. A name
    // that survived would pass below even if the JSON carried its text alone.
    for (const QByteArray& name : names)
        ASSERT_NE(qm::cp932::fromUnicode(qm::cp932::toUnicode(name)), name)
            << "not a twin: " << name.toHex().toStdString();
    QList<QByteArray> lines;
    int number = 3;
    for (const QByteArray& name : names)
        lines << listingLine(number--, "XYZ00001", "97/01/23", 1, 1, name);
    const QString log = writeLog(QStringLiteral("LIB01.LOG"), crlf(lines));
    const FindRun raw = runFind(logArgs(log) + QStringList{QStringLiteral("--raw")});
    const FindRun json = runFind(logArgs(log) + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // The stored bytes travel as lower-case hexadecimal beside the readable name.
    for (const QByteArray& name : names)
        EXPECT_TRUE(json.out.contains("\"nameBytes\":\"" + name.toHex() + "\"")) << json.out.toStdString();
    const FindRun again =
        runFind({QStringLiteral("--within"), QStringLiteral("-"), QStringLiteral("--raw")}, {}, json.out);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The run over the log itself is the reference, so both ways must agree byte for byte. The
    // check after it makes sure that the reference holds the stored bytes and that two empty
    // outputs do not pass as equal.
    EXPECT_EQ(again.out, raw.out);
    EXPECT_TRUE(raw.out.contains(names[0]));
}

TEST(QuillmapFindWithin, ALineThatIsNoHitIsNamedAndNothingIsPrinted)
{
    // The first hit, item 3 of the sample log, is the pattern that most of the bad lines are made
    // from.
    const QByteArray good =
        runFind(logArgs(sampleLog()) + QStringList{QStringLiteral("--json")}).out.split('\n').value(0);
    ASSERT_FALSE(good.isEmpty());
    // Returns a copy of the good line with one part changed. If `from` were not in it, replace()
    // would change nothing and the case would test a valid hit, hence the check.
    const auto with = [&](const char* from, const char* to) {
        QByteArray line = good;
        EXPECT_TRUE(line.contains(from)) << from;
        return line.replace(from, to);
    };
    const struct {
        const char* label;
        QByteArray line;
        const char* why;
    } cases[] = {
        {"plain text", "   3  XYZ00001 97/01/23   12345   67 B X.LZH\tFSAMPLE\t7", "not JSON"},
        {"a JSON array", "[1,2]", "not a JSON object"},
        {"a field missing", with("\"kind\":\"B\",", ""), "no \"kind\""},
        {"a number as text", with("\"number\":3", "\"number\":\"3\""), "\"number\""},
        {"a fraction", with("\"size\":12345", "\"size\":12.5"), "\"size\""},
        {"a library over 16 bits", with("\"library\":7", "\"library\":65536"), "\"library\""},
        {"a GO word too long for a hit", with("\"go\":\"FSAMPLE\"", "\"go\":\"FSAMPLE7890X\""), "\"go\""},
        {"bytes that are no hexadecimal", with("\"name\":", "\"nameBytes\":\"zz\",\"name\":"), "\"nameBytes\""},
        {"text CP932 cannot hold", with("\"uploader\":\"XYZ00001\"", "\"uploader\":\"\\ud83d\\ude00\""),
         "\"uploader\""},
    };
    for (const auto& c : cases) {
        const FindRun r =
            runFind({QStringLiteral("--within"), QStringLiteral("-")}, {}, good + "\n" + c.line + "\n" + good + "\n");
        EXPECT_EQ(r.exitCode, 2) << c.label;
        EXPECT_TRUE(r.out.isEmpty()) << c.label;
        EXPECT_TRUE(r.err.contains(QStringLiteral("(standard input):2: "))) << c.label << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.why))) << c.label << ": " << r.err.toStdString();
    }
}

} // namespace
