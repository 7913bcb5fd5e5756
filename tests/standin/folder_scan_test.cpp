// A log folder served as it is: the scan of the sample archive against the sample's own
// manifest, the folder's edge cases, and the stand-in serving a folder without writing in it.
#include "FolderScan.h"
#include "Manifest.h"
#include "ManifestText.h"

#include "support/Cp932Text.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace qm;
using namespace qm::standin;
using namespace qm::test;

namespace {

// "folder|GO|title" of every forum entry, sorted.
QStringList forumsOf(const Manifest& m)
{
    QStringList out;
    // Kind 0 marks a forum, so the root, which has kind 11, is left out. Ids are not part of the
    // text because two manifests may number the same forums differently.
    for (const TreeEntry& e : m.tree)
        if (e.kind == 0)
            out << e.logFile + u'|' + e.go + u'|' + e.name;
    // Sorting lets manifests that list their forums in a different order compare equal; the order
    // is checked separately in the sample test.
    out.sort();
    return out;
}

// Joins the six fields into one text, so a single comparison covers them all and a mismatch prints
// in readable form.
QString contextText(const Context& c)
{
    return QStringList{c.kind, c.forumTitle, c.forum, c.log, c.libraryTitle, c.library}.join(u'|');
}

// Relative path → size, time and digest of every file under `dir`.
QMap<QString, QString> snapshot(const QString& dir)
{
    QMap<QString, QString> files;
    // Hidden files and directories are included so that a stray dot file or a new empty subfolder
    // also changes the result.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        // A directory has no content to hash, so a fixed word stands in its place; its size and
        // time are still recorded.
        const QString digest = fi.isDir()
            ? QStringLiteral("dir")
            : QString::fromLatin1(
                QCryptographicHash::hash(readWholeFile(fi.filePath()), QCryptographicHash::Sha1).toHex());
        // The modification time is kept next to the digest because rewriting a file with the same
        // bytes would leave the digest unchanged.
        files.insert(QDir(dir).relativeFilePath(fi.filePath()),
                     QStringLiteral("%1 %2 %3").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()).arg(digest));
    }
    return files;
}

TEST(FolderScan, TheSampleLogFolderGivesTheForumsLibrariesLogsAndTitlesOfTheSampleManifest)
{
    const QString archive = makeSampleArchive();
    // The helper reports trouble as test failures, so they are checked here, before an incomplete
    // archive leads to misleading mismatches below.
    ASSERT_FALSE(testing::Test::HasFailure());
    const Manifest sample = readManifest(archive + QStringLiteral("/manifest.ini"));
    const FolderScan scan = scanLogFolder(archive + QStringLiteral("/log"));
    // The sample is a sound folder, so the scan may not complain about anything in it.
    EXPECT_EQ(scan.problems, QStringList{});
    const Manifest built = manifestFromScan(scan);

    EXPECT_EQ(forumsOf(built), forumsOf(sample));
    // One root with the forums under it, in the order of their folder names.
    ASSERT_FALSE(built.tree.isEmpty());
    EXPECT_EQ(built.tree.first().name, QStringLiteral("NIFTY-Serve"));
    EXPECT_EQ(built.tree.first().kind, 11);
    QStringList folders;
    // The root is the first entry and is skipped; each entry after it must name the root's id as
    // its parent, which rules out forums nested in one another.
    for (const TreeEntry& e : built.tree.mid(1)) {
        EXPECT_EQ(e.parentId, built.tree.first().id);
        folders << e.logFile;
    }
    EXPECT_EQ(folders, (QStringList{"FGAMES", "FKANJI", "FSAMPLE", "FTOOLS"}));

    // Every listed library, with its log where the folder holds one.
    QMap<QByteArray, QString> libraries = sample.libraries;
    // The sample manifest may name a log that is not on disk. The scan lists such a library with
    // an empty path, so the expected copy is brought into the same form before the maps are
    // compared.
    for (QString& log : libraries)
        if (!QFileInfo(log).isFile())
            log.clear();
    EXPECT_EQ(built.libraries, libraries);
    // One library without a log spelled out by name; the serving test below expects no answer at
    // all for it.
    EXPECT_EQ(built.libraries.value("FSAMPLE,4"), QString());

    // The presets, titles included; the file-find one names the same listing.
    QMap<QString, QString> expected, got;
    // The file-find preset is held back from both maps, since only its log and kind are compared,
    // after the loops. Comparing whole maps also catches a preset that is missing or extra.
    for (auto it = sample.presets.cbegin(); it != sample.presets.cend(); ++it)
        if (it.key() != u"filefind")
            expected.insert(it.key(), contextText(*it));
    for (auto it = built.presets.cbegin(); it != built.presets.cend(); ++it)
        if (it.key() != u"filefind")
            got.insert(it.key(), contextText(*it));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(built.presets.value(QStringLiteral("filefind")).log,
              sample.presets.value(QStringLiteral("filefind")).log);
    EXPECT_EQ(built.presets.value(QStringLiteral("filefind")).kind, QStringLiteral("19"));

    // The first forum's first library with a log is current; the folders are the sample's.
    EXPECT_EQ(contextText(built.context), expected.value(QStringLiteral("FGAMES,1")));
    for (const char* name : {"LogFolder", "UploadFolder", "DownloadFolder", "PAD"})
        EXPECT_EQ(built.folders.value(QString::fromLatin1(name)), sample.folders.value(QString::fromLatin1(name)))
            << name;

    // The manifest written from it reads back as the same.
    const QByteArray text = manifestText(built);
    // Texts are compared instead of Manifest objects: whatever the writer puts out and the parser
    // drops or alters makes the second text differ from the first.
    EXPECT_EQ(manifestText(parseManifest(text)), text);
}

