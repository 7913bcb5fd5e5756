// Every listing of the sample archive survives an open and a write-back: the same records,
// every name whole, valid CP932, and a second trip that changes nothing.
#include "core/ListingFile.h"
#include "core/ListingLine.h"

#include "ListingTestUtil.h"
#include "platform/TextFile.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>

using namespace qm;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Slot → the name as it stands in the file: the line's bytes from the name column to the end,
// without trailing bytes 0..32. The later line of a number wins, as in the table.
std::map<int, QByteArray> namesInFile(const QString& path)
{
    std::map<int, QByteArray> names;
    TextReader in(path);
    QByteArrayView line;
    while (in.readLineView(line)) {
        ListingLine fields;
        if (parseListingLine(line, fields) != ListingLineResult::Item)
            continue;
        qsizetype end = line.size();
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 32)
            --end;
        // The name runs to the line's end: nothing of it is left behind.
        EXPECT_EQ(fields.name.data() + fields.name.size(), line.data() + end) << path.toStdString();
        names[fields.number] = fields.name.toByteArray();
    }
    return names;
}

std::map<int, QByteArray> namesInTable(const DataTable& table)
{
    std::map<int, QByteArray> names;
    for (const SlotRecord& s : table.inDisplayOrder(true))
        names[s.slot] = s.record->Name.toByteArray();
    return names;
}

TEST(ListingRoundTrip, SampleArchiveListingsKeepEveryRecordAndName)
{
    const QString generator = test::programPath(QStringLiteral("quillmap-sample-archive"));
    if (!QFileInfo::exists(generator))
        GTEST_SKIP() << "quillmap-sample-archive is not built";
    const QString out = test::sandboxDir() + QStringLiteral("/round-trip-archive");
    QProcess p;
    p.start(generator, {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("small")});
    ASSERT_TRUE(p.waitForFinished(110000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    QStringList logs;
    QDirIterator it(out + QStringLiteral("/log"), {QStringLiteral("*.LOG")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        logs << it.next();
    logs.sort();
    ASSERT_GE(logs.size(), 15);
    int longNames = 0;
    for (const QString& log : logs) {
        SCOPED_TRACE(log.toStdString());
        const bool fileFind = QFileInfo(log).dir().dirName() == QStringLiteral("FILEFIND");
        const QByteArray original = readBytes(log);
        ASSERT_TRUE(test::isValidCp932(original));
        const std::map<int, QByteArray> listed = namesInFile(log);
        ASSERT_FALSE(listed.empty());
        for (const auto& [slot, name] : listed)
            longNames += name.size() > NameKeyBytes;

        ListingReadOptions options;
        options.IsFileFindContext = fileFind;
        options.CurrentForumName = QFileInfo(log).dir().dirName().toLatin1();
        DataTable table;
        ASSERT_FALSE(ReadListing(log, table, options).formatError);
        EXPECT_EQ(table.count(), int(listed.size()));
        EXPECT_EQ(namesInTable(table), listed);

        // The write-back as at a close or a switch, then the copy read as the next open would.
        const QString copy = log + QStringLiteral(".back");
        WriteListing(copy, table, fileFind);
        const QByteArray written = readBytes(copy);
        EXPECT_TRUE(test::isValidCp932(written));
        EXPECT_EQ(written.count("\r\n"), qsizetype(listed.size()));
        DataTable again;
        ASSERT_FALSE(ReadListing(copy, again, options).formatError);
        EXPECT_EQ(again.count(), table.count());
        EXPECT_EQ(namesInTable(again), listed);
        EXPECT_EQ(namesInFile(copy), listed);
        WriteListing(copy, again, fileFind);
        EXPECT_TRUE(readBytes(copy) == written);
    }
    EXPECT_GT(longNames, 20); // the archive has names beyond the key
}

} // namespace
