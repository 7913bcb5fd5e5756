#pragma once
// The manifest of a log folder served as it is (--folder), with the tree and settings of an
// exported Tidewire settings key when one is given (--import-reg).
#include "Manifest.h"

#include <QStringList>

namespace qm::standin {

// Scans `dir` and, with `regFile`, takes the tree and the Env settings from it. What was passed
// over or could not be mapped is appended to `problems`. A registry file that cannot be read
// throws ManifestError.
Manifest folderManifest(const QString& dir, const QString& regFile, QStringList& problems);

// True when `path` lies in `dir` or below it (after resolving links where they exist).
bool isInsideFolder(const QString& path, const QString& dir);

} // namespace qm::standin
