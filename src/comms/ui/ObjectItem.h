#pragma once
// Tree-view items that show object tree entries, in the inspector and in the search's range
// tree: which entry an item shows, its image, the placeholder of an unread forum, and the
// expansion of a forum into its libraries.
#include "comms/InspectorObject.h"

#include <QString>
#include <Qt>

class QTreeWidgetItem;

namespace qm {

class ObjectTree;
struct ListingContext;

namespace ObjectItem {
// Item data roles: the entry shown (a pointer) and the SmallIcon image index.
inline constexpr int EntryRole = Qt::UserRole + 1;
inline constexpr int ImageRole = Qt::UserRole + 2;

// The entry attached to the item; null when none.
InspectorObject* entry(const QTreeWidgetItem* item);
void attach(QTreeWidgetItem* item, InspectorObject* entry);
// Sets the image (and the same selected image) from SmallIcon.
void setImage(QTreeWidgetItem* item, int image);
// The SmallIcon index last set, -1 when none.
int image(const QTreeWidgetItem* item);
// 4 for forums, 5 for libraries, 3 for everything else.
int imageForKind(quint8 kind);
// The item's first child has empty text: a forum whose libraries are not read yet.
bool hasPlaceholder(const QTreeWidgetItem* item);
// The entry's text for display.
QString caption(const InspectorObject& entry);
} // namespace ObjectItem

// Adds the library entries of the forum shown by `item` as its children (entries in the
// shared tree, items under `item`): the placeholder goes first; each library gets image 5, or
// 6 when it is the context's library, which with `markCurrent` also becomes
// CurrentLibraryObject (only the inspector marks). Returns the number of libraries added.
// Throws FileError when the forum's library list exists but cannot be read.
int ExpandForumObject(QTreeWidgetItem* item, ObjectTree& tree, const QString& logFolder, const ListingContext& context,
                      bool markCurrent);

} // namespace qm
