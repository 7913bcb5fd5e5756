// The explanation reader reads its file in blocks and passes over the explanation text; the
// line-by-line reading through the text reader is the reference it must agree with, block for
// block and byte for byte, on the sample archive and on files made to be awkward.
#include "core/ExplanationReader.h"
#include "core/ListingFile.h"
#include "core/TReadLfd.h"
#include "platform/BlockLineReader.h"
#include "platform/TextFile.h"
#include "platform/WorkerPool.h"

#include "ExplanationTestData.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

using Seen = std::tuple<int, qint32, qint32, QByteArray, int, qint64, int, int>;

// Flattens a block into a tuple that can be compared and printed. A missing forum name becomes "-"
// and a missing number -1, so a forum line with an empty name still differs from no forum line at
// all.
Seen seen(const ExplanationBlock& b, int percent)
{
    return {b.slot,
            b.start,
            b.end,
            b.forumName.value_or("-"),
            b.libraryNo ? int(*b.libraryNo) : -1,
            b.number ? qint64(*b.number) : -1,
            int(b.answer),
            percent};
}

struct Scan {
    std::vector<Seen> blocks;
    ExplanationScanResult result;
};

// Runs one scan with either kind of reader, so both go through the same scanning code and only the
// way lines are read differs. The latest progress value is stored with each block, which makes the
// comparison cover the progress reports too; -1 means none had come yet.
template <typename Reader> Scan scan(Reader& in, const DataTable& table, qint64 total, qint64 limit)
{
    Scan s;
    ExplanationScanOptions options;
    options.total = total;
    options.offsetLimit = limit;
    int percent = -1;
    s.result = scanExplanations(
        in, ExplanationNameIndex(table), options, [&](int p) { percent = p; },
        [&](const ExplanationBlock& b) { s.blocks.push_back(seen(b, percent)); });
    return s;
}

// The default limit is the largest 32-bit value because a record keeps its offsets as qint32.
Scan lineByLine(const QString& path, const DataTable& table, qint64 limit = INT32_MAX)
{
    TextReader in(path);
    return scan(in, table, in.size(), limit);
}

// A small block size makes lines run over the ends of blocks, which is where reading in blocks
// could go wrong.
Scan inBlocks(const QString& path, const DataTable& table, qsizetype blockSize, qint64 limit = INT32_MAX)
{
    BlockLineReader in(path, std::numeric_limits<qint64>::max(), blockSize);
    return scan(in, table, in.fileSize(), limit);
}

void expectSameScan(const Scan& got, const Scan& expected)
{
    EXPECT_EQ(got.blocks, expected.blocks);
    EXPECT_EQ(got.result.blocks, expected.result.blocks);
    EXPECT_EQ(got.result.offsetLimitReached, expected.result.offsetLimitReached);
}

using RecordFields = std::tuple<qint32, qint32, int, QByteArray, int, qint32>;

// Collects what an explanation block can change in a record, in slot order and without the empty
// slots, so that two tables can be compared in one step.
std::vector<RecordFields> fields(const DataTable& table)
{
    std::vector<RecordFields> out;
    for (int i = DataTable::FirstSlot; i <= table.MaxDataNo(); ++i) {
        if (const DataRecord* r = table.at(i))
            out.emplace_back(r->ExplStart, r->ExplEnd, int(r->State), r->ForumName.toByteArray(), int(r->LibraryNo),
                             r->Number);
    }
    return out;
}

