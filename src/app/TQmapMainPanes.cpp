// The display toggles of the main window and the hooks where the parts built elsewhere
// (explanation reader, reservations, download tray, inspector, automatic browsing, toolbar
// place) plug in.
#include "TQmapMain.h"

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

void TQmapMain::NIFInspDispMenuItemClick()
{
    QAction* item = action(QStringLiteral("NIFInspDispMenuItem"));
    if (item->isChecked()) {
        item->setChecked(false);
        if (!inspectorPanel_->isHidden()) {
            inspectorWidth_ = inspectorPanel_->width();
            resize(width() - inspectorWidth_, height());
        }
        inspectorPanel_->hide();
        if (fileTray_->isVisible())
            fileTray_->setFocus();
        else
            explEdit_->setFocus();
        return;
    }
    if (!LoadInspector())
        return; // the pane stays as it was
    item->setChecked(true);
    const int paneWidth = inspectorWidth_;
    const int fileWidth = filePanel_->width();
    inspectorPanel_->show();
    resize(width() + paneWidth, height());
    mainSplitter_->setSizes({paneWidth, fileWidth});
    inspector_->setFocus();
}

void TQmapMain::ExplEditDispMenuItemClick()
{
    QAction* item = action(QStringLiteral("ExplEditDispMenuItem"));
    item->setChecked(!item->isChecked());
    const bool v = item->isChecked();
    const bool wasShown = !explEdit_->isHidden();
    // Shows the selected record again although the selection did not change.
    const auto refresh = [this] {
        ForceSelectionChange = true;
        FileTrayChange(fileTray_->firstSelectedRow());
    };

    if (v && FullChangeMode)
        fileTray_->hide();
    if (FullChangeMode && !wasShown)
        refresh();
    explEdit_->setVisible(v);
    if (FullChangeMode && explEdit_->isHidden())
        refresh();
    if (!v) {
        auto mute = fileTray_->muteChange();
        fileTray_->show();
        fileTray_->setFocus();
    } else if (!FullChangeMode) {
        const int panel = fileSplitter_->height();
        const int h = std::min(own_.read(FileTrayHeightInToggle), panel - 50);
        fileTrayHeight_ = std::max(0, h);
        fileSplitter_->setSizes({fileTrayHeight_, std::max(1, panel - fileTrayHeight_)});
    }
    if (fileTray_->selectedCount() == 1) {
        auto mute = fileTray_->muteChange();
        fileTray_->scrollRowIntoView(fileTray_->firstSelectedRow());
    }
    if (fileTray_->isHidden())
        explEdit_->setFocus();
    own_.write(ExplEditInspectorDisp, !inspectorPanel_->isHidden());
    if (!FullChangeMode)
        refresh();
}

void TQmapMain::ToolBarDispMenuItemClick()
{
    QAction* item = action(QStringLiteral("ToolBarDispMenuItem"));
    item->setChecked(!item->isChecked());
    toolbar_->setVisible(item->isChecked());
    own_.write(ToolBarDisp, !toolbar_->isHidden());
}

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

void TQmapMain::loadToolbarPlace() {}

void TQmapMain::saveToolbarPlace() {}

} // namespace qm
