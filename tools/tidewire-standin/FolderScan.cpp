#include "FolderScan.h"

#include "comms/LibraryList.h"
#include "comms/LogFolder.h"
#include "core/ExplanationLine.h"
#include "platform/Cp932.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace qm::standin {

namespace {

// A name that reaches Quillmap as CP932 and back unchanged, and that a file name decoded from
// the file system holds without loss.
bool holdsInCp932(const QString& name)
{
    // A name with undecodable bytes carries the replacement character and no longer leads back to
    // its file, so it is refused before any conversion.
    if (name.contains(QChar::ReplacementCharacter))
        return false;
    bool ok = true;
    const QByteArray bytes = cp932::fromUnicode(name, &ok);
    // The flag alone is not enough: a character may encode without an error and still decode to a
    // different one, which only the comparison shows.
    return ok && cp932::toUnicode(bytes) == name;
}

// A word that can stand as a manifest key "GO,N" and as a preset name.
bool usableGoWord(const QString& go)
{
    // parseManifest takes a line starting with '#' or ';' as a comment and one starting with '['
    // as a section header, so such a word could not begin a key.
    if (go.isEmpty() || go.startsWith(u'#') || go.startsWith(u';') || go.startsWith(u'['))
        return false;
    // In "GO,N=path" a '=' inside the word would end the key early, and a ',' would blur where the
    // number starts.
    for (const QChar c : go)
        if (c.isSpace() || c == u'=' || c == u',' || c.category() == QChar::Other_Control)
            return false;
    return holdsInCp932(go);
}

// Lines of a CP932 text file without their line ends; nothing when it cannot be read.
std::optional<QList<QByteArray>> readLines(const QString& path, QStringList& problems)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("%1: cannot be read (%2), passed over").arg(path, f.errorString());
        return std::nullopt;
    }
    // "A\r\nB\r\n" gives "A", "B" and a last empty line, and an empty file gives one empty line.
    // Callers must therefore expect empty lines.
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// Removes the heading from the start of the line or, failing that, from its end, so the title may
// stand on either side of it. A line with the heading alone gives an empty title, for which
// scanForum puts in the folder's name.
QString forumTitleFrom(const QByteArray& firstLine)
{
    static const QString heading = QStringLiteral("ライブラリ一覧");
    QString t = cp932::toUnicode(firstLine).trimmed();
    if (t.startsWith(heading))
        t = t.mid(heading.size()).trimmed();
    else if (t.endsWith(heading))
        t = t.chopped(heading.size()).trimmed();
    return t;
}

