#pragma once
// Temporary files that stand beside the file they are to replace, under a name this program
// recognises: "." + the target's name + ".qmtmp-" + six letters or digits. A writer holds an
// exclusive flock on its temporary file while it is open, so one left by a killed writer is
// told apart from one still being written, and the next write-back of the target removes it.
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

namespace qm::siblingtemp {

struct Created {
    int fd = -1;   // open for writing and locked; -1 on failure
    QString path;  // where it lies
    int error = 0; // errno when fd is -1
};

// Creates a new temporary file for `target` in the target's folder with permissions `mode`
// (before the umask), never through an existing name or link.
Created create(const QString& target, mode_t mode);

// Does `entry` (a bare file name) name a temporary file of the target named `targetName`?
bool isTempNameOf(QByteArrayView entry, QByteArrayView targetName);

// Removes the temporary files of `target` that no writer holds: regular files of this user
// under exactly the pattern for this target. Links, folders, other users' files and every
// other name stay. Returns how many were removed.
int removeStale(const QString& target);

} // namespace qm::siblingtemp
