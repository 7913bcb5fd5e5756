/*
 * Reads manifest text into a Manifest and works out the tree's index links. parseManifest goes
 * through the text once, keeping the current section and a pointer to the context or entry that
 * the next keys fill, and stops at the first error with its line number. Entries name their parent
 * by id; resolvedLinks later turns those ids into indexes and then applies the raw link values.
 * readManifest adds the file access and records the path.
 */
#include "Manifest.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace qm::standin {

namespace {

// The whole text must be one decimal number in the 32-bit range: an empty text, "12a", "0x10" and
// 2147483648 all give nothing.
std::optional<qint32> parseInt32(const QString& text)
{
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Trimmed value; a value in double quotes is taken literally without them.
QString unquote(const QString& raw)
{
    const QString v = raw.trimmed();
    // Quotes keep spaces at the ends of a value, which trimming would remove. There are no
    // escapes: inner quotes stay as they are, and a single quote character alone is too short to
    // count as a pair.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        return v.mid(1, v.size() - 2);
    return v;
}

// Being noreturn is relied on: intValue dereferences its optional right after the failing check,
// and case Section::None has no break.
[[noreturn]] void fail(int line, const QString& what)
{
    throw ManifestError(QStringLiteral("manifest line %1: %2").arg(line).arg(what));
}

} // namespace

// False means either an unknown key or a closeNotice that is not an integer, and the context is
// unchanged then. parseManifest looks at the key again to choose the message.
bool Context::set(const QString& key, const QString& value)
{
    if (key == u"kind")
        kind = value;
    else if (key == u"forumTitle")
        forumTitle = value;
    else if (key == u"forum")
        forum = value;
    else if (key == u"log")
        log = value;
    else if (key == u"libraryTitle")
        libraryTitle = value;
    else if (key == u"library")
        library = value;
    else if (key == u"closeNotice") {
        const auto v = parseInt32(value);
        if (!v)
            return false;
        closeNotice = *v;
    } else
        return false;
    return true;
}

// Text other than the two words must be a decimal 64-bit number, which becomes the fixed pid; an
// empty text gives nothing.
std::optional<ProcessCheck> ProcessCheck::parse(const QString& text)
{
    ProcessCheck pc;
    if (text == u"requester")
        pc.mode = Mode::Requester;
    else if (text == u"other")
        pc.mode = Mode::Other;
    else {
        bool ok = false;
        pc.pid = text.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        pc.mode = Mode::Fixed;
    }
    return pc;
}

// These are the keys parseManifest accepts under [folders], compared case-sensitively.
// manifestFromScan sets the same six, so a new name has to be added in both places.
const QStringList& Manifest::folderNames()
{
    static const QStringList names{QStringLiteral("LogFolder"),      QStringLiteral("UploadFolder"),
                                   QStringLiteral("DownloadFolder"), QStringLiteral("PAD"),
                                   QStringLiteral("Editor"),         QStringLiteral("EditorOpt")};
    return names;
}

// Derives the links from the parent ids and the order of the entries. With a root at 0 and its
// children at 1 and 2, the root's firstChild is 1, entry 1 has next 2, and entry 2 has prev 1.
QList<TreeLinks> Manifest::resolvedLinks() const
{
    // All ids are indexed before any link is made, so a tree built in code may hold a child ahead
    // of its parent.
    QHash<QString, qint32> number;
    for (qsizetype i = 0; i < tree.size(); ++i)
        number.insert(tree[i].id, qint32(i));

    QList<TreeLinks> links(tree.size());
    QHash<qint32, qint32> lastChild; // parent → last child seen so far
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const qint32 me = qint32(i);
        // An id that is not in the tree gives -1, so the entry is treated as a root.
        const qint32 parent = tree[i].parentId.isEmpty() ? -1 : number.value(tree[i].parentId, -1);
        links[i].parent = parent;
        if (parent < 0)
            continue; // a root has no siblings
        const qint32 prev = lastChild.value(parent, -1);
        lastChild.insert(parent, me);
        if (prev < 0)
            links[parent].firstChild = me;
        links[i].prev = prev;
        if (prev >= 0)
            links[prev].next = me;
    }
    // Raw values are applied in a pass of their own, once the derived links are complete. Each one
    // changes just that field of that entry, and the neighbours keep the links derived from the
    // tree.
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const TreeEntry& e = tree[i];
        if (e.rawParent)
            links[i].parent = *e.rawParent;
        if (e.rawFirstChild)
            links[i].firstChild = *e.rawFirstChild;
        if (e.rawPrev)
            links[i].prev = *e.rawPrev;
        if (e.rawNext)
            links[i].next = *e.rawNext;
    }
    return links;
}

