/*
 * Overlays the settings found in a registry export on a manifest already built from a folder scan.
 * One Import object does a run: it finds the base key, reads the Env values, then the object tree,
 * then matches tree entries with scanned forums. The order matters, because the exported LogFolder
 * read in the Env step is what later maps the tree's log paths. What cannot be used is added to
 * the problem list and the scan's value mostly stays; a missing base key throws before the
 * manifest is touched.
 */
#include "RegImport.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qm::standin {

namespace {

const QString TidewireKey = QStringLiteral("software\\orrin\\tidewire");
const QString ObjKey = QStringLiteral("NIFObj");
// Quillmap indexes the entries in a table of this many slots.
constexpr qint32 MaxEntries = 10000;

// The path of Tidewire's key as the export writes it, or nothing.
std::optional<QString> tidewireKey(const RegExport& reg)
{
    for (const RegKey& k : reg.keys) {
        const QString lower = k.path.toLower();
        // Tries each place the name occurs in the path, since an early hit may be part of a longer
        // name. "...\Orrin\Tidewire2" is refused because the match must end at a backslash or at
        // the end of the path.
        for (qsizetype at = lower.indexOf(TidewireKey); at >= 0; at = lower.indexOf(TidewireKey, at + 1)) {
            const qsizetype end = at + TidewireKey.size();
            if ((at == 0 || lower[at - 1] == u'\\') && (end == lower.size() || lower[end] == u'\\'))
                return k.path.left(end);
        }
    }
    return std::nullopt;
}

QString lastPart(const QString& path) { return path.section(u'\\', -1); }

class Import {
public:
    Import(const RegExport& reg, const FolderScan& scan, Manifest& m, QStringList& problems)
        : reg_(reg),
          scan_(scan),
          m_(m),
          problems_(problems)
    {}
    void run();

private:
    std::optional<QString> text(const RegKey* key, const QString& name);
    std::optional<qint32> integer(const RegKey* key, const QString& name);
    void takeEnv();
    void takeFolder(const RegKey* env, const QString& name);
    bool takeTree();
    void takeLibraries();