// Files of `dir` (names CP932 can hold), by name.
QStringList fileNames(const QDir& dir)
{
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

void scanForum(const QDir& dir, const QString& name, FolderScan& scan)
{
    const QString listPath = dir.filePath(name + u'#');
    if (!QFileInfo(listPath).isFile()) {
        scan.problems << QStringLiteral("%1: no library list file %2#, passed over").arg(dir.path(), name);
        return;
    }
    const auto list = readLines(listPath, scan.problems);
    if (!list)
        return;

    ScannedForum forum;
    forum.folder = name;
    forum.title = list->isEmpty() ? QString() : forumTitleFrom(list->first());
    if (forum.title.isEmpty())
        forum.title = name;

    // The logs, by number; LIB01.LOG is preferred over another spelling of the same number.
    static const QRegularExpression logName(QStringLiteral("^LIB([0-9]{2,})\\.LOG$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QHash<qint32, QString> logs;
    QSet<QString> gos;
    for (const QString& file : fileNames(dir)) {
        if (!holdsInCp932(file)) {
            scan.problems << QStringLiteral("%1: a file name CP932 cannot hold, passed over").arg(dir.filePath(file));
            continue;
        }
        if (const auto m = logName.match(file); m.hasMatch()) {
            bool ok = false;
            // The pattern sets no upper limit on digits, so a number too large for 32 bits gets
            // here and is passed over without a problem line.
            const qint32 n = m.captured(1).toInt(&ok);
            if (!ok)
                continue;
            // LIB001.LOG and LIB01.LOG both mean library 1. The first in name order is kept until
            // the canonical spelling turns up and replaces it; for 100 that spelling is
            // LIB100.LOG.
            const QString canonical = QStringLiteral("LIB%1.LOG").arg(n, 2, 10, QLatin1Char('0'));
            if (!logs.contains(n) || file == canonical)
                logs.insert(n, dir.filePath(file));
        } else if (file.endsWith(QStringLiteral(".lfd"), Qt::CaseInsensitive)) {
            const auto lines = readLines(dir.filePath(file), scan.problems);
            if (!lines)
                continue;
            // The words of all explanation files go into one set, so repeats collapse and its size
            // tells whether the files agree.
            for (const QByteArray& line : *lines)
                if (const auto go = explanationForumLine(line); go && !go->isEmpty())
                    gos.insert(cp932::toUnicode(*go));
        }
    }

    // The folder's name stands unless the files yield exactly one distinct word that is usable.
    // Two words, or one unusable word, add a problem line; no word at all keeps the folder's name
    // silently.
    forum.go = name;
    if (gos.size() == 1 && usableGoWord(*gos.begin())) {
        forum.go = *gos.begin();
    } else if (gos.size() > 1) {
        QStringList words(gos.begin(), gos.end());
        words.sort();
        scan.problems << QStringLiteral(
                             "%1: the explanation files name different forums (%2); the GO word is the folder's name")
                             .arg(dir.path(), words.join(QStringLiteral(", ")));
    } else if (gos.size() == 1) {
        scan.problems
            << QStringLiteral(
                   "%1: the GO word '%2' of the explanation files cannot be served; the folder's name is used")
                   .arg(dir.path(), *gos.begin());
    }
    // The fallback has to pass the same test: a folder named "MY FORUM" without a usable word in
    // its files is dropped here, since no "GO,N" key could be made for it.
    if (!usableGoWord(forum.go)) {
        scan.problems << QStringLiteral("%1: no usable GO word, passed over").arg(dir.path());
        return;
    }

    QSet<qint32> listed;
    // The first line for a number wins and later ones are ignored. A library without a log gets an
    // empty path, which addForumLibraries relies on to tell it apart.
    for (const QByteArray& line : *list) {
        const auto parsed = ParseLibraryListLine(line);
        if (!parsed || listed.contains(parsed->number))
            continue;
        listed.insert(parsed->number);
        forum.libraries.append({parsed->number, cp932::toUnicode(parsed->title), logs.value(parsed->number)});
    }
    QList<qint32> unlisted;
    for (auto it = logs.cbegin(); it != logs.cend(); ++it)
        if (!listed.contains(it.key()))
            unlisted << it.key();
    // A QHash has no fixed order, so sorting keeps the problem lines in the same order from run to
    // run.
    std::sort(unlisted.begin(), unlisted.end());
    for (const qint32 n : unlisted)
        scan.problems << QStringLiteral("%1: not in the library list, passed over").arg(logs.value(n));
    scan.forums.append(forum);
}

// Gives the path of the most recently modified usable log, or an empty string when there is none.
QString newestLog(const QDir& dir, QStringList& problems)
{
    QFileInfo newest;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!fi.fileName().endsWith(QStringLiteral(".LOG"), Qt::CaseInsensitive))
            continue;
        if (!holdsInCp932(fi.fileName())) {
            problems << QStringLiteral("%1: a file name CP932 cannot hold, passed over").arg(fi.filePath());
            continue;
        }
        // Checked before the times are compared, so an unreadable newer log does not displace an
        // older one that can be served.
        if (!fi.isReadable()) {
            problems << QStringLiteral("%1: cannot be read, passed over").arg(fi.filePath());
            continue;
        }
        // A default QFileInfo does not exist, so the first candidate is taken. With equal times
        // the later name wins, because of >=.
        if (!newest.exists() || fi.lastModified() >= newest.lastModified())
            newest = fi;
    }
    return newest.exists() ? newest.filePath() : QString();
}

QString withSeparator(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

FolderScan scanLogFolder(const QString& dir)
{
    FolderScan scan;
    const QDir root(QDir(dir).absolutePath());
    // The trailing separator matters later: defaultSideFolder appends "../" directly to this path.
    scan.logFolder = withSeparator(root.path());
    if (!root.exists()) {
        scan.problems << QStringLiteral("%1: no such folder").arg(root.path());
        return scan;
    }
    const QStringList subfolders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : subfolders) {
        const QDir sub(root.filePath(name));
        if (!holdsInCp932(name)) {
            scan.problems << QStringLiteral("%1: a folder name CP932 cannot hold, passed over").arg(sub.path());
            continue;
        }
        if (!sub.isReadable()) {
            scan.problems << QStringLiteral("%1: cannot be read, passed over").arg(sub.path());
            continue;
        }
        // Tested before scanForum, which would otherwise report this folder for lacking a list
        // file.
        if (name.compare(FileFindFolder, Qt::CaseInsensitive) == 0) {
            scan.fileFindLog = newestLog(sub, scan.problems);
            continue;
        }
        scanForum(sub, name, scan);
    }
    if (scan.forums.isEmpty()) {
        // Most often the folder above the log folder, or one not yet filled: say where to look.
        const QString below = logFolderBelow(root.path());
        const QString hint =
            below.isEmpty() ? QString() : QStringLiteral("; %1 holds forums, serve that folder").arg(below);
        scan.problems << QStringLiteral("%1: no forum found (a subfolder F holding its library list file F#)%2")
                             .arg(root.path(), hint);
    }
    return scan;
}

QString defaultSideFolder(const QString& logFolder, const QString& name)
{
    // For "/data/log/" and "upload" this gives "/data/upload". cleanPath works on the text alone,
    // so if the log folder is a link, the folder beside the link is meant and not the one beside
    // its target.
    const QString beside = QDir::cleanPath(logFolder + QStringLiteral("../") + name);
    if (QFileInfo(beside).isDir())
        return withSeparator(beside);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An XDG_DATA_HOME that is set but empty counts as unset.
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString own = data + QStringLiteral("/quillmap/") + name;
    QDir().mkpath(own);
    return withSeparator(own);
}

QString fileFindTitle() { return QStringLiteral("ファイル検索"); }

// A library without a log still gets its entry, with an empty path, but no preset. With the GO
// word FABC, library 3 becomes the key "FABC,3" in both places.
void addForumLibraries(Manifest& m, const ScannedForum& forum, const QString& go, const QString& forumTitle,
                       bool& haveContext)
{
    for (const ScannedLibrary& lib : forum.libraries) {
        const QString query = go + u',' + QString::number(lib.number);
        m.libraries.insert(cp932::fromUnicode(query), lib.log);
        if (lib.log.isEmpty())
            continue;
        Context c;
        c.kind = QStringLiteral("4");
        c.forumTitle = forumTitle;
        c.forum = go;
        c.log = lib.log;
        c.libraryTitle = lib.title;
        c.library = QString::number(lib.number);
        m.presets.insert(query, c);
        // The flag belongs to the caller and is carried from forum to forum, so the current
        // context is the first library with a log over the whole run and not the first of each
        // forum.
        if (!haveContext) {
            m.context = c;
            haveContext = true;
        }
    }
}

// Fills the manifest in an order that matters for the current context: forum libraries first, then
// the file-find log. It touches the disk through defaultSideFolder, which may create folders.
Manifest manifestFromScan(const FolderScan& scan)
{
    Manifest m;
    m.folders.insert(QStringLiteral("LogFolder"), scan.logFolder);
    m.folders.insert(QStringLiteral("UploadFolder"), defaultSideFolder(scan.logFolder, QStringLiteral("upload")));
    m.folders.insert(QStringLiteral("DownloadFolder"), defaultSideFolder(scan.logFolder, QStringLiteral("download")));
    m.folders.insert(QStringLiteral("PAD"), QStringLiteral("PAD"));
    m.folders.insert(QStringLiteral("Editor"), QStringLiteral("xdg-open"));
    m.folders.insert(QStringLiteral("EditorOpt"), QString());

    TreeEntry root;
    root.id = QStringLiteral("root");
    root.name = QStringLiteral("NIFTY-Serve");
    root.kind = 11;
    m.tree.append(root);

    bool haveContext = false;
    for (const ScannedForum& f : scan.forums) {
        TreeEntry e;
        // The prefix keeps a subfolder named "root" from sharing an id with the root entry;
        // resolvedLinks finds parents by id, so ids must be distinct.
        e.id = QStringLiteral("forum:") + f.folder;
        e.name = f.title;
        e.go = f.go;
        e.logFile = f.folder;
        e.kind = 0;
        e.parentId = root.id;
        m.tree.append(e);
        addForumLibraries(m, f, f.go, f.title, haveContext);
    }
    if (!scan.fileFindLog.isEmpty()) {
        Context c;
        c.kind = QStringLiteral("19");
        c.forumTitle = fileFindTitle();
        c.log = scan.fileFindLog;
        c.library = QStringLiteral("0");
        m.presets.insert(QStringLiteral("filefind"), c);
        // The file-find log becomes the current context only when no forum has a library with a
        // log.
        if (!haveContext)
            m.context = c;
    }
    return m;
}

} // namespace qm::standin
