/*
 * Shows the object tree as a tree view and turns a selection into an open listing. Filling walks
 * the entries and gives them items; entry and item then point at each other, so the items have to
 * go before the entries are replaced or released. Expanding a forum swaps its placeholder for its
 * libraries. Selecting an item asks Tidewire for a log path, writes the shared listing context and
 * lets the host open the listing. Code that fills, empties or moves the selection holds
 * selectionMuted_, which makes the selection handler return at once.
 */
#include "NIFTYInspector.h"

#include "ObjectItem.h"
#include "SmallIcon.h"
#include "comms/CommsLink.h"
#include "comms/CommsMessages.h"
#include "comms/ListingHost.h"
#include "comms/ObjectTree.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>
#include <optional>

namespace qm {

NIFTYInspector::NIFTYInspector(ObjectTree& tree, ListingHost& host, QWidget* parent)
    : QTreeWidget(parent),
      tree_(tree),
      host_(host)
{
    setObjectName(QStringLiteral("NIFTYInspector"));
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemExpanded, this, &NIFTYInspector::NIFTYInspectorExpanding);
    // The selection, not the current item: a view taking the keyboard focus makes its first
    // item current without selecting it, which must open nothing.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &NIFTYInspector::NIFTYInspectorChange);
}

NIFTYInspector::~NIFTYInspector()
{
    // Emptying the view while it goes must not reach the handlers, nor the object tree, which
    // the main window may already have released.
    disconnect(this, nullptr, this, nullptr);
}

bool NIFTYInspector::LoadInspector(const std::function<void()>& followUp)
{
    // Set only once Tidewire has answered, so the failure box below appears without the hourglass;
    // it then lasts until return and covers the fill and followUp.
    std::optional<WaitCursor> wait;
    // The view goes first: its items refer to the entries about to be replaced.
    if (!LoadObjectTree(tree_, [&] {
            wait.emplace();
            clearInspector();
        })) {
        host_.prompt().alert(BoxKind::Information, tidewireNotRunningText());
        return false;
    }
    FillInspector();
    if (followUp)
        followUp();
    return true;
}

void NIFTYInspector::clearInspector()
{
    // The rollback restores the earlier value instead of false, so a call from FillInspector,
    // already muted, leaves the view muted for the rest of the fill.
    const QScopedValueRollback<bool> mute(selectionMuted_, true);
    clear();
    tree_.forgetTreeItems();
}

void NIFTYInspector::freeObjectTree()
{
    // forgetTreeItems goes through the entries, and the items hold raw pointers to them, so both
    // steps come before the release.
    clearInspector();
    tree_.FreeObjectTree();
}

void NIFTYInspector::FillInspector()
{
    setFont(host_.inspectorFont());
    const QScopedValueRollback<bool> mute(selectionMuted_, true);
    clearInspector();
    InspectorObject* root = tree_.ObjectTreeRoot;
    if (!root)
        return;
    // The walk starts below the root, so the root gets its item here, before addSubtree: children
    // find their parent item through Parent->TreeItem.
    auto* rootItem = new QTreeWidgetItem(this, QStringList{ObjectItem::caption(*root)});
    root->TreeItem = rootItem;
    ObjectItem::attach(rootItem, root);
    ObjectItem::setImage(rootItem, SmallIcon::Face);
    addSubtree();
}

void NIFTYInspector::addSubtree()
{
    const QByteArray& currentForum = host_.listingContext().CurrentForumName;
    WalkShownTree(tree_,
                  {
                      [this](InspectorObject& e) {
                          if (e.Kind == ObjectKind::Forum || e.Kind == ObjectKind::Group) {
                              // A parent may be absent or have no item of its own; the entry is
                              // then shown at top level instead of being lost.
                              QTreeWidgetItem* parentItem = e.Parent ? e.Parent->TreeItem : nullptr;
                              const QStringList text{ObjectItem::caption(e)};
                              e.TreeItem =
                                  parentItem ? new QTreeWidgetItem(parentItem, text) : new QTreeWidgetItem(this, text);
                              if (e.Kind == ObjectKind::Forum) {
                                  // FirstChild is set here because the walk makes a forum's
                                  // placeholder before it calls this. Its item has no text, which
                                  // is how hasPlaceholder knows an unread forum, and it makes the
                                  // forum expandable.
                                  InspectorObject& placeholder = *e.FirstChild;
                                  placeholder.TreeItem = new QTreeWidgetItem(e.TreeItem);
                                  ObjectItem::attach(placeholder.TreeItem, &placeholder);
                              }
                          }
                          if (e.TreeItem) {
                              ObjectItem::setImage(e.TreeItem, ObjectItem::imageForKind(e.Kind));
                              ObjectItem::attach(e.TreeItem, &e);
                          }
                      },
                      [this, &currentForum](InspectorObject& e) {
                          // Expanding replaces the forum's FirstChild, so it waits until the walk
                          // has left the entry. The empty test keeps entries without a Go from
                          // matching when no forum is current.
                          if (!e.Go.isEmpty() && e.Go.view() == QByteArrayView(currentForum))
                              expandWithAncestors(&e);
                      },
                  });
}