QByteArray listFile(const char* title, const QList<int>& numbers)
{
    // Title line, column headings and a blank line come before the entries, and the prompt line
    // closes the text, so the scan has to pick the library lines out from among the others.
    QByteArray out = sj("ライブラリ一覧  ") + sj(title) + "\r\n" + sj("番号 更新日   ライブラリ名") + "\r\n\r\n";
    // Numbers are right-aligned to three places: 1 is written with two spaces before it, and 100
    // fills the column. That gives the scan both widths to read.
    for (const int n : numbers)
        out +=
            QByteArray::number(n).rightJustified(3) + " 95/01/02 " + sj("ライブラリ") + QByteArray::number(n) + "\r\n";
    return out + sj("番号/コマンド (E:終了)：") + "\r\n";
}

// One explanation entry, in which the GO word after the forum name is the single thing that
// varies. Joining two results makes a file with two entries, as the FREAL case does.
QByteArray explanations(const QByteArray& go)
{
    return sj("データ名：A.LZH") + "\r\n    1 ABC00000 95/01/01    1000    1 B\r\n" + sj("  フォーラム名：") + go
        + "\r\n" + sj("ライブラリ番号：1") + "\r\n" + sj("    データ番号：1") + "\r\n" + sj(" 説明") + "\r\n";
}

// The same single line serves as the content of the logs, because these cases turn on which files
// exist and what they are called, not on what they list.
const QByteArray Listing = "   1  ABC00000 95/01/01    1000    1 B A.LZH\r\n";

// Each case describes a small folder and what the scan must make of it. The order of `files`
// matters, since later files are given later times. An empty `problem` demands that the scan
// reports nothing; otherwise it is enough that the reports contain the text.
struct EdgeCase {
    const char* name;
    QList<std::pair<QString, QByteArray>> files; // relative path → content
    QStringList forums;                          // "folder=GO", in order
    QMap<QByteArray, QString> libraries;         // "GO,N" → relative log path, empty for none
    QString problem;                             // a text standard error must hold; empty: none
    QString fileFind = {};                       // the file-find preset's log, relative
};

