#pragma once
// Where the downloaded file of a data item lies: Tidewire's download folder and the file name
// derived from the item's data name.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qm {

// The file name for `dataName` as it may be used inside the download folder: none when the
// derived name is empty, "." or "..", holds a separator or a NUL, or is not valid CP932.
std::optional<QString> downloadFileNameIn(QByteArrayView dataName);

// The path of the item's file in `downloadFolder` when a regular file (or a link to one) lies
// there; none otherwise, and none for an empty folder setting. A folder without its trailing
// separator is joined with one.
std::optional<QString> downloadedFilePath(const QString& downloadFolder, QByteArrayView dataName);

} // namespace qm
