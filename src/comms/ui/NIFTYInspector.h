#pragma once
// The inspector pane's tree view: Tidewire's object tree (root, grouping entries, forums) and,
// under each forum once expanded, the libraries that have a listing log. Choosing a library
// opens its listing through the ListingHost, exactly as if Tidewire had named it.
#include <QTreeWidget>
#include <functional>

namespace qm {

class ListingHost;
class ObjectTree;
struct InspectorObject;

class NIFTYInspector final : public QTreeWidget {
    Q_OBJECT
public:
    // `tree` and `host` belong to the main window and outlive the view.
    NIFTYInspector(ObjectTree& tree, ListingHost& host, QWidget* parent = nullptr);
    ~NIFTYInspector() override;

    // Reads the tree from Tidewire (1025, 1031, the settings store) and fills the view; the
    // caller's `followUp` runs after the fill, still under the hourglass cursor. False, after
    // the information box "Tidewireが起動していません", when Tidewire is not running: the tree
    // then stays unread. A registry without a root entry gives an empty view and true.
    bool LoadInspector(const std::function<void()>& followUp = {});
    // Rebuilds the view from ObjectTreeRoot; the current forum is expanded (its libraries
    // loaded) and the current library drawn with image 6. Opens nothing.
    void FillInspector();
    // The selection-change handler: opens the listing of the item's entry.
    void OpenLibraryObject(QTreeWidgetItem* item);
    // Empties the view; entries forget their items.
    void clearInspector();
    // Empties the view, then releases the object tree (the main window's destruction).
    void freeObjectTree();

    // Expands the entry's item and those of its ancestors up to the root, skipping entries
    // without an item.
    void expandWithAncestors(InspectorObject* entry);
    // Selects the item (none: clears the selection) without opening anything.
    void selectQuietly(QTreeWidgetItem* item);
    // After the context changed without the inspector (first show, activation): the tree, when
    // read, expands the context's forum and draws its library open, the one before closed.
    void markContextLibrary();

private:
    // The expanding handler: a forum whose first child is the placeholder gets its libraries.
    void NIFTYInspectorExpanding(QTreeWidgetItem* item);
    void NIFTYInspectorChange();
    void addSubtree();

    ObjectTree& tree_;
    ListingHost& host_;
    // Programmatic changes (filling, emptying) must not open anything.
    bool selectionMuted_ = false;
};

} // namespace qm
