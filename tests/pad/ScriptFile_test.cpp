/*
 * Works out the script's path, starts an editor on it and flushes reservations to it. Each case
 * has its own TidewireEnv, and a RecordingShell notes what would be started, so no editor runs.
 * The last test joins the steps: the path found from the settings goes to the flush and then to
 * the editor unchanged.
 */
#include "pad/ScriptFile.h"

#include "PadTestSupport.h"

#include "core/DataTable.h"
#include "pad/ReservationFlush.h"
#include "platform/RecordingShell.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::TidewireEnv;

// The name is the answered one, else the PAD setting, else the default; the upload folder is put
// in front as plain text.
TEST(ScriptFile, PathFromTidewiresNameOrItsPadSetting)
{
    struct Case {
        const char* scriptName;             // the 1027 answer
        std::optional<QString> upload, pad; // settings; nothing: absent
        QString defaultName;
        QString path;
    };
    // "/up/" with no name at all stays "/up/", and a name without a folder stays a bare relative
    // name, so the folder's slash must come from the setting.
    const Case cases[] = {
        {"QMAP.PAD", QStringLiteral("/up/"), QStringLiteral("OTHER"), QString(), QStringLiteral("/up/QMAP.PAD")},
        {"", QStringLiteral("/up/"), QStringLiteral("OTHER"), QString(), QStringLiteral("/up/OTHER")},
        {"", QStringLiteral("/up/"), std::nullopt, QStringLiteral("PAD"), QStringLiteral("/up/PAD")},
        {"", QStringLiteral("/up/"), std::nullopt, QString(), QStringLiteral("/up/")},
        {"", std::nullopt, std::nullopt, QString(), QString()},
        {"", std::nullopt, std::nullopt, QStringLiteral("PAD"), QStringLiteral("PAD")},
        {"MY.PAD", std::nullopt, std::nullopt, QString(), QStringLiteral("MY.PAD")},
    };
    for (const Case& c : cases) {
        TidewireEnv env;
        // Removes whatever is stored, so that a value the case leaves out is really absent.
        env.registry.deleteKey();
        // An absent value is left unwritten rather than written empty, because the default name
        // stands in for an absent PAD setting.
        if (c.upload)
            env.set(QStringLiteral("UploadFolder"), *c.upload);
        if (c.pad)
            env.set(QStringLiteral("PAD"), *c.pad);
        EXPECT_EQ(ScriptFilePath(c.scriptName, env.settings, c.defaultName), c.path) << c.scriptName;
    }
}

TEST(ScriptFile, TheEditorStartsDirectlyWithTheOptionsSplitAndThePathWhole)
{
    struct Case {
        QString options;
        QStringList arguments; // before the path
    };
    // Quotes hold words together and are dropped. The $( ) and ; of the last case come through as
    // ordinary words, as no command shell reads them.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("-n"), {QStringLiteral("-n")}},
        {QStringLiteral("--title \"auto pilot\" -w"),
         {QStringLiteral("--title"), QStringLiteral("auto pilot"), QStringLiteral("-w")}},
        {QStringLiteral("$(touch x) ; rm"),
         {QStringLiteral("$(touch"), QStringLiteral("x)"), QStringLiteral(";"), QStringLiteral("rm")}},
    };
    // Blanks, quotes and a semicolon in the path must arrive inside one argument, with nothing
    // split or expanded.
    const QString path = QStringLiteral("/up/my pad; $(rm -rf x) `id`.PAD");
    for (const Case& c : cases) {
        TidewireEnv env;
        env.set(QStringLiteral("Editor"), QStringLiteral("/usr/bin/my editor"));
        env.set(QStringLiteral("EditorOpt"), c.options);
        RecordingShell shell;
        EXPECT_EQ(EditScriptFile(path, env.settings, shell), EditorStart::Started);
        const auto started = shell.calls(RecordingShell::CallKind::StartProgram);
        ASSERT_EQ(started.size(), 1u);
        // The editor setting is a program path as a whole; its blank does not start an argument.
        EXPECT_EQ(started[0].path, QStringLiteral("/usr/bin/my editor"));
        EXPECT_EQ(started[0].arguments, c.arguments + QStringList{path}) << c.options.toStdString();
        // The editor is started as a program, not through the desktop's way of opening a file.
        EXPECT_TRUE(shell.calls(RecordingShell::CallKind::OpenFile).empty());
    }
}

TEST(ScriptFile, AnEditorThatDoesNotStartIsReportedAndNamed)
{
    TidewireEnv env;
    env.set(QStringLiteral("Editor"), QStringLiteral("/opt/missing/editor"));
    RecordingShell shell;
    // Makes the shell report that the start failed, which must come back as Failed and not as
    // NothingToStart.
    shell.setResult(false);
    EXPECT_EQ(EditScriptFile(QStringLiteral("PAD"), env.settings, shell), EditorStart::Failed);
    // The message takes the editor's name from the settings, so it needs no record of the failed
    // start.
    EXPECT_TRUE(EditorFailureText(env.settings).contains(QStringLiteral("「/opt/missing/editor」")));
}

TEST(ScriptFile, NoEditorOrNoPathStartsNothing)
{
    TidewireEnv env;
    RecordingShell shell;
    // First the editor is missing, then the path. Both are told apart from a failed start, and
    // neither reaches the shell.
    EXPECT_EQ(EditScriptFile(QStringLiteral("PAD"), env.settings, shell), EditorStart::NothingToStart);
    env.set(QStringLiteral("Editor"), QStringLiteral("vi"));
    EXPECT_EQ(EditScriptFile(QString(), env.settings, shell), EditorStart::NothingToStart);
    EXPECT_TRUE(shell.calls().empty());
}

TEST(ScriptFile, WithoutTidewireOrItsSettingsTheScriptIsPadInTheWorkingFolder)
{
    QTemporaryDir scratch;
    // The path will be the relative "PAD", so the working folder must be a scratch one. Declared
    // after scratch, it is destroyed first, and the old folder is back before the scratch folder
    // is deleted.
    const test::ScopedWorkingFolder inScratch(scratch.path());
    TidewireEnv env;
    // Counts on AskScriptName giving no name here; with no PAD setting either, the default name
    // decides.
    const QString path = ScriptFilePath(AskScriptName(), env.settings, settings::TidewirePadName);
    EXPECT_EQ(path, QStringLiteral("PAD"));

    // A flush with nothing pending creates the file and deletes it again.
    DataTable table;
    table.create(1);
    EXPECT_TRUE(FlushReservations(path, &table, nullptr, {}).written);
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("PAD"))));

    // Reserves the record created above, so the same path now gets a file that stays.
    table.at(1)->reservation = std::make_unique<Reservation>(Reservation{"*EXPL 1"});
    EXPECT_EQ(FlushReservations(path, &table, nullptr, {}).entries, 1);
    EXPECT_EQ(test::fileBytes(scratch.filePath(QStringLiteral("PAD"))), QByteArray("*EXPL 1\r\n"));

    env.set(QStringLiteral("Editor"), QStringLiteral("vi"));
    RecordingShell shell;
    EXPECT_EQ(EditScriptFile(path, env.settings, shell), EditorStart::Started);
    // The editor gets the relative path as it is, which fits because the flush used the same
    // working folder.
    EXPECT_EQ(shell.calls()[0].arguments, QStringList{QStringLiteral("PAD")});
}

} // namespace
} // namespace qm
