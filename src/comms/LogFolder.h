#pragma once
// What makes a folder a Tidewire log folder: a subfolder F per forum holding its library list
// file F#, and a subfolder FILEFIND for the file-find captures.
#include <QString>

namespace qm {

// The file-find captures' subfolder (its name compared without case).
inline const QString FileFindFolder = QStringLiteral("FILEFIND");

// True when `dir` holds a forum folder or the file-find folder.
bool holdsLogFolderContents(const QString& dir);

// The first subfolder of `dir`, by name, that holds forum folders itself: where a user most
// likely meant when `dir` holds none (the folder above the log folder). Empty when none does.
QString logFolderBelow(const QString& dir);

} // namespace qm
