// The display toggles of the main window (PaneToggles does the work) and the hooks where the
// parts built elsewhere (explanation reader, reservations, download tray, inspector, automatic
// browsing) plug in.
#include "TQmapMain.h"

#include "PaneToggles.h"
#include "ToolbarPlacement.h"

#include "core/ui/FileTray.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QProgressBar>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace qm {

using namespace settings;

// ---- display toggles ---------------------------------------------------------------------

void TQmapMain::NIFInspDispMenuItemClick() { panes_->NIFInspDispMenuItemClick(); }

void TQmapMain::ExplEditDispMenuItemClick() { panes_->ExplEditDispMenuItemClick(); }

void TQmapMain::ToolBarDispMenuItemClick() { panes_->ToolBarDispMenuItemClick(); }

// ---- hooks -------------------------------------------------------------------------------

QString TQmapMain::explanationPathOf(const QString& listingPath)
{
    const qsizetype slash = std::max(listingPath.lastIndexOf(u'/'), listingPath.lastIndexOf(u'\\'));
    const qsizetype dot = listingPath.lastIndexOf(u'.');
    const QString stem = dot > slash ? listingPath.left(dot) : listingPath;
    return stem + QStringLiteral(".lfd");
}

bool TQmapMain::startExplanationReader(const QString&)
{
    // The explanation reader is not part of this window yet: the first row shows at once.
    return false;
}

void TQmapMain::waitForExplanationReader() {}

void TQmapMain::ReaderFinished()
{
    progressBar_->hide();
    ReaderRunning = false;
    FileTrayChange(0);
}

void TQmapMain::FlushReservations()
{
    // Reservations are made by commands not yet in this window; none can be pending.
}

QString TQmapMain::DataNameToFileName(const DataRecord&) const { return {}; }

bool TQmapMain::ShowDownloadedFile(const DataRecord&) { return false; }

void TQmapMain::startArchFindTimer(const DataRecord&) {}

void TQmapMain::LoadExplanation(const DataRecord&) {}

bool TQmapMain::LoadInspector()
{
    services_.prompt.alert(BoxKind::Information, QStringLiteral("Tidewireが起動していません"));
    return false;
}

void TQmapMain::startAutoBrowseWatch() {}

void TQmapMain::loadToolbarPlace() { toolbarPlacement_->load(); }

void TQmapMain::saveToolbarPlace() { toolbarPlacement_->save(); }

} // namespace qm
