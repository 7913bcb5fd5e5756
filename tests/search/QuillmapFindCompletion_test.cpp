// The shell completions of quillmap-find load in bash, zsh and fish and offer its options; with
// Tidewire running, --forum and --library offer what it has.
#include "QuillmapFindRun.h"

#include "support/StandinProcess.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

struct ShellRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `shell` with `args`, the build's programs first on PATH; waits for its end.
ShellRun runShell(const QString& shell, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The build's folder goes before the inherited PATH, so a script that calls quillmap-find by
    // name gets the built program even where another copy is installed.
    env.insert(QStringLiteral("PATH"),
               QFileInfo(qm::test::programPath(QStringLiteral("quillmap-find"))).absolutePath() + QLatin1Char(':')
                   + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    p.setProcessEnvironment(env);
    p.start(shell, args);
    // The process is killed and then waited for, so it is gone before its output is read; the
    // killed shell did not exit normally and is reported as -1.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << shell.toStdString() << " did not end";
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The script the build installs for `shell`, written to the sandbox under `name`.
QString script(const char* shell, const QString& name)
{
    const qm::test::FindRun r = qm::test::runFind({QStringLiteral("--completion"), QLatin1String(shell)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return qm::test::writeSandboxFile(name, r.out);
}

// GTEST_FAIL leaves only this function, not the test that called it, so the loop over the shells
// goes on and names each missing one in a single run.
void requireShell(const char* shell)
{
    if (QStandardPaths::findExecutable(QLatin1String(shell)).isEmpty())
        GTEST_FAIL() << "needs " << shell << " (scripts/packages.sh installs it)";
}

// What bash offers for the command line `line` (the cursor at its end).
ShellRun bashOffers(const QString& file, const QString& line)
{
    // Completion runs here without an interactive line, so the COMP_ variables are filled by hand.
    // Words are split on white space, and a line ending in a space gets an empty last word:
    // "quillmap-find --forum " gives three words and COMP_CWORD 2, the word still to be typed. The
    // argument "bash" becomes $0, which makes the file $1 and the line $2. Exit code 9 means the
    // script did not load.
    return runShell(
        QStringLiteral("bash"),
        {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
         QStringLiteral("source \"$1\" || exit 9; COMP_LINE=\"$2\"; COMP_POINT=${#2}; read -ra COMP_WORDS <<< \"$2\"; "
                        "[[ $2 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                        "_quillmap_find; printf '%s\\n' \"${COMPREPLY[@]}\""),
         QStringLiteral("bash"), file, line});
}

// What fish offers for `line`.
ShellRun fishOffers(const QString& file, const QString& line)
{
    // fish prints a candidate, a TAB and its description; the split keeps the candidate alone.
    return runShell(QStringLiteral("fish"),
                    {QStringLiteral("--no-config"), QStringLiteral("-c"),
                     QStringLiteral("source $argv[1]; or exit 9; complete -C $argv[2] | string split -f1 \\t"), file,
                     line});
}

// What zsh's completion system puts on the line after `typed` and a TAB, in an interactive
// zsh on a pseudo-terminal, read until `expected` shows (the shell ends when it does).
ShellRun zshCompletes(const QString& folder, const QString& typed, const QString& expected)
{
    // $1 is filled in by the driver, but the escaped $fpath by the inner shell. READY is awaited
    // twice because the terminal first echoes the typed command, which holds the word itself; the
    // second one is the output, after compinit has run. The -n sends no line end after the TAB, so
    // the line is completed but not executed. If the expected text never shows, runShell's time
    // limit ends the wait.
    const QString driver = qm::test::writeSandboxFile(
        QStringLiteral("zsh-driver"),
        "zmodload zsh/zpty\n"
        "zpty z zsh -f -i\n"
        "zpty -w z \"PS1='> '; fpath=($1 \\$fpath); autoload -Uz compinit; compinit -u -D; echo READY\"\n"
        "zpty -r z line '*READY*'\n"
        "zpty -r z line '*READY*'\n"
        "zpty -w -n z \"$2\"$'\\t'\n"
        "zpty -r z out \"*$3*\"\n"
        "print -r -- \"$out\"\n"
        "zpty -d z\n");
    return runShell(QStringLiteral("zsh"), {QStringLiteral("-f"), driver, folder, typed, expected});
}

TEST(QuillmapFindCompletion, EachScriptLoadsAndOffersTheOptions)
{
    for (const char* shell : {"bash", "zsh", "fish"})
        requireShell(shell);
    const QString bash = script("bash", QStringLiteral("bash/quillmap-find"));
    const ShellRun bashAll = bashOffers(bash, QStringLiteral("quillmap-find --"));
    EXPECT_EQ(bashAll.exitCode, 0) << bashAll.err.toStdString();
    // The exit code is that of the closing printf, so a complaint from the completion function
    // would show only here.
    EXPECT_EQ(bashAll.err, QString());
    const ShellRun fishAll =
        fishOffers(script("fish", QStringLiteral("quillmap-find.fish")), QStringLiteral("quillmap-find --"));
    EXPECT_EQ(fishAll.exitCode, 0) << fishAll.err.toStdString();
    EXPECT_EQ(fishAll.err, QString());
    for (const char* option : {"--log", "--range-file", "--forum", "--library", "--list-range", "--within", "--name",
                               "--date", "--json", "--raw", "--count", "--completion", "--help"}) {
        // Whole lines are compared, so a candidate with its description still attached would not
        // pass.
        EXPECT_TRUE(bashAll.out.split(u'\n').contains(QLatin1String(option)))
            << "bash " << option << ": " << bashAll.out.toStdString();
        EXPECT_TRUE(fishAll.out.split(u'\n').contains(QLatin1String(option)))
            << "fish " << option << ": " << fishAll.out.toStdString();
    }
    EXPECT_FALSE(bashAll.out.contains(QLatin1String("--manual-page")));
    EXPECT_EQ(bashOffers(bash, QStringLiteral("quillmap-find --completion z")).out, QStringLiteral("zsh\n"));

    // compinit picks up files in fpath whose names begin with an underscore, hence this file name
    // and the folder being passed on.
    const QString zshFolder = QFileInfo(script("zsh", QStringLiteral("zsh/_quillmap-find"))).absolutePath();
    const ShellRun zsh = zshCompletes(zshFolder, QStringLiteral("quillmap-find --wi"), QStringLiteral("--within "));
    EXPECT_EQ(zsh.exitCode, 0) << zsh.err.toStdString();
    EXPECT_TRUE(zsh.out.contains(QLatin1String("quillmap-find --within "))) << zsh.out.toStdString();
}

TEST(QuillmapFindCompletion, ForumsAndLibrariesComeFromTheRunningTidewire)
{
    for (const char* shell : {"bash", "zsh", "fish"})
        requireShell(shell);
    const QString bash = script("bash", QStringLiteral("bash/quillmap-find"));
    const QString fish = script("fish", QStringLiteral("quillmap-find.fish"));
    const QString zshFolder = QFileInfo(script("zsh", QStringLiteral("zsh/_quillmap-find"))).absolutePath();
    // Without Tidewire there is nothing to offer, and nothing goes wrong.
    const ShellRun none = bashOffers(bash, QStringLiteral("quillmap-find --forum "));
    EXPECT_EQ(none.exitCode, 0);
    // With no candidates the printf in bashOffers still prints one line end, so the output is
    // trimmed.
    EXPECT_EQ(none.out.trimmed(), QString());
    EXPECT_EQ(none.err, QString());

    qm::test::Standin standin;
    ASSERT_TRUE(standin.start(qm::test::makeSampleArchive() + QStringLiteral("/manifest.ini")));
    const QString forums = QStringLiteral("FGAMES\nFKANJI\nFSAMPLE\nFTOOLS\n");
    EXPECT_EQ(bashOffers(bash, QStringLiteral("quillmap-find --forum ")).out, forums);
    EXPECT_EQ(fishOffers(fish, QStringLiteral("quillmap-find --forum ")).out, forums);
    // bash breaks words at ':' and must be handed only what follows it.
    EXPECT_EQ(bashOffers(bash, QStringLiteral("quillmap-find -n X --library FTOOLS:")).out,
              QStringLiteral("1\n6\n7\n8\n"));
    // fish replaces the whole word, so its candidates keep the "FTOOLS:" that bash's must leave
    // out.
    EXPECT_EQ(fishOffers(fish, QStringLiteral("quillmap-find --library FTOOLS:")).out,
              QStringLiteral("FTOOLS:1\nFTOOLS:6\nFTOOLS:7\nFTOOLS:8\n"));
    // FSAMPLE is the only forum beginning with FS, so one TAB completes it and adds the space.
    const ShellRun zsh =
        zshCompletes(zshFolder, QStringLiteral("quillmap-find --forum FS"), QStringLiteral("FSAMPLE "));
    EXPECT_TRUE(zsh.out.contains(QLatin1String("quillmap-find --forum FSAMPLE "))) << zsh.out.toStdString();
}

} // namespace
