/*
 * Turns a data name into a checked file name and, given a folder, into the path of an existing
 * file there; either function returns nothing at the first check that fails.
 */
#include "DownloadedFile.h"

#include "DownloadFileName.h"

#include "platform/Cp932.h"

#include <QFileInfo>

namespace qm {

std::optional<QString> downloadFileNameIn(QByteArrayView dataName)
{
    const QByteArray bytes = DataNameToFileName(dataName);
    if (!IsPlainFileName(bytes))
        return std::nullopt;
    return cp932::toUnicode(bytes);
}

std::optional<QString> downloadedFilePath(const QString& downloadFolder, QByteArrayView dataName)
{
    if (downloadFolder.isEmpty())
        return std::nullopt;
    const std::optional<QString> name = downloadFileNameIn(dataName);
    if (!name)
        return std::nullopt;
    QString path = downloadFolder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += *name;
    // isFile follows links, so a dangling link or a link to a folder gives nothing.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace qm
