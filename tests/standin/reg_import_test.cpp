// Tidewire's settings exported with the registry editor, served over the log folder: the
// sample's exports in both forms rebuild the sample's tree, and the cases of a damaged or
// foreign export are named and passed over.
#include "FolderScan.h"
#include "FolderSource.h"
#include "Manifest.h"
#include "RegImport.h"

#include "support/Cp932Text.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QDir>

using namespace qm;
using namespace qm::standin;
using namespace qm::test;

namespace {

// One line per entry: what it holds and its links, as Quillmap reads them.
QStringList treeText(const Manifest& m)
{
    QStringList out;
    // The links run parallel to the tree: links[i] belongs to tree[i]. Comparing them instead of
    // the raw ids checks the shape of the tree, not only its entries.
    const QList<TreeLinks> links = m.resolvedLinks();
    for (qsizetype i = 0; i < m.tree.size(); ++i) {
        const TreeEntry& e = m.tree[i];
        // The first call fills the three texts together, and each later one takes the lowest
        // marker left: %4 the kind, %5 the parent, then first child, previous and next. Reordering
        // the calls would mislabel the numbers.
        out << QStringLiteral("%1|%2|%3|%4|p%5 c%6 <%7 >%8")
                   .arg(e.name, e.go, e.logFile)
                   .arg(e.kind)
                   .arg(links[i].parent)
                   .arg(links[i].firstChild)
                   .arg(links[i].prev)
                   .arg(links[i].next);
    }
    return out;
}

QString contextText(const Context& c)
{
    return QStringList{c.kind, c.forumTitle, c.forum, c.log, c.libraryTitle, c.library}.join(u'|');
}

TEST(RegImport, TheSamplesExportsInBothFormsRebuildItsTreeOverItsLogFolder)
{
    const QString archive = makeSampleArchive();
    ASSERT_FALSE(testing::Test::HasFailure());
    const QString log = archive + QStringLiteral("/log");
    const Manifest sample = readManifest(archive + QStringLiteral("/manifest.ini"));
    // The same folder read without an export, as the reference for what has to come from the
    // folder even when a registry file supplies the tree.
    const Manifest plain = manifestFromScan(scanLogFolder(log));

    // Both files must give identical results, so each expectation below runs once for either form.
    for (const char* file : {"Tidewire.reg", "Tidewire-REGEDIT4.reg"}) {
        SCOPED_TRACE(file);
        const QString reg = archive + u'/' + QString::fromLatin1(file);
        // Declared inside the loop so that the count of three further down covers one import and
        // not both.
        QStringList problems;
        const Manifest m = folderManifest(log, reg, problems);

        EXPECT_EQ(m.treeKey, QStringLiteral("Tree"));
        EXPECT_EQ(treeText(m), treeText(sample));
        // The export describes the tree, but which libraries and logs exist is decided by the
        // folder.
        EXPECT_EQ(m.libraries, plain.libraries);
        // Just the names of the presets are compared with the plain scan; their contents are not
        // part of this check.
        EXPECT_EQ(m.presets.keys(), plain.presets.keys());
        // The tree's first forum is the sample's, and so is the current library.
        EXPECT_EQ(contextText(m.context), contextText(sample.context));

        // LogFolder is the folder; the upload and download folders and the editor were on the
        // Windows machine, outside its log folder, and are named.
        EXPECT_EQ(m.folders.value(QStringLiteral("LogFolder")), log + u'/');
        for (const char* name : {"UploadFolder", "DownloadFolder", "PAD", "Editor", "EditorOpt"})
            EXPECT_EQ(m.folders.value(QString::fromLatin1(name)), sample.folders.value(QString::fromLatin1(name)))
                << name;
        const QString named = problems.join(u'\n');
        // Exactly three: the upload folder, the download folder and the editor. PAD and EditorOpt
        // are compared above but must not lead to a report.
        EXPECT_EQ(problems.size(), 3) << named.toStdString();
        // The report quotes the path as the export means it, with single backslashes, so that the
        // user can recognise the setting.
        EXPECT_TRUE(named.contains(QStringLiteral("Env\\UploadFolder \"C:\\TIDEWIRE\\ソフト\\UPLOAD\\\"")))
            << named.toStdString();
        EXPECT_TRUE(named.contains(QStringLiteral("Env\\DownloadFolder"))) << named.toStdString();
        EXPECT_TRUE(named.contains(QStringLiteral("Env\\Editor \"C:\\WINDOWS\\NOTEPAD.EXE\""))) << named.toStdString();
    }

    // The program serves the same tree, and writes it out for editing.
    const QString written = sandboxDir() + QStringLiteral("/imported.ini");
    QByteArray err;
    // The paths that could not be mapped are reported on standard error, yet the import still
    // counts as a success and exits with 0.
    ASSERT_EQ(runProgram(QStringLiteral("tidewire-standin"),
                         {QStringLiteral("--folder"), log, QStringLiteral("--import-reg"),
                          archive + QStringLiteral("/Tidewire.reg"), QStringLiteral("--write-manifest"), written},
                         nullptr, &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(err.contains("Env\\Editor")) << err.toStdString();
    // Reading the written file back shows that names and links survive the trip through the
    // manifest's text form.
    EXPECT_EQ(treeText(readManifest(written)), treeText(sample));
}

// An entry of a test export: its links are worked out as Tidewire keeps them.
struct Entry {
    QString name, go, logFile;
    int kind = 0;
    // An index into the same list, not an id; -1 means that the entry has no parent.
    int parent = -1;
};

// Builds the body of an export: the Env section, the entry count, one section for each entry, then
// `tail` unchanged. `env` has to bring its own line ends, and each parent must be -1 or a valid
// index of `tree`. The header line is not included; the caller adds it.
QString regText(const QString& env, const QList<Entry>& tree, const QString& tail = {})
{
    const QString base = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Orrin\\Tidewire");
    QString out = base + QStringLiteral("\\Env]\r\n") + env + QStringLiteral("\r\n");
    // The count is written as eight hex digits, so two entries give dword:00000002. Some cases
    // replace exactly that text, which works because no other number in the two-entry tree is 2.
    out += base
        + QStringLiteral("\\Tree\\NIFObj]\r\n\"Count\"=dword:%1\r\n\r\n").arg(tree.size(), 8, 16, QLatin1Char('0'));
    const qsizetype n = tree.size();
    // -1 stands for "no link". `last` is a working list that remembers the latest child seen for
    // each parent and is not written out.
    QList<int> first(n, -1), prev(n, -1), next(n, -1), last(n, -1);
    // One pass links the siblings in list order. With entries 1 and 2 both under 0, entry 1
    // becomes first[0] and last[0]; entry 2 then gets prev[2] = 1, sets next[1] = 2 and takes over
    // last[0].
    for (qsizetype i = 0; i < n; ++i) {
        const int p = tree[i].parent;
        // Entries at the top have no parent to collect them under, so they get no sibling links.
        if (p < 0)
            continue;
        if (last[p] < 0)
            first[p] = int(i);
        else {
            prev[i] = last[p];
            next[last[p]] = int(i);
        }
        last[p] = int(i);
    }
    // The cast turns -1 into ffffffff, the eight digits that a dword has room for.
    const auto dw = [](int v) { return QStringLiteral("dword:%1").arg(quint32(v), 8, 16, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n; ++i) {
        const Entry& e = tree[i];
        QString logFile = e.logFile;
        // Backslashes are doubled inside quoted registry texts, so C:\TDW is written as C:\\TDW.
        // Only this field is treated, as the names and GO words used here contain none.
        logFile.replace(u'\\', QStringLiteral("\\\\"));
        out += base + QStringLiteral("\\Tree\\NIFObj\\NIFObj%1]\r\n").arg(i)
            + QStringLiteral("\"Name\"=\"%1\"\r\n\"Go\"=\"%2\"\r\n\"LogFile\"=\"%3\"\r\n").arg(e.name, e.go, logFile)
            + QStringLiteral("\"Kind\"=%1\r\n\"Parent\"=%2\r\n\"FirstChild\"=%3\r\n\"Prev\"=%4\r\n\"Next\"=%5\r\n\r\n")
                  .arg(dw(e.kind), dw(e.parent), dw(first[i]), dw(prev[i]), dw(next[i]));
    }
    return out + tail;
}

// One export and what must come of it. When `throws` is set the other expectations are not looked
// at. An empty `problem` means that no report may name the export file; reports about the folder
// itself are still allowed.
struct ImportCase {
    const char* name;
    QString reg;      // after the header line
    QStringList tree; // "name|go|logfile|kind" per entry
    QString download; // the DownloadFolder, relative to the log folder; "*": the default
    QString problem;  // a text the problems hold; empty: none
    bool throws = false;
};

TEST(RegImport, EdgeCases)
{
    // The exported log folder is C:\TDW\LOG\, and paths below it can be mapped onto the test
    // folder. Each backslash appears four times here, doubled once for the registry text and once
    // more for C++.
    const QString env = QStringLiteral("\"LogFolder\"=\"C:\\\\TDW\\\\LOG\\\\\"\r\n");
    // The root is entry 0 and the forum names it as its parent through that index.
    const QList<Entry> sound = {{"NIFTY-Serve", "", "", 11, -1}, {"Ａフォーラム", "FA", "FA", 0, 0}};
    // Damage costs only the entry it touches. In the truncated case Count is raised to 3 to match
    // the added third section, which breaks off inside its name, so entries 0 and 1 remain. With
    // Count at 5, NIFObj2 is reported as missing. Kind may arrive as the text "11" instead of
    // dword 0000000b, the same number. A forum known to only one side is kept and reported,
    // whether that side is the folder or the tree.
    const QList<ImportCase> cases = {
        {"a sound export", regText(env, sound), {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"}, "*", ""},
        {"a path outside the exported log folder is named, the default is used",
         regText(env + "\"DownloadFolder\"=\"D:\\\\DL\\\\\"\r\n", sound),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         "Env\\DownloadFolder \"D:\\DL\\\" is not under the exported LogFolder"},
        {"paths under it map onto the folder, in the folder's spelling",
         regText(env + "\"DownloadFolder\"=\"c:\\\\tdw\\\\log\\\\dl\\\\\"\r\n",
                 {{"NIFTY-Serve", "", "", 11, -1}, {"Ａフォーラム", "FA", "C:\\TDW\\LOG\\fa", 0, 0}}),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "DL/",
         ""},
        {"a path that climbs out is not mapped",
         regText(env + "\"DownloadFolder\"=\"C:\\\\TDW\\\\LOG\\\\..\\\\DL\\\\\"\r\n", sound),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         "Env\\DownloadFolder \"C:\\TDW\\LOG\\..\\DL\\\" is not under"},
        {"a truncated export keeps the entries before the cut",
         regText(env, sound,
                 QStringLiteral(
                     "[HKEY_CURRENT_USER\\Software\\Orrin\\Tidewire\\Tree\\NIFObj\\NIFObj2]\r\n\"Name\"=\"Ｂフォ"))
             .replace(QStringLiteral("dword:00000002"), QStringLiteral("dword:00000003")),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         "NIFObj2 is cut short"},
        {"Count beyond the entries present",
         regText(env, sound).replace(QStringLiteral("dword:00000002"), QStringLiteral("dword:00000005")),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         "NIFObj2 is missing though Count is 5"},
        {"a forum of the folder the tree does not name is added under the root",
         regText(env, {{"NIFTY-Serve", "", "", 11, -1}}),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         "FA is not in the exported tree; it is added under NIFTY-Serve"},
        {"an exported forum without its folder has no libraries",
         regText(env, sound + QList<Entry>{{"Ｂ", "FB", "FB", 0, 0}}),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0", "Ｂ|FB|FB|0"},
         "*",
         "the log folder holds no FB/FB#"},
        {"integers kept as texts",
         regText(env, sound).replace(QStringLiteral("\"Kind\"=dword:0000000b"), QStringLiteral("\"Kind\"=\"11\"")),
         {"NIFTY-Serve|||11", "Ａフォーラム|FA|FA|0"},
         "*",
         ""},
        {"an export of another program",
         QStringLiteral("[HKEY_CURRENT_USER\\Software\\Other]\r\n\"A\"=\"1\"\r\n"),
         {},
         {},
         {},
         true},
    };

    const QString dir = sandboxDir() + QStringLiteral("/log");
    writeSandboxFile(QStringLiteral("log/FA/FA#"), sj("ライブラリ一覧  Ａフォーラム\r\n  1 95/01/02 ライブラリ\r\n"));
    writeSandboxFile(QStringLiteral("log/FA/LIB01.LOG"), "   1  ABC00000 95/01/01    1000    1 B A.LZH\r\n");
    // The folder has to exist in capitals: the case that exports "dl" expects "DL/", and that
    // spelling can come only from the disk.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/DL")));
    // What "*" stands for in the table, worked out once because the folder is the same for all
    // cases.
    const QString fallback = defaultSideFolder(dir + u'/', QStringLiteral("download"));

    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is used again for each case, and its path is what tells the export's
        // reports from those of the scan.
        const QString reg =
            writeSandboxFile(QStringLiteral("t.reg"), cp932::fromUnicode(QStringLiteral("REGEDIT4\r\n\r\n") + c.reg));
        QStringList problems;
        // A foreign export produces no manifest, so there is nothing further to check for that
        // case.
        if (c.throws) {
            EXPECT_THROW(folderManifest(dir, reg, problems), ManifestError);
            continue;
        }
        const Manifest m = folderManifest(dir, reg, problems);
        QStringList tree;
        // Contents and order are compared here, without links; the sample test covers those.
        for (const TreeEntry& e : m.tree)
            tree << QStringLiteral("%1|%2|%3|%4").arg(e.name, e.go, e.logFile).arg(e.kind);
        EXPECT_EQ(tree, c.tree);
        EXPECT_EQ(m.folders.value(QStringLiteral("DownloadFolder")),
                  c.download == u"*" ? fallback : dir + u'/' + c.download);
        // The library the folder holds is served under the tree's GO word.
        EXPECT_EQ(m.libraries.value("FA,1"), dir + QStringLiteral("/FA/LIB01.LOG"));
        // The folder's own problems (DL holds no list file) are the scan's; those of the export
        // name the file.
        const QString named = problems.join(u'\n');
        if (c.problem.isEmpty())
            EXPECT_FALSE(named.contains(reg)) << named.toStdString();
        else
            EXPECT_TRUE(named.contains(c.problem)) << named.toStdString();
    }
}

TEST(RegImport, WindowsPathsMapOnlyUnderTheFolder)
{
    const QString dir = sandboxDir() + QStringLiteral("/root/");
    // Created in mixed case so that the results can show where the spelling comes from: SUB\deep
    // must come back as Sub/Deep, while X.LOG, which does not exist, stays as it was given.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("Sub/Deep")));
    const QString win = QStringLiteral("C:\\TDW\\LOG\\");
    // The match has to end at a path separator: C:\TDW\LOGS\X begins with the same letters as the
    // folder but lies beside it. Sub\..\..\X starts inside and ends above it, so it is refused
    // too. A missing final backslash, other letter case and forward slashes make no difference.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {"C:\\TDW\\LOG\\", dir},
        {"c:\\tdw\\log", dir},
        {"C:\\TDW\\LOG\\SUB\\deep\\X.LOG", dir + "Sub/Deep/X.LOG"},
        {"C:/TDW/LOG/sub/", dir + "Sub/"},
        {"C:\\TDW\\LOGS\\X", std::nullopt},
        {"D:\\TDW\\LOG\\X", std::nullopt},
        {"C:\\TDW\\LOG\\Sub\\..\\..\\X", std::nullopt},
        {"LOG\\X", std::nullopt},
        {"\\\\server\\share\\X", std::nullopt},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(mapWindowsPath(path, win, dir), expected) << path.toStdString();
    // A log folder on a network share works the same way: server and folder names match whatever
    // their case, and the root may lack its final backslash. The file "a" does not exist and is
    // appended as written.
    EXPECT_EQ(
        mapWindowsPath(QStringLiteral("\\\\server\\share\\LOG\\a"), QStringLiteral("\\\\SERVER\\share\\log"), dir),
        dir + "a");
}

} // namespace