void NIFTYInspector::markContextLibrary()
{
    const ListingContext& context = host_.listingContext();
    if (!tree_.ObjectTreeRoot)
        return;
    // The old mark is removed before the tests below, so each early return leaves no library
    // marked.
    if (InspectorObject* previous = tree_.CurrentLibraryObject) {
        if (previous->TreeItem)
            ObjectItem::setImage(previous->TreeItem, ObjectItem::imageForKind(previous->Kind));
        tree_.CurrentLibraryObject = nullptr;
    }
    if (context.IsFileFindContext || context.CurrentForumName.isEmpty())
        return;
    InspectorObject* forum = FindObject(tree_.ObjectTreeRoot, {}, ObjectKind::Forum, context.CurrentForumName);
    if (!forum || !forum->TreeItem)
        return;
    // A first expansion reads the libraries and marks the current one itself.
    expandWithAncestors(forum);
    // With the placeholder still there the libraries were not read, and no child has a number to
    // compare.
    if (ObjectItem::hasPlaceholder(forum->TreeItem))
        return;
    for (int i = 0; i < forum->TreeItem->childCount(); ++i) {
        QTreeWidgetItem* item = forum->TreeItem->child(i);
        InspectorObject* library = ObjectItem::entry(item);
        // A number that does not parse gives an empty optional, which equals no library number,
        // not even 0.
        if (library && parseDecimal(library->LibraryNo.view()) == context.CurrentLibraryNo) {
            ObjectItem::setImage(item, SmallIcon::OpenFolder);
            tree_.CurrentLibraryObject = library;
            break;
        }
    }
}

void NIFTYInspector::expandWithAncestors(InspectorObject* entry)
{
    // Parent links come from outside: at most one step per entry held, so a cycle ends.
    qsizetype steps = tree_.size();
    for (InspectorObject* e = entry; e && steps-- >= 0; e = e->Parent) {
        if (e->TreeItem)
            e->TreeItem->setExpanded(true);
        if (e == tree_.ObjectTreeRoot)
            break;
    }
}

void NIFTYInspector::selectQuietly(QTreeWidgetItem* item)
{
    const QScopedValueRollback<bool> mute(selectionMuted_, true);
    if (item) {
        // In single selection mode this also selects the item and so fires itemSelectionChanged,
        // which the mute swallows.
        setCurrentItem(item);
        return;
    }
    // Clearing the selection leaves the current item in place, so that is reset separately.
    clearSelection();
    setCurrentItem(nullptr);
}

void NIFTYInspector::NIFTYInspectorExpanding(QTreeWidgetItem* item)
{
    InspectorObject* e = ObjectItem::entry(item);
    // Once its libraries are in, or it turned out to have none, a forum no longer has the
    // placeholder, so expanding it again asks Tidewire nothing.
    if (!e || e->Kind != ObjectKind::Forum || !ObjectItem::hasPlaceholder(item))
        return;
    // Tidewire is asked per library; the wait for each answer lets messages in.
    host_.runCommand([&] { ExpandForumObject(item, tree_, host_.logFolder(), host_.listingContext(), true); });
}

void NIFTYInspector::NIFTYInspectorChange()
{
    if (selectionMuted_)
        return;
    // An empty selection gives null, for which OpenLibraryObject finds no entry and opens nothing.
    QTreeWidgetItem* item = selectedItems().value(0);
    host_.runCommand([this, item] { OpenLibraryObject(item); });
}

// Nothing is changed until the log file is known to exist, so a refusal at an earlier step leaves
// the open listing, the context and the marked library as they were.
void NIFTYInspector::OpenLibraryObject(QTreeWidgetItem* item)
{
    if (host_.readerRunning()) {
        host_.prompt().beep(BeepKind::Default);
        return;
    }
    InspectorObject* e = ObjectItem::entry(item);
    if (!e)
        return;
    // Without Tidewire nothing can open, and the list would go on showing another library than
    // the one just chosen: the user is told.
    const auto link = CommsLink::find();
    if (!link) {
        host_.prompt().alert(BoxKind::Information, tidewireNotRunningText());
        return;
    }
    std::optional<QString> path;
    try {
        path = link->libraryLogPath(LibraryQuery(e->Go.view(), e->LibraryNo.view()));
    } catch (const CommsError&) { // Tidewire went away meanwhile
        host_.prompt().alert(BoxKind::Information, tidewireNotRunningText());
        return;
    }
    if (!path || !QFileInfo(*path).isFile())
        return;

    // The old listing is closed while the context still describes it; the fields are overwritten
    // just after.
    if (host_.listingOpen()) {
        host_.closeListing();
        host_.clearStatusPanels();
    }
    // The previous entry may be the one chosen again; it is drawn closed here and open again
    // further down.
    if (InspectorObject* previous = tree_.CurrentLibraryObject; previous && previous->TreeItem)
        ObjectItem::setImage(previous->TreeItem, ObjectItem::imageForKind(previous->Kind));

    // The context is complete before the forum is expanded below, because a first expansion
    // compares each library with it to choose the open folder image.
    ListingContext& context = host_.listingContext();
    context.CurrentLogFile = *path;
    context.CurrentForumTitle = e->Parent ? e->Parent->Name.toByteArray() : QByteArray();
    context.CurrentLibraryTitle = e->Name.toByteArray();
    context.CurrentForumName = e->Go.toByteArray();
    // An entry that is not a library has no number; Tidewire named a log for it all the same.
    context.CurrentLibraryNo = parseDecimal(e->LibraryNo.view()).value_or(0);
    context.IsFileFindContext = false;
    tree_.CurrentLibraryObject = e;

    if (topLevelItemCount() > 0) {
        if (InspectorObject* forum = FindObject(tree_.ObjectTreeRoot, {}, ObjectKind::Forum, context.CurrentForumName))
            expandWithAncestors(forum);
    }
    if (e->TreeItem)
        ObjectItem::setImage(e->TreeItem, SmallIcon::OpenFolder);

    host_.showMainWindow(false);
    host_.closeExplanationViewer();
    host_.openListing();
    viewport()->update();
    // Focus is taken last, after the window and listing calls, so the keyboard ends up in the
    // tree.
    setFocus();
}

} // namespace qm
