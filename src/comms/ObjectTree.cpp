/*
 * Builds Tidewire's object tree in memory from its registry store and offers the walks and
 * searches over it. LoadObjectTree asks Tidewire for the key, announces the read and then has
 * ReadObjectTree replace the old entries. The tree owns its entries through entries_, while
 * Parent, FirstChild, Prev and Next are plain pointers between them. Those links are taken from
 * the store unchecked for cycles, so the functions that follow them use a visited set or a step
 * limit.
 */
#include "ObjectTree.h"

#include "CommsLink.h"
#include "CommsMessages.h"
#include "platform/Cp932.h"
#include "platform/Registry.h"

#include <QSet>

namespace qm {

ObjectTree::ObjectTree() = default;
ObjectTree::~ObjectTree() = default;

InspectorObject& ObjectTree::create()
{
    entries_.push_back(std::make_unique<InspectorObject>());
    return *entries_.back();
}

// Gives a relative path with forward slashes: "\Foo\Bar\" becomes "Foo/Bar", and a key of slashes
// alone becomes empty, in which case ReadObjectTree starts at "NIFObj" itself.
QString TreeKeyPath(QByteArrayView treeKey)
{
    QString path = cp932::toUnicode(treeKey);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void ObjectTree::ReadObjectTree(QByteArrayView treeKey)
{
    FreeObjectTree();
    const QString prefix = TreeKeyPath(treeKey);
    const QString base = prefix.isEmpty() ? QStringLiteral("NIFObj") : prefix + QStringLiteral("/NIFObj");
    // One reading of the store for the whole tree: thousands of values, read value by value,
    // would reread the file thousands of times.
    Registry(comms::TidewireProduct).read([&](const Registry::Reader& tidewire) {
        // A negative count reads as an empty tree, and a count above MaxObjectEntries is cut to
        // it; links to entries beyond the cut then resolve to null.
        const int count =
            std::clamp<qint32>(tidewire.readInteger(base, QStringLiteral("Count"), 0), 0, MaxObjectEntries);
        entries_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const QString key = base + QStringLiteral("/NIFObj") + QString::number(i);
            InspectorObject& e = create();
            e.Name = tidewire.readBytes(key, QStringLiteral("Name"));
            e.Go = tidewire.readBytes(key, QStringLiteral("Go"));
            e.Kind = static_cast<quint8>(tidewire.readInteger(key, QStringLiteral("Kind"), 0) & 0xFF);
            e.LogFile = tidewire.readBytes(key, QStringLiteral("LogFile"));
        }

        const auto resolve = [&](qint32 n) -> InspectorObject* {
            return n >= 0 && n < count ? entries_[static_cast<size_t>(n)].get() : nullptr;
        };
        const auto link = [&](const QString& key, const QString& name) {
            return resolve(tidewire.readInteger(key, name, -1));
        };
        // Links are resolved in a second pass because they may point to entries with a higher
        // index, which must exist first.
        for (int i = 0; i < count; ++i) {
            const QString key = base + QStringLiteral("/NIFObj") + QString::number(i);
            InspectorObject& e = *entries_[static_cast<size_t>(i)];
            // Only -1 marks the root; with several, the last one read wins.
            const qint32 parent = tidewire.readInteger(key, QStringLiteral("Parent"), -1);
            e.Parent = resolve(parent);
            // A missing Parent value also reads as -1 and so marks a root, while another
            // out-of-range number gives a null Parent without making the entry the root.
            if (parent == -1)
                ObjectTreeRoot = &e;
            e.FirstChild = link(key, QStringLiteral("FirstChild"));
            e.Prev = link(key, QStringLiteral("Prev"));
            e.Next = link(key, QStringLiteral("Next"));
        }
    });
}

// Destroys the entries, so pointers to them held elsewhere must be dropped too. The placeholder
// set is cleared along with them; otherwise a later entry allocated at an old address would pass
// for a placeholder.
void ObjectTree::FreeObjectTree()
{
    ObjectTreeRoot = nullptr;
    CurrentLibraryObject = nullptr;
    placeholders_.clear();
    entries_.clear();
}

// Takes over FirstChild: an entry that stood there stays owned by the tree but is no longer
// reached from the forum.
InspectorObject& ObjectTree::AddForumPlaceholder(InspectorObject& forum)
{
    InspectorObject& placeholder = create();
    placeholder.Kind = ObjectKind::Library;
    placeholder.Parent = &forum;
    forum.FirstChild = &placeholder;
    placeholders_.insert(&placeholder);
    return placeholder;
}

bool ObjectTree::holdsPlaceholder(const InspectorObject& forum) const
{
    return forum.FirstChild && placeholders_.contains(forum.FirstChild);
}

bool LoadObjectTree(ObjectTree& tree, const std::function<void()>& found)
{
    QByteArray treeKey;
    {
        // The key and the notice go over one connection.
        const WindowBus::ConnectionScope oneConnection;
        treeKey = QueryTreeKey();
        if (treeKey.isEmpty())
            return false;
        // Called once the key is known, but before the notice goes out and before the old tree is
        // freed.
        if (found)
            found();
        if (const auto link = CommsLink::find())
            link->send(comms::TreeReadNotice);
    }
    tree.ReadObjectTree(treeKey);
    return true;
}

// The reached callback runs before an entry's children, the left callback after both its children
// and its Next chain. For a grouping entry A with child B and Next C, reached sees A, B, C and
// left sees B, C, A.
void WalkShownTree(ObjectTree& tree, const ShownTreeVisitor& visitor)
{
    InspectorObject* root = tree.ObjectTreeRoot;
    if (!root || !root->FirstChild)
        return;
    // Depth first as the recursion "entry, FirstChild's subtree, Next's subtree" would go, on
    // an explicit stack: Next chains may be thousands long, and links may form cycles.
    struct Frame {
        InspectorObject* e;
        int stage;
    };
    std::vector<Frame> stack{{root->FirstChild, 0}};
    QSet<const InspectorObject*> visited{root};
    while (!stack.empty()) {
        const Frame top = stack.back();
        InspectorObject* e = top.e;
        if (top.stage == 0) {
            // This drops an entry met a second time, which ends cycles; the root is in the set
            // from the start, so a link back to it is ignored.
            if (visited.contains(e)) {
                stack.pop_back();
                continue;
            }
            visited.insert(e);
            // The placeholder is marked visited at once, so the walk does not descend into it and
            // the visitor is not called for it.
            if (e->Kind == ObjectKind::Forum)
                visited.insert(&tree.AddForumPlaceholder(*e));
            if (visitor.reached)
                visitor.reached(*e);
            stack.back().stage = 1;
            if (e->FirstChild && !visited.contains(e->FirstChild))
                stack.push_back({e->FirstChild, 0});
        } else if (top.stage == 1) {
            // The stage is stored before the push, which may move the frames in memory; that is
            // also why top is a copy.
            stack.back().stage = 2;
            if (e->Next)
                stack.push_back({e->Next, 0});
        } else {
            stack.pop_back();
            if (visitor.left)
                visitor.left(*e);
        }
    }
}

// Starts at the parent, so an entry does not count as below itself unless the links loop. The step
// limit ends a Parent cycle: with treeSize 3, at most four parents are compared.
bool IsBelowEntry(const InspectorObject* e, const InspectorObject* ancestor, qsizetype treeSize)
{
    qsizetype steps = treeSize;
    for (const InspectorObject* p = e ? e->Parent : nullptr; p && steps-- >= 0; p = p->Parent)
        if (p == ancestor)
            return true;
    return false;
}

void ObjectTree::forgetTreeItems()
{
    for (auto& e : entries_)
        e->TreeItem = nullptr;
}

// An absent window, a missing answer and a result of 0 all give an empty key, and LoadObjectTree
// then leaves the tree as it was.
QByteArray QueryTreeKey()
{
    const auto link = CommsLink::find();
    if (!link)
        return {};
    const auto answer = link->send(comms::TreeKey);
    if (!answer || answer->result == 0)
        return {};
    return cp932::cut(answer->text, MaxAtomText);
}

// Empty name or go matches everything. The search also covers the entries that follow start in its
// Next chain, not just those below it.
InspectorObject* FindObject(InspectorObject* start, QByteArrayView name, int kind, QByteArrayView go)
{
    // An explicit stack and a visited set: the links come from outside and may form cycles.
    std::vector<InspectorObject*> pending;
    QSet<const InspectorObject*> visited;
    if (start)
        pending.push_back(start);
    while (!pending.empty()) {
        InspectorObject* e = pending.back();
        pending.pop_back();
        if (visited.contains(e))
            continue;
        visited.insert(e);
        if ((name.isEmpty() || e->Name.view() == name) && (go.isEmpty() || e->Go.view() == go)
            && (kind == ObjectKind::Any || kind == e->Kind))
            return e;
        // Next is pushed first so that FirstChild is popped first; children are therefore tried
        // before siblings, and the first match in that order is returned.
        if (e->Next)
            pending.push_back(e->Next);
        if (e->FirstChild)
            pending.push_back(e->FirstChild);
    }
    return nullptr;
}

QByteArray LibraryQuery(QByteArrayView go, QByteArrayView libraryNo)
{
    QByteArray query;
    query.reserve(go.size() + 1 + libraryNo.size());
    query.append(go).append(',').append(libraryNo);
    return query;
}

} // namespace qm
