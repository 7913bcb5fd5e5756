// The display toggles of the main window (PaneToggles does the work) and the inspector's marks
// of the current library.
#include "TQmapMain.h"

#include "app/frame/StatusPanels.h"

#include "app/frame/MainCommands.h"
#include "app/frame/PaneToggles.h"
#include "app/frame/ToolbarPlacement.h"

#include "comms/CommsLink.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace qm {

using namespace settings;

// ---- display toggles ---------------------------------------------------------------------

void TQmapMain::toggleInspector() { panes_->NIFInspDispMenuItemClick(); }

void TQmapMain::toggleViewer() { panes_->ExplEditDispMenuItemClick(); }

void TQmapMain::toggleToolbar() { panes_->ToolBarDispMenuItemClick(); }

bool TQmapMain::viewerEnabled() const { return (*commands_)[Command::ToggleViewer]->isChecked(); }

// ---- the inspector -----------------------------------------------------------------------

bool TQmapMain::LoadInspector(const std::function<void()>& followUp) { return inspector_->LoadInspector(followUp); }

void TQmapMain::markContextInInspector()
{
    ObjectTree& tree = session_->objectTree();
    const ListingContext& context = session_->context();
    if (!tree.ObjectTreeRoot)
        return;
    if (InspectorObject* previous = tree.CurrentLibraryObject) {
        if (previous->TreeItem)
            ObjectItem::setImage(previous->TreeItem, ObjectItem::imageForKind(previous->Kind));
        tree.CurrentLibraryObject = nullptr;
    }
    if (context.IsFileFindContext || context.CurrentForumName.isEmpty())
        return;
    InspectorObject* forum = FindObject(tree.ObjectTreeRoot, {}, ObjectKind::Forum, context.CurrentForumName);
    if (!forum || !forum->TreeItem)
        return;
    // A first expansion reads the libraries and marks the current one itself.
    inspector_->expandWithAncestors(forum);
    if (ObjectItem::hasPlaceholder(forum->TreeItem))
        return;
    for (int i = 0; i < forum->TreeItem->childCount(); ++i) {
        QTreeWidgetItem* item = forum->TreeItem->child(i);
        InspectorObject* library = ObjectItem::entry(item);
        if (library && parseDecimal(library->LibraryNo.view()) == context.CurrentLibraryNo) {
            ObjectItem::setImage(item, SmallIcon::OpenFolder);
            tree.CurrentLibraryObject = library;
            break;
        }
    }
}

void TQmapMain::loadToolbarPlace() { toolbarPlacement_->load(); }

void TQmapMain::saveToolbarPlace() { toolbarPlacement_->save(); }

} // namespace qm
