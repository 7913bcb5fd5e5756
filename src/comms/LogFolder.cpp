/*
 * Recognises a log folder by looking on disk for a forum's list file or the file-find folder, and
 * can search the subfolders of a given folder for one that holds forums.
 */
#include "LogFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qm {

namespace {

QStringList subfolders(const QDir& dir) { return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

bool holdsForum(const QDir& dir)
{
    const QStringList names = subfolders(dir);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
        // For a subfolder ABC the file looked for is ABC/ABC#; a directory of that name does not
        // count.
        return QFileInfo(dir.filePath(name + u'/' + name + u'#')).isFile();
    });
}

} // namespace

bool holdsLogFolderContents(const QString& dir)
{
    const QDir root(dir);
    const QStringList names = subfolders(root);
    const bool fileFind = std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name.compare(FileFindFolder, Qt::CaseInsensitive) == 0;
    });
    return fileFind || holdsForum(root);
}

QString logFolderBelow(const QString& dir)
{
    const QDir root(dir);
    for (const QString& name : subfolders(root)) {
        const QDir sub(root.filePath(name));
        // A subfolder that holds only the file-find folder is passed over here.
        if (holdsForum(sub))
            return sub.path();
    }
    return {};
}

} // namespace qm
