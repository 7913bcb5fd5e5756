#pragma once
// Tidewire's object tree in memory, shared by the inspector and the search's range tree.
// The tree owns every entry it creates (read from the settings store, placeholders, library
// entries), so links that form cycles or point at their own entry never cause a second
// release: FreeObjectTree releases each entry exactly once.
#include "InspectorObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

// Slots of the entry table while the tree is read; entries beyond it are not read.
inline constexpr int MaxObjectEntries = 10000;

class ObjectTree final {
public:
    ObjectTree();
    ~ObjectTree();
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    // The root entry; none until the tree is read, or when no entry has "Parent" -1.
    InspectorObject* ObjectTreeRoot = nullptr;
    // The library entry whose listing is open; none at start.
    InspectorObject* CurrentLibraryObject = nullptr;

    // A new empty entry owned by the tree.
    InspectorObject& create();
    // Reads the entries under Tidewire's settings key followed by `treeKey` (CP932 text, '\'
    // separated as Tidewire names it): "NIFObj" with "Count", and within it "NIFObj<i>" for each entry.
    // Replaces any tree read before; links to entries that were not read give none.
    void ReadObjectTree(QByteArrayView treeKey);
    // Releases every entry; the root and the current library become none.
    void FreeObjectTree();
    // Forgets every entry's tree item (the tree view showing them was emptied).
    void forgetTreeItems();
    // Entries held, placeholders and libraries included.
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    // Entry `i` in creation order (for the first Count entries: the registry's entry number).
    InspectorObject& entry(qsizetype i) { return *entries_[static_cast<size_t>(i)]; }

    // Makes a placeholder for `forum`'s libraries (a library entry with no name, no number and
    // no links but its parent) its only child, replacing whatever first child the store gave
    // it: a forum's children are its libraries, read on its first expansion.
    InspectorObject& AddForumPlaceholder(InspectorObject& forum);
    // True when `forum`'s first child is the placeholder AddForumPlaceholder gave it, that is,
    // its libraries have not been read.
    bool holdsPlaceholder(const InspectorObject& forum) const;

private:
    std::vector<std::unique_ptr<InspectorObject>> entries_;
    QSet<const InspectorObject*> placeholders_;
};

// Asks the running Tidewire for the tree key (1025); with one, runs `found`, tells Tidewire that
// the tree is about to be read (1031) and reads it. False, with nothing read or sent, when no
// Tidewire answers.
bool LoadObjectTree(ObjectTree& tree, const std::function<void()>& found = {});

// Reaches the entries that the inspector shows, as it fills itself: below the root, an entry,
// then the subtree of its FirstChild, then that of its Next; an entry reached again is skipped.
// A forum gets its placeholder (AddForumPlaceholder) when it is reached, so its own children
// from the store are never reached.
struct ShownTreeVisitor {
    std::function<void(InspectorObject&)> reached; // an entry, after its placeholder is made
    std::function<void(InspectorObject&)> left;    // an entry, after its subtrees
};
void WalkShownTree(ObjectTree& tree, const ShownTreeVisitor& visitor);

// True when `ancestor` is a parent, grandparent, ... of `e` (never `e` itself). Parent links
// come from outside: at most one step per entry of the tree, so a cycle ends.
bool IsBelowEntry(const InspectorObject* e, const InspectorObject* ancestor, qsizetype treeSize);

// Settings subkey of the tree key: '\' becomes the store's '/', outer separators dropped.
QString TreeKeyPath(QByteArrayView treeKey);

// Tidewire's answer to 1025 (the tree key); empty when its window is not found or silent.
QByteArray QueryTreeKey();

// Depth-first search from `start`: an entry, its FirstChild's subtree, then its Next's
// subtree (so start's later siblings are searched too). The first entry whose Name equals
// `name` (empty: any), whose Go equals `go` (empty: any) and whose Kind is `kind`
// (ObjectKind::Any: any) wins; byte comparisons. An entry reached twice is not searched again.
InspectorObject* FindObject(InspectorObject* start, QByteArrayView name, int kind, QByteArrayView go);

// The query that asks Tidewire for a library's listing log: GO word, ",", library number.
QByteArray LibraryQuery(QByteArrayView go, QByteArrayView libraryNo);

} // namespace qm
