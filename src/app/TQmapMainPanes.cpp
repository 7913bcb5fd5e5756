// The display toggles of the main window (PaneToggles does the work) and the hooks where the
// parts built elsewhere (explanation reader, reservations, download tray, inspector, automatic
// browsing) plug in.
#include "TQmapMain.h"

#include "PaneToggles.h"
#include "ToolbarPlacement.h"

#include "comms/CommsLink.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "core/TReadLfd.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QProgressBar>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace qm {

using namespace settings;

// ---- display toggles ---------------------------------------------------------------------

void TQmapMain::NIFInspDispMenuItemClick() { panes_->NIFInspDispMenuItemClick(); }

void TQmapMain::ExplEditDispMenuItemClick() { panes_->ExplEditDispMenuItemClick(); }

void TQmapMain::ToolBarDispMenuItemClick() { panes_->ToolBarDispMenuItemClick(); }

// ---- hooks -------------------------------------------------------------------------------

void TQmapMain::startExplanationReader(const QString& explanationPath)
{
    ExplanationReaderHooks hooks;
    hooks.UpdateRecordRow = [this](int slot) { UpdateRecordRow(slot); };
    hooks.ReportProgress = [this](int percent) { progressBar_->setValue(percent); };
    hooks.ReaderFinished = [this](const ExplanationReadResult& result) {
        ReaderFinished();
        if (!result.error.isEmpty())
            reportError(result.error);
    };
    // A reader that finished earlier is done with; it goes before the next one starts.
    reader_ = std::make_unique<TReadLfd>(table_, explanationPath, std::move(hooks));
    progressBar_->setValue(0);
    ReaderRunning = true;
    reader_->start();
}

void TQmapMain::waitForExplanationReader()
{
    if (!reader_ || !reader_->ReaderRunning())
        return;
    reader_->requestStop();
    reader_->wait();
}

void TQmapMain::UpdateRecordRow(int slot)
{
    FileTrayModel& model = fileTray_->trayModel();
    const int row = model.rowOf(table_.at(slot));
    if (row < 0)
        return;
    model.updateRecordRow(row);
    // The row's change notification: the selected record's explanation, forum download and
    // status show as soon as the reader has marked it, not only when the reader ends. Other
    // rows' updates leave the selected record's display alone.
    if (fileTray_->isChangeMuted() || !fileTray_->isRowSelected(row) || fileTray_->selectedCount() != 1)
        return;
    runCommand([this, row] {
        ForceSelectionChange = true;
        FileTrayChange(row);
    });
}

void TQmapMain::ReaderFinished()
{
    ReaderRunning = false;
    progressBar_->hide();
    // The organizer that OrganizeLFDMenuItem runs is not part of this window yet.
    FileTrayChange(0);
}

void TQmapMain::FlushReservations()
{
    // Reservations are made by commands not yet in this window; none can be pending.
}

QString TQmapMain::DataNameToFileName(const DataRecord&) const { return {}; }

bool TQmapMain::ShowDownloadedFile(const DataRecord&) { return false; }

void TQmapMain::startArchFindTimer(const DataRecord&) {}

void TQmapMain::LoadExplanation(const DataRecord& record)
{
    explEdit_->LoadExplanation(context_.CurrentLogFile, record, services_.prompt);
}

bool TQmapMain::LoadInspector(const std::function<void()>& followUp) { return inspector_->LoadInspector(followUp); }

void TQmapMain::markContextInInspector()
{
    if (!objectTree_.ObjectTreeRoot)
        return;
    if (InspectorObject* previous = objectTree_.CurrentLibraryObject) {
        if (previous->TreeItem)
            ObjectItem::setImage(previous->TreeItem, ObjectItem::imageForKind(previous->Kind));
        objectTree_.CurrentLibraryObject = nullptr;
    }
    if (context_.IsFileFindContext || context_.CurrentForumName.isEmpty())
        return;
    InspectorObject* forum = FindObject(objectTree_.ObjectTreeRoot, {}, ObjectKind::Forum, context_.CurrentForumName);
    if (!forum || !forum->TreeItem)
        return;
    // A first expansion reads the libraries and marks the current one itself.
    inspector_->expandWithAncestors(forum);
    if (ObjectItem::hasPlaceholder(forum->TreeItem))
        return;
    for (int i = 0; i < forum->TreeItem->childCount(); ++i) {
        QTreeWidgetItem* item = forum->TreeItem->child(i);
        InspectorObject* library = ObjectItem::entry(item);
        if (library && parseDecimal(library->LibraryNo.view()) == context_.CurrentLibraryNo) {
            ObjectItem::setImage(item, SmallIcon::OpenFolder);
            objectTree_.CurrentLibraryObject = library;
            break;
        }
    }
}

void TQmapMain::startAutoBrowseWatch() {}

void TQmapMain::loadToolbarPlace() { toolbarPlacement_->load(); }

void TQmapMain::saveToolbarPlace() { toolbarPlacement_->save(); }

} // namespace qm
