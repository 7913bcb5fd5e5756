/*
 * Finds the explanation file that belongs to a listing log and reads one record's byte range from
 * it. The log's path gets the new extension first, then its directory is searched for other letter
 * cases, and the path found goes to the range reader. No state is kept, so LoadExplanation looks
 * the file up and opens it anew at each call.
 */
#include "ExplanationFile.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'/' || c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

} // namespace

QString replaceExtension(const QString& path, const QString& extension)
{
    // The search runs from the end and stops at a separator, so a dot in a directory name is not
    // taken for the extension: "a.b/log" becomes "a.b/log.lfd".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path[i]))
            break;
        if (path[i] == u'.')
            return path.left(i) + extension;
    }
    return path + extension;
}

QString ExplanationPathFor(const QString& listingPath)
{
    const QString lower = replaceExtension(listingPath, QStringLiteral(".lfd"));
    if (QFileInfo(lower).isFile())
        return lower;
    const QString upper = replaceExtension(listingPath, QStringLiteral(".LFD"));
    if (QFileInfo(upper).isFile())
        return upper;
    // Any other mix of cases: only the extension is compared without regard to case.
    const QFileInfo wanted(lower);
    const QString stem = wanted.fileName().chopped(4);
    const QDir dir = wanted.dir();
    // The stem may hold wildcard characters, so the filter names only the extension.
    const QStringList names =
        dir.entryList({QStringLiteral("*.[lL][fF][dD]")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // The length test excludes names with more between stem and extension: for the stem "a",
        // "a.b.lfd" passes the other two tests but is 7 long, not 5.
        if (name.size() == stem.size() + 4 && name.startsWith(stem, Qt::CaseSensitive)
            && name.endsWith(QStringLiteral(".lfd"), Qt::CaseInsensitive))
            return dir.filePath(name);
    }
    return lower;
}

ExplanationText readExplanationRange(const QString& explanationPath, qint32 start, qint32 end)
{
    ExplanationText out;
    QFile file(explanationPath);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = ExplanationLoad::CannotOpen;
        return out;
    }
    out.status = ExplanationLoad::Loaded;
    if (start < 0 || end <= start)
        return out;
    if (!file.seek(start))
        throw FileError::cannotRead(explanationPath, fileErrorText(file));
    // A start past the end counts as nothing available: with start 500 in a file of 300 bytes the
    // length is 0, not -200.
    const qint64 available = std::max<qint64>(0, file.size() - start);
    const qint64 length = std::min<qint64>(qint64(end) - start, available);
    out.bytes.resize(length);
    qint64 done = 0;
    while (done < length) {
        const qint64 n = file.read(out.bytes.data() + done, length - done);
        if (n < 0)
            throw FileError::cannotRead(explanationPath, fileErrorText(file));
        if (n == 0)
            break; // shrank while being read
        done += n;
    }
    out.bytes.truncate(done);
    return out;
}

ExplanationText LoadExplanation(const QString& listingPath, const DataRecord& record)
{
    return readExplanationRange(ExplanationPathFor(listingPath), record.ExplStart, record.ExplEnd);
}

} // namespace qm