TEST(ExplanationBlockRead, SampleArchiveReadsAsLineByLine)
{
    const QString archive = makeSampleArchive();
    WorkerPool workers;
    int compared = 0;
    QDirIterator it(archive, {QStringLiteral("*.LOG")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString log = it.next();
        // Drops the three letters of the extension and keeps the dot. The lower-case name is tried
        // first, then the upper-case one, since the file system may tell them apart.
        QString lfd = log.left(log.size() - 3) + QStringLiteral("lfd");
        if (!QFileInfo::exists(lfd))
            lfd = log.left(log.size() - 3) + QStringLiteral("LFD");
        if (!QFileInfo::exists(lfd))
            continue;
        SCOPED_TRACE(lfd.toStdString());
        DataTable table;
        ASSERT_FALSE(ReadListing(log, table, ListingReadOptions{}).formatError);

        const Scan reference = lineByLine(lfd, table);
        // Without this check, two scans that both found nothing would count as agreeing.
        ASSERT_GT(reference.result.blocks, 0);
        for (const qsizetype block : {qsizetype(64), qsizetype(4096), BlockLineReader::DefaultBlockSize})
            expectSameScan(inBlocks(lfd, table, block), reference);

        // The reader as the window runs it writes the records as the reference's blocks do.
        DataTable expected;
        // The listing is read a second time because both tables get written to: this one by the
        // reference blocks, the other by the threaded reader.
        ASSERT_FALSE(ReadListing(log, expected, ListingReadOptions{}).formatError);
        {
            TextReader in(lfd);
            scanExplanations(in, ExplanationNameIndex(expected), {}, {},
                             [&](const ExplanationBlock& b) { applyExplanationBlock(*expected.at(b.slot), b); });
        }
        ExplanationReadResult result;
        TReadLfd reader(workers, table, lfd, {{}, {}, [&](const ExplanationReadResult& r) { result = r; }});
        reader.start();
        // The result is filled in by the reader's last callback, so the checks below have to come
        // after the wait.
        reader.wait();
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.blocks, reference.result.blocks);
        EXPECT_EQ(fields(table), fields(expected));
        ++compared;
    }
    // Keeps the test from passing when the loop skipped nearly every listing for want of an
    // explanation file.
    EXPECT_GE(compared, 5);
}

// Fixed lines of every kind in a random order, with the text between them, every kind of line
// end, lines that start like a fixed line and are not one, and a low offset limit now and then.
QByteArray awkwardFile(int seed)
{
    // The seed alone decides the file, so a failing seed named in the trace gives the same bytes
    // again.
    QRandomGenerator gen{quint32(seed)};
    const QList<QByteArray> lines = {
        sj(u"データ名：A.LZH"),
        sj(u"データ名：B.LZH  "),
        sj(u"データ名：C.LZH"),
        sj(u"データ名："),
        "    1",
        "    2",
        " x",
        "",
        sj(u"  フォーラム名：FX"),
        sj(u"ライブラリ番号：12"),
        sj(u"    データ番号：33"),
        sj(u"補足説明："),
        sj(PromptDownload),
        sj(PromptOkNg),
        sj(PromptNext),
        sj(PromptDownload) + " ",
        sj(u"：1"),
        sj(u"：2"),
        sj(u"：1   "),
        sj(u"データ"),
        sj(u"処理"),
        sj(u"項目 (1:OK"),
        sj(u"　本文の行です。"),
        "plain text",
    };
    // The ends are mixed freely, so a line ended by a lone CR can be followed by an empty line
    // ended by LF. Together they form one CR LF, and both readers must see it the same way.
    const QList<QByteArray> ends = {"\r\n", "\n", "\r"};
    QByteArray out;
    const int count = 200 + gen.bounded(300);
    for (int i = 0; i < count; ++i) {
        out += lines[gen.bounded(int(lines.size()))];
        // Half of the files stop without a line end after their last line.
        if (i + 1 < count || gen.bounded(2))
            out += ends[gen.bounded(int(ends.size()))];
    }
    return out;
}

TEST(ExplanationBlockRead, AwkwardFilesReadAsLineByLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LIB.lfd"));
    DataTable table;
    // A.LZH sits in two slots, so the number line after a header has to choose between them.
    addRecord(table, 1, QStringLiteral("A.LZH"));
    addRecord(table, 2, QStringLiteral("B.LZH"), State::Marked);
    addRecord(table, 3, QStringLiteral("A.LZH"));
    addRecord(table, 33, QStringLiteral("C.LZH"));
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const QByteArray bytes = awkwardFile(seed);
        writeFile(path, bytes);
        // Every fourth seed sets the limit to half the file, so the scan may have to break off
        // early; the other seeds use the full 32-bit range.
        const qint64 limit = seed % 4 == 0 ? bytes.size() / 2 : INT32_MAX;
        const Scan reference = lineByLine(path, table, limit);
        // Sixteen bytes is less than some of the fixed lines: the library line with its number 12
        // takes 18 bytes in this encoding, so it cannot fit in one block.
        for (const qsizetype block : {16, 23, 64, 1024})
            expectSameScan(inBlocks(path, table, block, limit), reference);
    }
}

} // namespace
