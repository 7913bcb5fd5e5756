/*
 * Keeps an object tree read from the running Tidewire and turns picked entries into search ranges.
 * load() comes first, as it fills the tree and log folder the other methods work on. Forums are
 * filled in late: library() expands the one it searches, and range() hands BuildSearchRange a
 * callback that expands those the walk reaches.
 */
#include "TidewireTree.h"

#include "SearchRangeBuilder.h"

#include "comms/CommsLink.h"
#include "comms/CommsMessages.h"
#include "comms/LibraryList.h"
#include "platform/Registry.h"

#include <algorithm>

namespace qm {

bool TidewireTree::load()
{
    if (!LoadObjectTree(tree_))
        return false;
    // Where the inspector finds the forums' library lists: Tidewire's log folder, read as the
    // main window reads it at creation.
    logFolder_ = Registry(comms::TidewireProduct).readString(QStringLiteral("Env"), QStringLiteral("LogFolder"));
    WalkShownTree(tree_, {});
    return true;
}

InspectorObject* TidewireTree::forum(QByteArrayView go)
{
    return go.isEmpty() ? nullptr : FindObject(tree_.ObjectTreeRoot, {}, ObjectKind::Forum, go);
}

void TidewireTree::expand(InspectorObject& entry)
{
    if (entry.Kind != ObjectKind::Forum || !tree_.holdsPlaceholder(entry))
        return;
    // The placeholder is unlinked before the libraries are read in.
    entry.FirstChild = nullptr;
    ExpandForumObject(tree_, entry, logFolder_, context_, {});
}

InspectorObject* TidewireTree::library(InspectorObject& forum, qint32 number)
{
    expand(forum);
    // The count is taken after expand(), which may add entries. With a size of 3 the loop visits
    // at most 4 entries, so a chain that runs in a circle still ends.
    qsizetype steps = tree_.size(); // Next links come from outside
    for (InspectorObject* e = forum.FirstChild; e && steps-- >= 0; e = e->Next)
        if (e->Kind == ObjectKind::Library && parseDecimal(e->LibraryNo.view()) == number)
            return e;
    return nullptr;
}

SearchRange TidewireTree::range(const std::vector<InspectorObject*>& items)
{
    return BuildSearchRange(items, [this](InspectorObject& entry) { expand(entry); });
}

SearchRange TidewireTree::wholeTree()
{
    if (!tree_.ObjectTreeRoot)
        return {};
    return range({tree_.ObjectTreeRoot});
}

void AddRangeItem(std::vector<InspectorObject*>& items, InspectorObject* entry, qsizetype treeSize)
{
    if (!entry)
        return;
    const auto covers = [&](const InspectorObject* item) {
        return item == entry || IsBelowEntry(entry, item, treeSize);
    };
    if (std::any_of(items.begin(), items.end(), covers))
        return;
    // With library A of forum F and forum G in the list, adding F drops A and leaves G, F.
    std::erase_if(items, [&](const InspectorObject* item) { return IsBelowEntry(item, entry, treeSize); });
    items.push_back(entry);
}

} // namespace qm
