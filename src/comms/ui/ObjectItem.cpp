/*
 * Ties tree items to object tree entries and expands a forum's item into its libraries. An item
 * keeps its entry as a plain address and the entry may point back through TreeItem; neither owns
 * the other, so whoever deletes one side must clear the link on the other.
 */
#include "ObjectItem.h"

#include "SmallIcon.h"
#include "comms/LibraryList.h"
#include "comms/ListingContext.h"
#include "comms/ObjectTree.h"
#include "platform/Cp932.h"

#include <QTreeWidgetItem>

namespace qm {

namespace ObjectItem {

InspectorObject* entry(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // An item that was never attached has no data in this role, which converts to 0 and so to
    // null.
    return reinterpret_cast<InspectorObject*>(item->data(0, EntryRole).value<quintptr>());
}

void attach(QTreeWidgetItem* item, InspectorObject* entry)
{
    item->setData(0, EntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
}

void setImage(QTreeWidgetItem* item, int image)
{
    item->setIcon(0, SmallIcon::icon(image));
    item->setData(0, ImageRole, image);
}

int image(const QTreeWidgetItem* item)
{
    const QVariant v = item ? item->data(0, ImageRole) : QVariant();
    // Validity is tested because an unset value would convert to 0, which is the index of Face.
    return v.isValid() ? v.toInt() : -1;
}

int imageForKind(quint8 kind)
{
    switch (kind) {
    case ObjectKind::Forum: return SmallIcon::House;
    case ObjectKind::Library: return SmallIcon::ClosedFolder;
    default: return SmallIcon::Box;
    }
}

bool hasPlaceholder(const QTreeWidgetItem* item)
{
    return item && item->childCount() > 0 && item->child(0)->text(0).isEmpty();
}

QString caption(const InspectorObject& entry) { return cp932::toUnicode(entry.Name.view()); }

} // namespace ObjectItem

int ExpandForumObject(QTreeWidgetItem* item, ObjectTree& tree, const QString& logFolder, const ListingContext& context,
                      bool markCurrent)
{
    InspectorObject* forum = ObjectItem::entry(item);
    if (!forum)
        return 0;
    if (item->childCount() > 0) {
        QTreeWidgetItem* first = item->child(0);
        // Only a link to this very item is cleared: the trees share entries, so TreeItem may name
        // an item in another view.
        if (InspectorObject* shown = ObjectItem::entry(first); shown && shown->TreeItem == first)
            shown->TreeItem = nullptr;
        // The placeholder entry is only unlinked; the tree still owns it and releases it later.
        forum->FirstChild = nullptr;
        // Deleting the item also takes it out of its parent's child list.
        delete first;
    }
    return ExpandForumObject(tree, *forum, logFolder, context, [&](InspectorObject& library, bool isCurrent) {
        auto* child = new QTreeWidgetItem(item, QStringList{ObjectItem::caption(library)});
        library.TreeItem = child;
        ObjectItem::attach(child, &library);
        ObjectItem::setImage(child, isCurrent ? SmallIcon::OpenFolder : SmallIcon::ClosedFolder);
        if (isCurrent && markCurrent)
            tree.CurrentLibraryObject = &library;
    });
}

} // namespace qm
