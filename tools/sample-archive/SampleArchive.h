#pragma once
// Writes a Tidewire log folder with listings, explanation files, library list files, upload
// and download folders, and the manifest tidewire-standin serves it from. Deterministic:
// the same size and seed give the same bytes (the manifest names the output folder).
#include <QByteArray>
#include <QString>

namespace qm::sample {

// Large: 300 libraries, over a million listing lines; Huge: the large shape five times over
// (1,500 libraries, about 5.7 million lines, some 350 MB of listings, and over 1 GB of
// explanations with a marker word in one line of a few thousand items), for timing the search.
enum class ArchiveSize { Small, Large, Huge };

struct ArchiveStats {
    int forums = 0;
    int libraries = 0;   // library list lines that name a library
    int listingLogs = 0; // listing files written (the file-find listing included)
    qint64 listingLines = 0;
    int explanationBlocks = 0;
    qint64 explanationBytes = 0; // of the libraries' explanation files
    int downloadFiles = 0;
    qint64 bytes = 0; // everything written
};

// Generates into `outDir` (created when missing). A folder that holds files but no manifest
// of ours is refused, so a mistyped path never loses someone's files; throws FileError.
ArchiveStats generateArchive(const QString& outDir, ArchiveSize size, quint64 seed);

// The download file name the script writer derives from a data name (CP932 bytes).
QByteArray downloadFileName(const QByteArray& dataName);

} // namespace qm::sample
