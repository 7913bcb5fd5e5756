// quillmap-find --explanation on the sample archive, its counts checked against a plain
// reference: the explanation reader's own linking of blocks, and a plain walk of each block's
// lines.
#include "core/DataTable.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationLine.h"
#include "core/ExplanationReader.h"
#include "core/ListingFile.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "search/RegexLibrary.h"
#include "search/SearchRange.h"

#include "QuillmapFindRun.h"
#include "SearchTestUtil.h"
#include "support/TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::runFind;
using qm::test::sj;

namespace {

// Runs quillmap-find with an explanation criterion over a generated sample archive and compares
// its count with one worked out independently. sampleArchive() produces the same set of listings
// twice, as a range in memory for referenceScan and as a range file for the program. Each
// CountCase likewise holds one criterion twice, as command-line options and as a predicate on a
// line's bytes, and the two must mean the same. A last test follows the offset in the JSON output
// back into the explanation file.
struct Archive {
    SearchRange range;
    QString rangeFile;
};

// The small sample archive, every listing log with its forum (the folder) and library number.
Archive sampleArchive()
{
    return [] {
        Archive a;
        const QString out = qm::test::sandboxDir() + QStringLiteral("/archive");
        EXPECT_EQ(
            qm::test::runProgram(qm::test::programPath(QStringLiteral("quillmap-sample-archive")),
                                 {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("small")}),
            0);
        QDirIterator it(out, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList logs;
        while (it.hasNext())
            logs << it.next();
        // QDirIterator promises no order; sorting gives the range file the same order on every
        // run.
        logs.sort();
        static const QRegularExpression libraryNo(QStringLiteral("(\\d+)"));
        QByteArray lines;
        for (const QString& log : logs) {
            const QFileInfo info(log);
            const auto m = libraryNo.match(info.fileName());
            // The library number is the first run of digits in the file name: LIB07.LOG gives 7,
            // and a name without digits gives 0.
            const RangeEntry entry{log, info.dir().dirName().toLatin1(), m.hasMatch() ? m.captured(1).toInt() : 0};
            a.range.push_back(entry);
            // One entry to a line: go word, TAB, library number, TAB, path in UTF-8. The file is
            // closed when the lambda returns, so the program finds it complete.
            lines += entry.goWord + '\t' + QByteArray::number(entry.libraryNo) + '\t' + log.toUtf8() + '\n';
        }
        a.rangeFile = out + QStringLiteral("/range.txt");
        QFile f(a.rangeFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(lines) == lines.size());
        return a;
    }();
}

// Ends a line at CR, LF or CR LF. "a\r\nb\n\rc" gives "a", "b", "" and "c", since LF CR counts as
// two ends. Taking CR LF as one matters to referenceScan, which skips the first two lines of a
// block by index. A last line without an end is kept, and empty input gives no lines.
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << bytes.mid(from, i - from);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    if (from < bytes.size())
        lines << bytes.mid(from);
    return lines;
}

// Items whose linked blocks hold a line that `matches`, over the range; also the listings
// without an explanation file.
struct Reference {
    int hits = 0;
    int withoutFile = 0;
};
Reference referenceScan(const SearchRange& range, const std::function<bool(const QByteArray&)>& matches)
{
    Reference r;
    for (const RangeEntry& entry : range) {
        const QString lfd = ExplanationPathFor(entry.logPath);
        if (!QFileInfo(lfd).isFile()) {
            ++r.withoutFile;
            continue;
        }
        DataTable table;
        // A listing that cannot be read as one adds to neither count.
        if (ReadListing(entry.logPath, table, {}).formatError)
            continue;
        QFile f(lfd);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The blocks are given as byte offsets into the file, so the raw bytes are kept beside the
        // reader to cut them from.
        const QByteArray bytes = f.readAll();
        TextReader in(lfd);
        // Slots are collected in a set because the result counts items, not lines: an item with
        // three matching lines, or with matches in two blocks, adds one.
        QSet<int> passed;
        scanExplanations(in, ExplanationNameIndex(table), {}, {}, [&](const ExplanationBlock& b) {
            const QList<QByteArray> lines = splitLines(bytes.mid(b.start, b.end - b.start));
            // After the header and the number line, up to the prompt (or the next header).
            for (qsizetype i = 2; i < lines.size(); ++i) {
                if (isExplanationHeaderLine(lines[i]) || isExplanationPromptLine(lines[i]))
                    break;
                if (matches(lines[i]))
                    passed.insert(b.slot);
            }
        });
        r.hits += int(passed.size());
    }
    return r;
}

struct CountCase {
    const char* label;
    QStringList options;
    std::function<bool(const QByteArray&)> matches;
};
// GoogleTest finds this by the argument's type and shows the label in place of a dump of the
// struct's bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

// The text is converted to CP932 and upper-cased once, then held by value, as the returned
// function outlives this call. Each line is upper-cased in the same way, so "dos/v" finds "DOS/V".
// Position 0 is a match at the start of the line, hence the >= 0.
std::function<bool(const QByteArray&)> plain(const char* utf8)
{
    const QByteArray text = cp932::upperAscii(sj(utf8));
    return [=](const QByteArray& line) { return cp932::findOnBoundary(cp932::upperAscii(line), text) >= 0; };
}

class QuillmapFindExplanation : public ::testing::TestWithParam<CountCase> {};

TEST_P(QuillmapFindExplanation, CountsAsThePlainReferenceScan)
{
    const CountCase& c = GetParam();
    const Archive archive = sampleArchive();
    ASSERT_FALSE(archive.range.empty());
    const Reference expected = referenceScan(archive.range, c.matches);
    // With no such listing the check of the note at the end would have nothing to show.
    ASSERT_GT(expected.withoutFile, 0) << "the archive has listings without explanations";
    QStringList args{QStringLiteral("--count"), QStringLiteral("--range-file"), archive.rangeFile};
    const qm::test::FindRun r = runFind(args + c.options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray::number(expected.hits) + '\n');
    // The note goes to standard error, which leaves standard output a bare number that the line
    // above can compare exactly.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("note: %1 listing logs have no explanation file").arg(expected.withoutFile)))
        << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuillmapFindExplanation,
    ::testing::Values(
        CountCase{"ASCII letter case ignored", {QStringLiteral("-x"), QStringLiteral("dos/v")}, plain("dos/v")},
        CountCase{"a text whose trail byte is 0x5C",
                  {QStringLiteral("--explanation"), QStringLiteral("表示")},
                  plain("表示")},
        CountCase{"a field line", {QStringLiteral("-x"), QStringLiteral("データ番号：1")}, plain("データ番号：1")},
        CountCase{"the prompt and what follows the answer are not tested",
                  {QStringLiteral("-x"), QStringLiteral("ダウンロード")},
                  plain("ダウンロード")},
        CountCase{"a regular expression",
                  {QStringLiteral("-e"), QStringLiteral("-x"), QStringLiteral("PC-9[0-9]+ ")},
                  [](const QByteArray& line) {
                      // Letter case counts here, unlike in plain(). At least one digit must follow
                      // the 9, and then a space: "PC-9801 " matches, "PC-9 " does not.
                      static const QRegularExpression re(QStringLiteral("PC-9[0-9]+ "));
                      return re.match(cp932::toUnicode(line)).hasMatch();
                  }}));

TEST(QuillmapFindExplanation, JsonNamesTheFirstMatchingLineAndItsOffset)
{
    const Archive archive = sampleArchive();
    const qm::test::FindRun r = runFind({QStringLiteral("--json"), QStringLiteral("-x"), QStringLiteral("LHA"),
                                         QStringLiteral("--range-file"), archive.rangeFile});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    // The output ends in a line end, so the split leaves an empty last part; more than one part
    // means at least one hit.
    ASSERT_GT(lines.size(), 1);
    const QJsonObject hit = QJsonDocument::fromJson(lines.first()).object();
    QFile lfd(ExplanationPathFor(hit.value(QStringLiteral("log")).toString()));
    ASSERT_TRUE(lfd.open(QIODevice::ReadOnly));
    ASSERT_TRUE(lfd.seek(hit.value(QStringLiteral("explanationOffset")).toInteger()));
    const QString line = hit.value(QStringLiteral("explanationLine")).toString();
    EXPECT_TRUE(line.contains(QStringLiteral("LHA"))) << line.toStdString();
    // The offset and the length are in bytes of the CP932 file, so the line is converted back to
    // learn how much to read: 表示 is two characters but four bytes.
    EXPECT_EQ(cp932::toUnicode(lfd.read(sj(line).size())), line);

    const qm::test::FindRun plainRun =
        runFind({QStringLiteral("-x"), QStringLiteral("LHA"), QStringLiteral("--range-file"), archive.rangeFile});
    EXPECT_FALSE(plainRun.out.contains("LHA\t")) << "the default output is the listing line alone";
    // Both runs must print one line for each hit; the 1 taken off is the empty part after the last
    // line end.
    EXPECT_EQ(plainRun.out.count('\n'), lines.size() - 1);
}

} // namespace
