// The display toggles of the main window (PaneToggles does the work), the explanation reader's
// progress as the session reports it, and the inspector's marks of the current library.
#include "TQmapMain.h"

#include "app/frame/StatusPanels.h"

#include "app/frame/PaneToggles.h"
#include "app/frame/ToolbarPlacement.h"
#include "app/organizer/OrganizerPresenter.h"

#include "comms/CommsLink.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/DownloadFileName.h"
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

// ---- the reader, the download tray, the inspector -----------------------------------------

void TQmapMain::readerStarted()
{
    organizer_->setOrganizerOffered(false);
    status_->startProgress();
}

void TQmapMain::readerProgress(int percent) { status_->setProgress(percent); }

void TQmapMain::recordChanged(int slot)
{
    FileTrayModel& model = fileTray_->trayModel();
    const int row = model.rowOf(session_->table().at(slot));
    if (row < 0)
        return;
    model.updateRecordRow(row);
    // The row's change notification: the selected record's explanation, forum download and
    // status show as soon as the reader has marked it, not only when the reader ends. Other
    // rows' updates leave the selected record's display alone.
    if (fileTray_->isChangeMuted() || !fileTray_->isRowSelected(row) || fileTray_->selectedCount() != 1)
        return;
    runCommand([this] { refreshSelection(); });
}

void TQmapMain::readerFinished()
{
    status_->endProgress();
    organizer_->setOrganizerOffered(true);
    selectionChanged(0);
}

QString TQmapMain::DataNameToFileName(const DataRecord& record) const
{
    return cp932::toUnicode(qm::DataNameToFileName(record.Name.view()));
}

void TQmapMain::showSelectedFileName()
{
    const DataRecord* r =
        fileTray_->selectedCount() == 1 ? fileTray_->trayModel().recordAt(fileTray_->firstSelectedRow()) : nullptr;
    setStatusText(2, r ? DataNameToFileName(*r) : QString());
}

void TQmapMain::loadExplanation(const DataRecord& record)
{
    explEdit_->LoadExplanation(session_->context().CurrentLogFile, record, services_.prompt);
}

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