    const RegExport& reg_;
    const FolderScan& scan_;
    Manifest& m_;
    QStringList& problems_;
    QString base_;
    // Set by takeEnv() and read by takeFolder() and takeTree(); empty means that no Windows path
    // can be mapped.
    std::optional<QString> windowsLogFolder_;
    // Links as the export gives them, index for index with the imported tree; takeTree() compares
    // them with the computed ones.
    QList<TreeLinks> registryLinks_;
};

std::optional<QString> Import::text(const RegKey* key, const QString& name)
{
    // A null key is treated like a missing value: nothing is returned and no problem is noted. A
    // problem is added just for a value of the wrong type.
    const RegValue* v = key ? key->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    auto t = v->text();
    if (!t)
        problems_ << QStringLiteral("line %1: %2\\%3 is not text; passed over").arg(v->line).arg(key->path, name);
    return t;
}

std::optional<qint32> Import::integer(const RegKey* key, const QString& name)
{
    const RegValue* v = key ? key->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    auto n = v->integer();
    if (!n)
        problems_ << QStringLiteral("line %1: %2\\%3 is not an integer; passed over").arg(v->line).arg(key->path, name);
    return n;
}

void Import::takeFolder(const RegKey* env, const QString& name)
{
    const auto value = text(env, name);
    // An absent or empty value leaves the folder from the scan in place without a note.
    if (!value || value->isEmpty())
        return;
    if (windowsLogFolder_) {
        if (auto mapped = mapWindowsPath(*value, *windowsLogFolder_, scan_.logFolder)) {
            // Mapping the LogFolder itself gives the scan's folder as it is spelled, which may
            // lack the final slash.
            if (!mapped->endsWith(u'/'))
                *mapped += u'/';
            m_.folders.insert(name, *mapped);
            return;
        }
    }
    problems_ << QStringLiteral("Env\\%1 \"%2\" is not under the exported LogFolder; %3 is used instead")
                     .arg(name, *value, m_.folders.value(name));
}

void Import::takeEnv()
{
    const RegKey* env = reg_.key(base_ + QStringLiteral("\\Env"));
    if (!env) {
        problems_ << QStringLiteral("the export holds no %1\\Env; the folders are the log folder's").arg(base_);
        return;
    }
    // Used for mapping alone: the manifest keeps its own LogFolder, as the exported one names a
    // place on the other machine.
    windowsLogFolder_ = text(env, QStringLiteral("LogFolder"));
    if (!windowsLogFolder_ || !isWindowsPath(*windowsLogFolder_)) {
        problems_ << QStringLiteral("Env\\LogFolder is no Windows folder; no Windows path can be mapped");
        // Cleared so that later steps test one thing, whether it is set, and need not check again
        // that it is a Windows path.
        windowsLogFolder_.reset();
    }
    takeFolder(env, QStringLiteral("UploadFolder"));
    takeFolder(env, QStringLiteral("DownloadFolder"));
    if (const auto pad = text(env, QStringLiteral("PAD")); pad && !pad->isEmpty())
        m_.folders.insert(QStringLiteral("PAD"), *pad);
    if (const auto editor = text(env, QStringLiteral("Editor")); editor && !editor->isEmpty()) {
        // A backslash alone also counts, which catches relative Windows programs such as
        // "tools\ed.exe" that have no drive.
        if (isWindowsPath(*editor) || editor->contains(u'\\'))
            problems_ << QStringLiteral("Env\\Editor \"%1\" is a Windows program; %2 is used instead")
                             .arg(*editor, m_.folders.value(QStringLiteral("Editor")));
        else
            m_.folders.insert(QStringLiteral("Editor"), *editor);
    }
    // Unlike the values above, an empty string is taken here, so an export with no options clears
    // those in the manifest.
    if (const auto options = text(env, QStringLiteral("EditorOpt")))
        m_.folders.insert(QStringLiteral("EditorOpt"), *options);
}

bool Import::takeTree()
{
    // The tree key is the one holding NIFObj (Tidewire answers its name to 1025).
    const RegKey* obj = nullptr;
    // The closing backslash keeps out keys that merely begin with the same name as the base key.
    const QString prefix = base_.toLower() + u'\\';
    for (const RegKey& k : reg_.keys) {
        if (!k.path.toLower().startsWith(prefix) || lastPart(k.path).compare(ObjKey, Qt::CaseInsensitive) != 0)
            continue;
        const QString below = k.path.mid(base_.size() + 1); // "<tree key>\NIFObj"
        // For "Tree\NIFObj" this is 11 - 6 - 1 = 4, which leaves "Tree". For a bare "NIFObj" it is
        // -1, so the tree key is empty and the entry is skipped below.
        const qsizetype cut = below.size() - ObjKey.size() - 1;
        const QString treeKey = cut > 0 ? below.left(cut) : QString();
        if (treeKey.isEmpty() || lastPart(treeKey).compare(ObjKey, Qt::CaseInsensitive) == 0)
            continue; // NIFObj right under Tidewire's key, or below another NIFObj
        // The first tree in export order wins; later ones are reported.
        if (obj) {
            problems_ << QStringLiteral("%1 is a second object tree; passed over").arg(k.path);
            continue;
        }
        obj = &k;
        m_.treeKey = treeKey;
    }
    if (!obj) {
        problems_ << QStringLiteral(
                         "the export holds no object tree (%1\\<tree key>\\NIFObj); the tree is the log folder's")
                         .arg(base_);
        return false;
    }

    // A plain number and a flag rather than a std::optional kept past its reset, which the
    // optimiser wrongly takes for uninitialized (-Wmaybe-uninitialized).
    const std::optional<qint32> stored = integer(obj, QStringLiteral("Count"));
    const qint32 storedCount = stored.value_or(0);
    bool counted = stored.has_value();
    if (counted && (storedCount < 0 || storedCount > MaxEntries)) {
        problems_ << QStringLiteral("%1\\Count %2 is outside 0 to %3; the entries present are read")
                         .arg(obj->path)
                         .arg(storedCount)
                         .arg(MaxEntries);
        // From here an unusable Count is handled like a missing one: entries are read until the
        // first gap.
        counted = false;
    }
    QList<TreeEntry> entries;
    registryLinks_.clear();
    // With a Count of 3 and keys 0 and 1 present, two entries are read and the gap is reported.
    // Without a Count the first gap is the normal end and is not reported. Keys at or beyond a
    // valid Count are not read.
    for (qint32 i = 0; i < (counted ? storedCount : MaxEntries); ++i) {
        const QString name = ObjKey + QString::number(i);
        const RegKey* e = reg_.key(obj->path + u'\\' + name);
        if (!e) {
            if (counted)
                problems_ << QStringLiteral("%1\\%2 is missing though Count is %3: the tree ends before it")
                                 .arg(obj->path, name)
                                 .arg(storedCount);
            break;
        }
        // In a file cut short the last key may have lost values.
        if (reg_.truncated && e == &reg_.keys.last()) {
            // Stopping here, rather than taking the entry with defaults, avoids an entry with an
            // empty name or lost links that looks complete.
            problems_ << QStringLiteral("%1\\%2 is cut short: the tree ends before it").arg(obj->path, name);
            break;
        }
        TreeEntry t;
        t.id = name;
        t.name = text(e, QStringLiteral("Name")).value_or(QString());
        t.go = text(e, QStringLiteral("Go")).value_or(QString());
        t.logFile = text(e, QStringLiteral("LogFile")).value_or(QString());
        t.kind = integer(e, QStringLiteral("Kind")).value_or(0);
        // Quillmap puts LogFolder in front of a LogFile: one under the exported LogFolder
        // becomes the part below it.
        if (isWindowsPath(t.logFile)) {
            const auto mapped =
                windowsLogFolder_ ? mapWindowsPath(t.logFile, *windowsLogFolder_, scan_.logFolder) : std::nullopt;
            if (mapped)
                t.logFile = mapped->mid(scan_.logFolder.size());
            else
                problems_ << QStringLiteral("%1\\LogFile \"%2\" is not under the exported LogFolder; kept as it is")
                                 .arg(e->path, t.logFile);
        }
        TreeLinks links;
        links.parent = integer(e, QStringLiteral("Parent")).value_or(-1);
        links.firstChild = integer(e, QStringLiteral("FirstChild")).value_or(-1);
        links.prev = integer(e, QStringLiteral("Prev")).value_or(-1);
        links.next = integer(e, QStringLiteral("Next")).value_or(-1);
        // The parent goes in by id only when it comes earlier in the list. An entry 2 with Parent
        // 5 keeps an empty parentId, and the comparison below stores 5 as its raw parent.
        if (links.parent >= 0 && links.parent < i)
            t.parentId = ObjKey + QString::number(links.parent);
        entries.append(t);
        registryLinks_.append(links);
    }
    m_.tree = entries;
    // Count only bounds the reading above; it is not carried into the manifest. Any override left
    // from before would belong to another tree.
    m_.countOverride.reset();
    // Links the parents alone do not give (a parent later in the list, a sibling order other
    // than the entry order) are kept as the registry had them.
    const QList<TreeLinks> computed = m_.resolvedLinks();
    // The computed links were taken once, before any override was set, so an override stored for
    // one entry does not affect the test of the next. Indexes agree because both lists were filled
    // in the same loop.
    for (qsizetype i = 0; i < m_.tree.size(); ++i) {
        const TreeLinks& want = registryLinks_[i];
        TreeEntry& t = m_.tree[i];
        if (computed[i].parent != want.parent)
            t.rawParent = want.parent;
        if (computed[i].firstChild != want.firstChild)
            t.rawFirstChild = want.firstChild;
        if (computed[i].prev != want.prev)
            t.rawPrev = want.prev;
        if (computed[i].next != want.next)
            t.rawNext = want.next;
    }
    return true;
}

void Import::takeLibraries()
{
    QHash<QString, const ScannedForum*> byFolder;
    for (const ScannedForum& f : scan_.forums)
        byFolder.insert(f.folder, &f);

    // Copied out before the presets are cleared; it is put back at the end, since the export has
    // nothing to replace it with.
    const Context fileFind = m_.presets.value(QStringLiteral("filefind"));
    const bool hasFileFind = m_.presets.contains(QStringLiteral("filefind"));
    m_.libraries.clear();
    m_.presets.clear();
    m_.context = Context{};
    // Handed to every addForumLibraries() call in both loops, and tested at the end to decide
    // whether the "filefind" context becomes the current one.
    bool haveContext = false;
    QSet<QString> served;
    for (const TreeEntry& e : std::as_const(m_.tree)) {
        // Just the low byte of the kind decides: 0x100 passes as a forum, 0x101 does not.
        if ((e.kind & 0xFF) != 0)
            continue;
        // The match is on the exact spelling of the folder, which is why takeTree() first reduces
        // LogFile to the part below the log folder.
        const ScannedForum* f = byFolder.value(e.logFile);
        if (!f) {
            problems_ << QStringLiteral("forum %1 (%2): the log folder holds no %3/%3#; it has no libraries")
                             .arg(e.go, e.name, e.logFile);
            continue;
        }
        served.insert(f->folder);
        addForumLibraries(m_, *f, e.go, e.name, haveContext);
    }
    // Forums of the folder the exported tree does not name still show, under its root.
    qsizetype root = -1;
    // The last matching entry is used. One with a raw parent is no root: its empty parentId only
    // means that its parent could not be given by id.
    for (qsizetype i = 0; i < m_.tree.size(); ++i)
        if (m_.tree[i].parentId.isEmpty() && !m_.tree[i].rawParent)
            root = i;
    for (const ScannedForum& f : scan_.forums) {
        if (served.contains(f.folder))
            continue;
        if (root < 0) {
            problems_ << QStringLiteral("%1 is not in the exported tree, which has no root; passed over").arg(f.folder);
            continue;
        }
        problems_
            << QStringLiteral("%1 is not in the exported tree; it is added under %2").arg(f.folder, m_.tree[root].name);
        TreeEntry t;
        // The prefix keeps these ids apart from the imported ones, which are "NIFObj" and a
        // number.
        t.id = QStringLiteral("folder:") + f.folder;
        t.name = f.title;
        t.go = f.go;
        t.logFile = f.folder;
        t.parentId = m_.tree[root].id;
        // Appending may move the list's storage, so the root is held as an index and looked up
        // again on each round.
        m_.tree.append(t);
        addForumLibraries(m_, f, f.go, f.title, haveContext);
    }
    if (hasFileFind) {
        m_.presets.insert(QStringLiteral("filefind"), fileFind);
        if (!haveContext)
            m_.context = fileFind;
    }
}

void Import::run()
{
    const auto base = tidewireKey(reg_);
    if (!base)
        throw ManifestError(QStringLiteral("the export holds no key Software\\Orrin\\Tidewire"));
    base_ = *base;
    takeEnv();
    // Without an exported tree the scan's tree, libraries and contexts stay together as they were;
    // clearing the libraries alone would leave that tree with none.
    if (takeTree())
        takeLibraries();
}

} // namespace