// Works in one pass, so a line can refer only to what was read before it. A section may appear
// again: its keys add to the earlier ones, and a repeated context key replaces the value.
Manifest parseManifest(const QByteArray& utf8)
{
    Manifest m;
    enum class Section { None, Folders, Tidewire, Context, Preset, Tree, Entry, Libraries };
    Section section = Section::None;
    // Both pointers lead into m. A header sets the pointer together with its section, so the
    // switch below never meets a null one, and the tree grows only where entry is set anew, so
    // growth cannot leave it dangling.
    Context* context = nullptr;
    TreeEntry* entry = nullptr;
    QSet<QString> ids;

    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = int(n + 1);
        QString line = QString::fromUtf8(lines[n]);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        // Comments count only at the start of a line: in "name=a # b" the value is "a # b".
        if (t.isEmpty() || t.startsWith(u'#') || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']'))
                fail(lineNo, QStringLiteral("section header without ']'"));
            const QString head = t.mid(1, t.size() - 2).trimmed();
            // Split at the first space only, so "[context my preset]" has the word "context" and
            // the name "my preset".
            const qsizetype sp = head.indexOf(u' ');
            const QString word = sp < 0 ? head : head.left(sp);
            const QString name = sp < 0 ? QString() : head.mid(sp + 1).trimmed();
            if (word == u"context") {
                if (name.isEmpty()) {
                    section = Section::Context;
                    context = &m.context;
                } else {
                    section = Section::Preset;
                    // The index operator creates the preset, so a header with no keys under it
                    // still defines one, and a second header with the same name continues it.
                    context = &m.presets[name];
                }
            } else if (word == u"entry") {
                if (name.isEmpty())
                    fail(lineNo, QStringLiteral("[entry] needs an id"));
                if (ids.contains(name))
                    fail(lineNo, QStringLiteral("entry id '%1' used twice").arg(name));
                ids.insert(name);
                m.tree.append(TreeEntry{});
                entry = &m.tree.last();
                entry->id = name;
                section = Section::Entry;
            } else if (!name.isEmpty()) {
                // Only context and entry take a name, so "[folders x]" is refused here.
                fail(lineNo, QStringLiteral("unknown section [%1]").arg(head));
            } else if (word == u"folders") {
                section = Section::Folders;
            } else if (word == u"tidewire") {
                section = Section::Tidewire;
            } else if (word == u"tree") {
                section = Section::Tree;
            } else if (word == u"libraries") {
                section = Section::Libraries;
            } else {
                fail(lineNo, QStringLiteral("unknown section [%1]").arg(head));
            }
            continue;
        }
        // The first '=' ends the key, so a value may contain more of them but a key cannot.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            fail(lineNo, QStringLiteral("expected key=value"));
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1));
        if (key.isEmpty())
            fail(lineNo, QStringLiteral("empty key"));
        auto unknownKey = [&] { fail(lineNo, QStringLiteral("unknown key '%1'").arg(key)); };
        auto intValue = [&]() -> qint32 {
            const auto v = parseInt32(value);
            if (!v)
                fail(lineNo, QStringLiteral("'%1' is not a decimal integer").arg(value));
            return *v;
        };

        switch (section) {
        case Section::None: fail(lineNo, QStringLiteral("key outside a section"));
        case Section::Folders:
            if (!Manifest::folderNames().contains(key))
                unknownKey();
            m.folders.insert(key, value);
            break;
        case Section::Tidewire:
            if (key == u"treeKey")
                m.treeKey = value;
            else if (key == u"scriptName")
                m.scriptName = value;
            else if (key == u"processCheck") {
                const auto pc = ProcessCheck::parse(value);
                if (!pc)
                    fail(lineNo, QStringLiteral("processCheck is requester, other or a number"));
                m.processCheck = *pc;
            } else
                unknownKey();
            break;
        case Section::Context:
        case Section::Preset:
            if (!context->set(key, value)) {
                if (key == u"closeNotice")
                    fail(lineNo, QStringLiteral("'%1' is not a decimal integer").arg(value));
                unknownKey();
            }
            break;
        case Section::Tree:
            if (key == u"count")
                m.countOverride = intValue();
            else
                unknownKey();
            break;
        case Section::Entry:
            if (key == u"name")
                entry->name = value;
            else if (key == u"go")
                entry->go = value;
            else if (key == u"logfile")
                entry->logFile = value;
            else if (key == u"kind")
                entry->kind = intValue();
            else if (key == u"parent") {
                // The parent's header must have been read by now, which is why parents are written
                // ahead of their children. An empty value makes the entry a root.
                if (!value.isEmpty() && !ids.contains(value))
                    fail(lineNo, QStringLiteral("parent '%1' is not an earlier entry").arg(value));
                entry->parentId = value;
            } else if (key == u"link.parent")
                entry->rawParent = intValue();
            else if (key == u"link.firstChild")
                entry->rawFirstChild = intValue();
            else if (key == u"link.prev")
                entry->rawPrev = intValue();
            else if (key == u"link.next")
                entry->rawNext = intValue();
            else
                unknownKey();
            break;
        case Section::Libraries: {
            bool ok = true;
            // Keys are kept as CP932 bytes, the same form addForumLibraries uses, so both kinds of
            // manifest are looked up alike. An empty value is kept and stands for a library
            // without a log.
            const QByteArray query = cp932::fromUnicode(key, &ok);
            if (!ok)
                fail(lineNo, QStringLiteral("library query '%1' has characters outside CP932").arg(key));
            m.libraries.insert(query, value);
            break;
        }
        }
    }
    return m;
}

// An error inside the text carries its line number but not the path; only a file that cannot be
// opened is reported with its path. A manifest made by parseManifest alone has no path set.
Manifest readManifest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ManifestError(QStringLiteral("cannot read manifest %1: %2").arg(path, f.errorString()));
    Manifest m = parseManifest(f.readAll());
    m.path = path;
    return m;
}

} // namespace qm::standin
