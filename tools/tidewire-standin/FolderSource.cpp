/*
 * Builds the manifest for a served folder: the scan gives the base, and an exported settings file,
 * when named, is applied to it. Trouble that leaves a usable result becomes a line in problems,
 * while a settings file that cannot be used throws ManifestError.
 */
#include "FolderSource.h"

#include "FolderScan.h"
#include "RegImport.h"

#include "platform/RegExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::standin {

namespace {

// The canonical form of a path whose last parts may not exist yet.
QString resolved(const QString& path)
{
    QFileInfo fi(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList tail;
    // Climbs to the nearest part that exists, since only that can be canonicalised, then puts the
    // rest back. If /a/link points to /b, then /a/link/new/x becomes /b/new/x.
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
    // The added separator keeps /data/logs2 from counting as inside /data/logs; the root folder
    // already ends with one.
    return p == d || p.startsWith(d.endsWith(u'/') ? d : d + u'/');
}

Manifest folderManifest(const QString& dir, const QString& regFile, QStringList& problems)
{
    FolderScan scan = scanLogFolder(dir);
    problems << scan.problems;
    Manifest m = manifestFromScan(scan);
    if (regFile.isEmpty())
        return m;

    QFile f(regFile);
    if (!f.open(QIODevice::ReadOnly))
        throw ManifestError(QStringLiteral("cannot read %1: %2").arg(regFile, f.errorString()));
    const RegExport reg = parseRegExport(f.readAll());
    if (reg.format == RegExport::Format::Unknown)
        throw ManifestError(QStringLiteral("%1: %2").arg(regFile, reg.problems.value(0)));
    for (const QString& p : reg.problems)
        problems << regFile + QStringLiteral(": ") + p;
    if (reg.truncated)
        problems << regFile + QStringLiteral(": the file is cut short; what it holds up to there is used");
    QStringList imported;
    try {
        importTidewireSettings(reg, scan, m, imported);
    } catch (const ManifestError& e) {
        // Rethrown so that the message names the settings file.
        throw ManifestError(regFile + QStringLiteral(": ") + e.text());
    }
    for (const QString& p : imported)
        problems << regFile + QStringLiteral(": ") + p;
    return m;
}

} // namespace qm::standin
