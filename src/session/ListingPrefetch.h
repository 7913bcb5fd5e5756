#pragma once
// A listing read on a worker before it is opened: at the start, the window is still laid out
// and shown while its first listing is read. Opening takes the table read when it is of the
// same file, read with the same options, and the file has not changed since the read began;
// otherwise the file is read again, as if nothing had been read ahead.
#include "core/DataTable.h"
#include "core/ListingFile.h"
#include "platform/WorkerPool.h"

#include <QString>
#include <memory>
#include <optional>

namespace qm {

class ListingPrefetch final {
public:
    ListingPrefetch() = default;
    ~ListingPrefetch(); // waits for a read that still runs
    ListingPrefetch(const ListingPrefetch&) = delete;
    ListingPrefetch& operator=(const ListingPrefetch&) = delete;

    // Starts reading `path` on `workers`; a read started before is dropped.
    void start(WorkerPool& workers, const QString& path, const ListingReadOptions& options);
    // True once no read runs: none was started, or it has ended.
    bool finished() const { return !job_.joinable() || job_.done(); }
    // The outcome of the read for `path` and `options`, its records moved into `table` (which
    // must be empty); waits for the read when it still runs. Nothing when no read fits, when it
    // failed, or when the file changed: the caller reads the file itself. Either way the read
    // is used up.
    std::optional<ListingReadResult> take(const QString& path, const ListingReadOptions& options, DataTable& table);

private:
    struct Read;
    // Waits for the read that runs, if any; false when it threw.
    bool waitForRead() noexcept;
    std::shared_ptr<Read> read_;
    WorkerJob job_;
};

} // namespace qm
