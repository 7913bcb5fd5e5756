#include "ListingPrefetch.h"

#include "platform/FileStamp.h"

#include <system_error>

namespace qm {

// Written by the job, read after its join.
struct ListingPrefetch::Read {
    QString path;
    ListingReadOptions options;
    DataTable table;
    ListingReadResult result;
    std::optional<FileStamp> stamp; // the file as the read found it, unchanged through it
};

ListingPrefetch::~ListingPrefetch() { waitForRead(); }

bool ListingPrefetch::waitForRead() noexcept
{
    try {
        job_.join();
        return true;
    } catch (...) { // a read that failed is of no use: opening reads the file itself
        return false;
    }
}

void ListingPrefetch::start(WorkerPool& workers, const QString& path, const ListingReadOptions& options)
{
    waitForRead();
    auto read = std::make_shared<Read>();
    read->path = path;
    read->options = options;
    read_ = read;
    try {
        job_ = workers.start([read] {
            const auto before = FileStamp::of(read->path);
            if (!before)
                return;
            read->result = ReadListing(read->path, read->table, read->options);
            // A file written while it was read may have given a mix of two states.
            if (FileStamp::of(read->path) == before)
                read->stamp = before;
        });
    } catch (const std::system_error&) { // no thread to be had: the file is read when opened
        read_.reset();
    }
}

std::optional<ListingReadResult> ListingPrefetch::take(const QString& path, const ListingReadOptions& options,
                                                       DataTable& table)
{
    const std::shared_ptr<Read> read = std::move(read_);
    if (!read || !waitForRead())
        return std::nullopt;
    if (read->path != path || read->options != options || !read->stamp || FileStamp::of(path) != read->stamp)
        return std::nullopt;
    table.swap(read->table);
    return read->result;
}

} // namespace qm
