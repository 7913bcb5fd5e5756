/*
 * Works out the path of the auto-pilot script and starts the user's editor on it. The answer of
 * AskScriptName is meant for ScriptFilePath, whose result goes to EditScriptFile; EditorLaunchFor
 * turns that path into a program and its arguments. Settings are read anew on each call, so
 * nothing is kept here between calls.
 */
#include "ScriptFile.h"

#include "comms/CommsLink.h"
#include "comms/CommsMessages.h"
#include "platform/Cp932.h"
#include "platform/Shell.h"

#include <QProcess>

namespace qm {

QByteArray AskScriptName()
{
    const auto tidewire = CommsLink::find();
    if (!tidewire)
        return {};
    try {
        return tidewire->askText(comms::ScriptName);
    } catch (const CommsError&) {
        // Gone between the look-up and the question: as if absent.
        return {};
    }
}

QString ScriptFilePath(QByteArrayView scriptName, const settings::Settings& tidewire, const QString& defaultName)
{
    const QString folder = tidewire.read(settings::TidewireUploadFolder);
    // An answered name wins over the setting and is converted from CP932: the folder "D:/up/" and
    // the name "A.TXT" give "D:/up/A.TXT".
    if (!scriptName.isEmpty())
        return folder + cp932::toUnicode(scriptName);
    return folder + tidewire.read(settings::TextSetting{settings::TidewirePadName, defaultName});
}

std::optional<EditorLaunch> EditorLaunchFor(const QString& scriptPath, const settings::Settings& tidewire)
{
    const QString editor = tidewire.read(settings::TidewireEditor);
    if (scriptPath.isEmpty() || editor.isEmpty())
        return std::nullopt;
    // The options are split before the path is appended, so quotes in them group words, while a
    // space in the path cannot break it in two.
    QStringList arguments = QProcess::splitCommand(tidewire.read(settings::TidewireEditorOpt));
    arguments.append(scriptPath);
    return EditorLaunch{editor, arguments};
}

EditorStart EditScriptFile(const QString& scriptPath, const settings::Settings& tidewire, Shell& shell)
{
    const auto launch = EditorLaunchFor(scriptPath, tidewire);
    if (!launch)
        return EditorStart::NothingToStart;
    return shell.startProgram(launch->program, launch->arguments) ? EditorStart::Started : EditorStart::Failed;
}

QString EditorFailureText(const settings::Settings& tidewire)
{
    return QStringLiteral("ｴﾃﾞｨﾀ「%1」を起動できません。Tidewireの設定のｴﾃﾞｨﾀを確かめてください")
        .arg(tidewire.read(settings::TidewireEditor));
}

} // namespace qm