bool isWindowsPath(const QString& text)
{
    // The separator is required: "C:\logs" and "C:/logs" match, while "C:logs" and a bare "C:" do
    // not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return text.startsWith(QStringLiteral("\\\\")) || drive.match(text).hasMatch();
}

std::optional<QString> mapWindowsPath(const QString& windowsPath, const QString& windowsFolder, const QString& folder)
{
    if (!isWindowsPath(windowsPath) || !isWindowsPath(windowsFolder))
        return std::nullopt;
    QString path = windowsPath;
    QString base = windowsFolder;
    path.replace(u'/', u'\\');
    base.replace(u'/', u'\\');
    // A drive root loses its separator too: "C:\" becomes "C:", and the prefix test below puts one
    // back, so "C:\Logs" is still found under it.
    while (base.endsWith(u'\\'))
        base.chop(1);
    if (path.compare(base, Qt::CaseInsensitive) == 0 || path.compare(base + u'\\', Qt::CaseInsensitive) == 0)
        return folder;
    // Comparing with the separator included keeps "C:\Logs2\a" from passing as a path under
    // "C:\Logs".
    if (!path.startsWith(base + u'\\', Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = path.mid(base.size() + 1);
    const QStringList parts = rest.split(u'\\', Qt::SkipEmptyParts);
    // One such part rejects the whole path, so the joined result cannot climb out of the folder.
    for (const QString& p : parts)
        if (p == u"." || p == u"..")
            return std::nullopt;
    QString out = folder.endsWith(u'/') ? folder : folder + u'/';
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts[i];
        // Windows names ignore letter case; take the spelling the folder has.
        const QStringList here =
            QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Maps "D:\tw\LOG\a.txt" under "D:\tw" to "/x/log/a.txt" when "/x" holds "log". An exact
        // spelling ends the search; otherwise the last match that differs in case is used. A part
        // that does not exist keeps the spelling it came with.
        for (const QString& candidate : here)
            if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
                name = candidate;
                if (candidate == parts[i])
                    break;
            }
        out += name;
        // A separator at the end of the Windows path is kept, so a folder path still reads as a
        // folder.
        if (i + 1 < parts.size() || rest.endsWith(u'\\'))
            out += u'/';
    }
    return out;
}

void importTidewireSettings(const RegExport& reg, const FolderScan& scan, Manifest& m, QStringList& problems)
{
    Import(reg, scan, m, problems).run();
}

} // namespace qm::standin
