#pragma once
// Where Tidewire's auto-pilot script is, and opening it in the user's editor. The script is
// named by Tidewire (message 1027) or by its "PAD" setting, in its "UploadFolder"; folders are
// stored with their closing separator, so a path is the folder and the name put together.
#include "settings/Settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

class Shell;

// The script name Tidewire answers to 1027 (CP932); empty when Tidewire is absent, gives no
// answer or an empty one.
QByteArray AskScriptName();

// "UploadFolder" + `scriptName` when it is not empty, else "UploadFolder" + "PAD", where a
// missing "PAD" reads as `defaultName`. Empty when all of them are. Reservations pass an empty
// default; the flush and the editor pass TidewirePadName, so that without any settings the
// script is "PAD" in the working folder.
QString ScriptFilePath(QByteArrayView scriptName, const settings::Settings& tidewire, const QString& defaultName);

// The editor started for the script: the "Editor" program with the arguments of "EditorOpt"
// as a command line splits them, then the script path as one argument.
struct EditorLaunch {
    QString program;
    QStringList arguments;
};
// Nothing when `scriptPath` or "Editor" is empty.
std::optional<EditorLaunch> EditorLaunchFor(const QString& scriptPath, const settings::Settings& tidewire);

// Starts the editor on the script directly, never through a shell (the setting names any
// program). Nothing to start: no script path or no "Editor" set.
enum class EditorStart { Started, NothingToStart, Failed };
EditorStart EditScriptFile(const QString& scriptPath, const settings::Settings& tidewire, Shell& shell);
// The warning for an editor that did not start.
QString EditorFailureText(const settings::Settings& tidewire);

} // namespace qm