TEST(FolderScan, EdgeCases)
{
    // The GO word is the folder name unless the explanation files agree on another. In folder
    // "real" all three entries say FREAL, so its libraries become FREAL,1 and FREAL,2; in FA one
    // file says FOO and another FBAR, so FA stands and the disagreement is reported. A folder
    // without its list file is passed over and named, while a listed library without a log stays
    // with an empty path.
    const QList<EdgeCase> cases = {
        {"a folder without its list file",
         {{"FA/FA#", listFile("Ａフォーラム", {1})}, {"FA/LIB01.LOG", Listing}, {"FB/LIB01.LOG", Listing}},
         {"FA=FA"},
         {{"FA,1", "FA/LIB01.LOG"}},
         "FB: no library list file FB#"},
        {"a listed library without a log",
         {{"FA/FA#", listFile("Ａ", {1, 2})}, {"FA/LIB02.LOG", Listing}},
         {"FA=FA"},
         {{"FA,1", ""}, {"FA,2", "FA/LIB02.LOG"}},
         ""},
        {"lib01.log in lower case, and three digits",
         {{"FA/FA#", listFile("Ａ", {1, 100})}, {"FA/lib01.log", Listing}, {"FA/Lib100.Log", Listing}},
         {"FA=FA"},
         {{"FA,1", "FA/lib01.log"}, {"FA,100", "FA/Lib100.Log"}},
         ""},
        {"LIB01.LOG wins over lib01.log, a log not in the list is named",
         {{"FA/FA#", listFile("Ａ", {1})},
          {"FA/lib01.log", Listing},
          {"FA/LIB01.LOG", Listing},
          {"FA/LIB09.LOG", Listing}},
         {"FA=FA"},
         {{"FA,1", "FA/LIB01.LOG"}},
         "FA/LIB09.LOG: not in the library list"},
        {"a GO word only in the folder name",
         {{"fx/fx#", listFile("Ｘ", {1})}, {"fx/LIB01.LOG", Listing}, {"fx/LIB01.lfd", sj("データ名：A.LZH") + "\r\n"}},
         {"fx=fx"},
         {{"fx,1", "fx/LIB01.LOG"}},
         ""},
        {"the GO word the explanation files agree on",
         {{"real/real#", listFile("Ｒ", {1, 2})},
          {"real/LIB01.LOG", Listing},
          {"real/LIB01.lfd", explanations("FREAL") + explanations("FREAL")},
          {"real/LIB02.LFD", explanations("FREAL")}},
         {"real=FREAL"},
         {{"FREAL,1", "real/LIB01.LOG"}, {"FREAL,2", ""}},
         ""},
        {"two explanation files naming different GO words",
         {{"FA/FA#", listFile("Ａ", {1})},
          {"FA/LIB01.LOG", Listing},
          {"FA/LIB01.lfd", explanations("FOO")},
          {"FA/LIB02.lfd", explanations("FBAR")}},
         {"FA=FA"},
         {{"FA,1", "FA/LIB01.LOG"}},
         "name different forums (FBAR, FOO)"},
        {"a folder name CP932 cannot hold",
         {{"FA/FA#", listFile("Ａ", {1})}, {QStringLiteral("F\U0001F600/F\U0001F600#"), listFile("Ｅ", {1})}},
         {"FA=FA"},
         {{"FA,1", ""}},
         "a folder name CP932 cannot hold"},
        {"an empty folder", {}, {}, {}, ": no forum found (a subfolder F holding its library list file F#)"},
        {"the folder above the log folder",
         {{"log/FA/FA#", listFile("Ａ", {1})}, {"log/FA/LIB01.LOG", Listing}},
         {},
         {},
         "/log holds forums, serve that folder"},
        {"the newest log of the file-find folder, any letter case",
         {{"FA/FA#", listFile("Ａ", {1})}, {"filefind/FIND0001.LOG", Listing}, {"filefind/find0002.log", Listing}},
         {"FA=FA"},
         {{"FA,1", ""}},
         "",
         "filefind/find0002.log"},
    };
    int serial = 0;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered folder for each case keeps the files of one from being found by the scan of
        // another.
        const QString dir = sandboxDir() + QStringLiteral("/edge%1").arg(++serial);
        ASSERT_TRUE(QDir().mkpath(dir));
        // Starting two days back keeps the times in the past even after a minute has been added
        // for each file.
        QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-2);
        for (const auto& [name, bytes] : c.files) {
            // The helper takes a path relative to the sandbox, so the case folder's full path is
            // turned back into a relative one.
            const QString path = writeSandboxFile(QDir(sandboxDir()).relativeFilePath(dir + u'/' + name), bytes);
            // Each file newer than the one before, so "newest" is well defined.
            QFile f(path);
            // ReadWrite opens the file without emptying it, and setFileTime works only on an open
            // file.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The stamp moves on within the call: the first file gets the start plus 60 seconds
            // and the second plus 120. Hence find0002.log, written after FIND0001.LOG, is the
            // newest in the file-find case.
            ASSERT_TRUE(f.setFileTime(stamp = stamp.addSecs(60), QFileDevice::FileModificationTime));
        }
        const FolderScan scan = scanLogFolder(dir);
        const Manifest m = manifestFromScan(scan);

        QStringList forums;
        for (const ScannedForum& f : scan.forums)
            forums << f.folder + u'=' + f.go;
        // Not sorted here, because the order in which the scan returns the forums is part of what
        // is expected.
        EXPECT_EQ(forums, c.forums);
        QMap<QByteArray, QString> libraries;
        // The table holds relative paths while the manifest holds full ones, so the folder is put
        // in front. An empty path is left empty; with the folder added it would no longer mean "no
        // log".
        for (auto it = c.libraries.cbegin(); it != c.libraries.cend(); ++it)
            libraries.insert(it.key(), it->isEmpty() ? QString() : dir + u'/' + *it);
        EXPECT_EQ(m.libraries, libraries);
        const QString problems = scan.problems.join(u'\n');
        if (c.problem.isEmpty())
            EXPECT_EQ(problems, QString());
        else
            EXPECT_TRUE(problems.contains(c.problem)) << problems.toStdString();
        // Checked for every case: those that name no file-find log must end up with none.
        EXPECT_EQ(m.presets.value(QStringLiteral("filefind")).log,
                  c.fileFind.isEmpty() ? QString() : dir + u'/' + c.fileFind);
    }
}

