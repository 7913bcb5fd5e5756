/*
 * Fills a file's whole stamp from a single stat call.
 */
#include "FileStamp.h"

#include <QFile>
#include <sys/stat.h>

namespace qm {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info {};
    // stat follows links, so a link is stamped by its target and a dangling one gives nothing.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

} // namespace qm
