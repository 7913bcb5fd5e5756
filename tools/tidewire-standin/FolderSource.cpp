#include "FolderSource.h"

#include "FolderScan.h"

#include <QDir>
#include <QFileInfo>

namespace qm::standin {

namespace {

// The canonical form of a path whose last parts may not exist yet.
QString resolved(const QString& path)
{
    QFileInfo fi(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList tail;
    while (!fi.exists() && !fi.isRoot()) {
        tail.prepend(fi.fileName());
        fi = QFileInfo(fi.absolutePath());
    }
    QString base = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    for (const QString& part : tail)
        base += u'/' + part;
    return QDir::cleanPath(base);
}

} // namespace

bool isInsideFolder(const QString& path, const QString& dir)
{
    const QString p = resolved(path);
    const QString d = resolved(dir);
    return p == d || p.startsWith(d.endsWith(u'/') ? d : d + u'/');
}

Manifest folderManifest(const QString& dir, const QString& regFile, QStringList& problems)
{
    FolderScan scan = scanLogFolder(dir);
    problems << scan.problems;
    Manifest m = manifestFromScan(scan);
    Q_UNUSED(regFile);
    return m;
}

} // namespace qm::standin