TEST(FolderScan, TheStandinServesTheFolderAndNeverWritesInIt)
{
    const QString archive = makeSampleArchive();
    ASSERT_FALSE(testing::Test::HasFailure());
    const QString log = archive + QStringLiteral("/log");
    // Taken before the program starts and compared after it has stopped, so that writes during
    // startup and shutdown would show as well.
    const QMap<QString, QString> before = snapshot(log);

    Standin standin;
    ASSERT_TRUE(standin.startOnFolder(log));
    // No context has been chosen yet, so the answers come from the one the scan picks: the first
    // forum and its library 1.
    EXPECT_EQ(standin.text(comms::ForumGo), QByteArray("FGAMES"));
    EXPECT_EQ(standin.text(comms::LogFilePath), (log + QStringLiteral("/FGAMES/LIB01.LOG")).toUtf8());
    EXPECT_EQ(standin.text(comms::LibraryLogPath, QByteArray("FSAMPLE,2")),
              (log + QStringLiteral("/FSAMPLE/LIB02.LOG")).toUtf8());
    // A library without a log gets no answer, which is different from an answer with an empty
    // text.
    EXPECT_EQ(standin.text(comms::LibraryLogPath, QByteArray("FSAMPLE,4")), std::nullopt);
    // Moves the current library, and the next line checks that the log path follows.
    EXPECT_TRUE(standin.control(QStringLiteral("context=FTOOLS,6")));
    EXPECT_EQ(standin.text(comms::LogFilePath), (log + QStringLiteral("/FTOOLS/LIB06.LOG")).toUtf8());
    // The folder is read again on reload.
    QString reply;
    EXPECT_TRUE(standin.control(QStringLiteral("reload"), &reply)) << reply.toStdString();

    // The manifest it writes serves the same, but never inside the folder.
    QByteArray err;
    // The output path lies inside the served folder, so the program must refuse with exit code 2
    // and say why. Had it written m.ini anyway, the final snapshot would contain an extra file.
    EXPECT_EQ(runProgram(
                  QStringLiteral("tidewire-standin"),
                  {QStringLiteral("--folder"), log, QStringLiteral("--write-manifest"), log + QStringLiteral("/m.ini")},
                  nullptr, &err),
              2);
    EXPECT_TRUE(err.contains("never written")) << err.toStdString();
    const QString written = sandboxDir() + QStringLiteral("/built.ini");
    // The same command with a path outside the folder succeeds; the test stops here otherwise, as
    // there would be no file to read back.
    ASSERT_EQ(runProgram(QStringLiteral("tidewire-standin"),
                         {QStringLiteral("--folder"), log, QStringLiteral("--write-manifest"), written}),
              0);
    const Manifest m = readManifest(written);
    EXPECT_EQ(forumsOf(m), forumsOf(readManifest(archive + QStringLiteral("/manifest.ini"))));
    EXPECT_EQ(m.libraries.value("FSAMPLE,2"), log + QStringLiteral("/FSAMPLE/LIB02.LOG"));

    // The process is stopped first, so that nothing it does on the way out can come after the
    // comparison.
    EXPECT_EQ(standin.stop(), 0);
    EXPECT_EQ(snapshot(log), before);
}

} // namespace
