#include "DownloadNameCheck.h"

#include "DownloadFileName.h"
#include "FileNameQuestion.h"

#include "platform/Cp932.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

const QString InvalidNameWarning = QStringLiteral("ファイル名が無効です");

NameAnswer askForName(QByteArray& name, FileNameQuestion& question, const QString& warning, const QString& initial)
{
    const std::optional<QString> answer = question.askFileName(warning, initial);
    if (!answer)
        return NameAnswer::Cancel;
    name = cp932::fromUnicode(*answer);
    return NameAnswer::AskAgain;
}

NameAnswer askForValidName(QByteArray& name, FileNameQuestion& question)
{
    return askForName(name, question, InvalidNameWarning, cp932::toUnicode(name));
}

// A regular file (not a link) whose folder is the download folder itself.
bool isDeletableFile(const QFileInfo& file, const QString& downloadFolder)
{
    if (file.isSymLink() || !file.isFile())
        return false;
    const QString folder =
        QFileInfo(downloadFolder.isEmpty() ? QStringLiteral(".") : downloadFolder).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(file.absolutePath()).canonicalFilePath() == folder;
}

// Can a file of this name be made there? Made new, closed and removed again.
bool canCreate(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    return probe.remove();
}

} // namespace

NameAnswer ResolveDownloadName(QByteArray& name, const QString& downloadFolder, Prompt& prompt,
                               FileNameQuestion& question)
{
    if (!IsPlainFileName(name))
        return askForValidName(name, question);
    const QString shownName = cp932::toUnicode(name);
    const QString path = downloadFolder + shownName;
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        // Enter keeps the user's file: deleting it takes a deliberate はい.
        const BoxAnswer answer =
            prompt.message(BoxKind::Warning, shownName + QStringLiteral(" が存在します。削除しますか？"),
                           BoxButtons::YesNoCancel, {}, BoxAnswer::No);
        if (answer == BoxAnswer::Yes) {
            // Only the file Tidewire would save over goes; anything else keeps its place and
            // the name is asked again.
            if (isDeletableFile(existing, downloadFolder) && QFile::remove(path))
                return NameAnswer::Accept;
            return askForValidName(name, question);
        }
        if (answer == BoxAnswer::No)
            return askForName(name, question, shownName + QStringLiteral("の代わりのファイル名"), QString());
        return NameAnswer::Cancel;
    }
    if (canCreate(path))
        return NameAnswer::Accept;
    return askForValidName(name, question);
}

} // namespace qm
