#pragma once
// Copying, moving and deleting a single file without ever replacing another: a name that is
// taken in the target folder stays as it is, also when another program creates it while the
// copy runs.
#include <QString>

namespace qm {

enum class TransferOutcome {
    Done,
    TargetExists, // the folder holds that name already: nothing was copied or moved
    CopyFailed,   // the file could not be copied (or moved); the target folder is as it was
    DeleteFailed, // a move copied the file but could not remove the source: the copy stays
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Done;
    int error = 0;  // errno of the failure
    QString target; // the file's path in the target folder
};

// Copies the file at `source` into `targetFolder` under its own name. The bytes go to a
// temporary file in that folder, reach the disk, and are then linked into place under a name
// that must still be free; the source's permissions and times are kept.
TransferResult copyFileNoReplace(const QString& source, const QString& targetFolder);

// Moves the file at `source` into `targetFolder` under its own name: within one file system
// a rename that refuses to replace, across file systems a copy as above and then the removal
// of the source.
TransferResult moveFileNoReplace(const QString& source, const QString& targetFolder);

// Removes the file at `path` (a link goes, not what it points to; a folder is refused);
// 0 or the errno of the failure.
int deleteFile(const QString& path);

} // namespace qm
