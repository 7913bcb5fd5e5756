#include "ListingFiles.h"
#include "session/ListingPrefetch.h"

#include "core/ListingFile.h"
#include "platform/WorkerPool.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

using test::listingLine;
using test::waitFor;
using test::writeSandboxFile;

QByteArray sampleListing()
{
    return listingLine(3, QStringLiteral("三番.LZH")) + "\r\n"
        + listingLine(2, QStringLiteral("TWO.ZIP"), 2048, 5, true) + "\r\n" + listingLine(1, QStringLiteral("ONE.TXT"))
        + "\r\n";
}

ListingReadOptions forumOptions()
{
    ListingReadOptions options;
    options.CurrentForumName = "FGAL";
    options.CurrentLibraryNo = 12;
    return options;
}

// What opening would read now, as the write-back would give it again.
QByteArray readNow(const QString& path, const ListingReadOptions& options)
{
    DataTable table;
    ReadListing(path, table, options);
    return ListingBytes(path, table, options.IsFileFindContext);
}

// The read ahead is taken only for what opening would read itself: the same file, unchanged,
// read with the same options. Whatever does not fit leaves the caller to read the file.
TEST(ListingPrefetch, TakenOnlyWhenItIsWhatOpeningWouldRead)
{
    struct Case {
        const char* what;
        std::function<void(QString& path, ListingReadOptions& options)> afterRead;
        bool taken;
    };
    const QString other = writeSandboxFile(QStringLiteral("F/OTHER.LOG"), sampleListing());
    const Case cases[] = {
        {"the same", [](QString&, ListingReadOptions&) {}, true},
        {"another file", [&](QString& path, ListingReadOptions&) { path = other; }, false},
        {"another library", [](QString&, ListingReadOptions& o) { o.CurrentLibraryNo = 13; }, false},
        {"another forum", [](QString&, ListingReadOptions& o) { o.CurrentForumName = "FOTHER"; }, false},
        {"a file-find listing", [](QString&, ListingReadOptions& o) { o.IsFileFindContext = true; }, false},
        {"appended to since",
         [](QString& path, ListingReadOptions&) {
             test::appendToFile(path, listingLine(4, QStringLiteral("FOUR.LZH")) + "\r\n");
         },
         false},
        {"gone since", [](QString& path, ListingReadOptions&) { QFile::remove(path); }, false},
    };
    WorkerPool workers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = writeSandboxFile(QStringLiteral("F/LIB12.LOG"), sampleListing());
        ListingReadOptions options = forumOptions();
        const QByteArray expected = readNow(path, options);
        ListingPrefetch prefetch;
        prefetch.start(workers, path, options);
        ASSERT_TRUE(waitFor([&] { return prefetch.finished(); }, 10000));
        c.afterRead(path, options);

        DataTable table;
        const auto result = prefetch.take(path, options, table);
        EXPECT_EQ(result.has_value(), c.taken);
        if (result) {
            EXPECT_EQ(result->count, 3);
            EXPECT_FALSE(result->formatError);
            EXPECT_EQ(ListingBytes(path, table, false), expected);
            ASSERT_NE(table.at(2), nullptr);
            EXPECT_EQ(table.at(2)->ForumName.view(), QByteArrayView("FGAL"));
            EXPECT_EQ(table.at(2)->LibraryNo, 12);
        } else {
            EXPECT_TRUE(table.isEmpty());
        }
        // Used up either way.
        DataTable again;
        EXPECT_FALSE(prefetch.take(path, options, again));
    }
}

// A file that is no listing gives the result opening would give, the table released.
TEST(ListingPrefetch, FormatErrorComesAsOpeningWouldSeeIt)
{
    const QString path = writeSandboxFile(QStringLiteral("F/BAD.LOG"), sampleListing() + "this is no listing line\r\n");
    WorkerPool workers;
    ListingPrefetch prefetch;
    prefetch.start(workers, path, forumOptions());
    DataTable table; // taken while the read may still run: take waits for it
    const auto result = prefetch.take(path, forumOptions(), table);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->formatError);
    EXPECT_EQ(result->errorLine, 4);
    EXPECT_TRUE(table.isEmpty());
}

} // namespace
} // namespace qm
