#pragma once
// What tells one state of a file from the next without reading it: the file itself (device and
// inode), its size and the time of its last change, to the nanosecond.
#include <QString>
#include <cstdint>
#include <optional>

namespace qm {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // The stamp of the file at `path` now; nothing when it cannot be had.
    static std::optional<FileStamp> of(const QString& path);
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace qm
