#pragma once
// Settles the file name a download is saved under in Tidewire's download folder before it is
// reserved: a name already taken is deleted or replaced, a name that cannot be a file there is
// replaced, both by asking the user.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qm {

class FileNameQuestion;
class Prompt;

// What ResolveDownloadName concluded; the values are the dialog's traditional 0, 1, 2.
enum class NameAnswer : int { AskAgain = 0, Accept = 1, Cancel = 2 };

// One round for `name` (CP932) in `downloadFolder` (kept with its closing separator; empty:
// the working folder). A file already there: "%s が存在します。削除しますか？" (No the default
// button) — Yes deletes
// it, provided it is a regular file of that folder (no folder, no link), and accepts; No asks
// for another name. A name that is not plain or cannot be created there asks for another with
// "ファイル名が無効です". AskAgain carries the new name in `name`.
NameAnswer ResolveDownloadName(QByteArray& name, const QString& downloadFolder, Prompt& prompt,
                               FileNameQuestion& question);

} // namespace qm
