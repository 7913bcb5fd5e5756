#pragma once
// The running Tidewire's object tree for building search ranges without a window (the
// command-line tool): read as the inspector reads it, forums expanded as the range walk reaches
// them, ranges built by the criteria dialog's rules.
#include "SearchRange.h"

#include "comms/ListingContext.h"
#include "comms/ObjectTree.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace qm {

class TidewireTree final {
public:
    // Reads the running Tidewire's tree and its log folder; false when Tidewire is not running.
    bool load();

    ObjectTree& tree() { return tree_; }
    // The first forum in tree order with this GO word; null when none.
    InspectorObject* forum(QByteArrayView go);
    // The forum's library of this number among those with a listing log (read first when not
    // read yet); null when none.
    InspectorObject* library(InspectorObject& forum, qint32 number);
    // Reads the libraries of a forum that still holds its placeholder; nothing otherwise.
    void expand(InspectorObject& entry);

    // The range of the items (BuildSearchRange), forums expanded as they are reached.
    SearchRange range(const std::vector<InspectorObject*>& items);
    // The whole tree, as the criteria dialog's whole-tree range (the root alone) gives it.
    SearchRange wholeTree();

private:
    ObjectTree tree_;
    QString logFolder_;
    ListingContext context_; // none: no library is marked current
};

// Adds `entry` to a range list as the add-range dialog does: the items below it leave the
// list, and it is appended; an entry already in the list, or below an item of it, is not
// offered there, so it adds nothing. `treeSize` bounds the climb through parent links.
void AddRangeItem(std::vector<InspectorObject*>& items, InspectorObject* entry, qsizetype treeSize);

} // namespace qm
