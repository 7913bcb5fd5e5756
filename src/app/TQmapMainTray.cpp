// The introduction text on the clipboard and the download tray beside the viewer.
#include "TQmapMain.h"

#include "MainCommands.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/DownloadedFile.h"
#include "pad/IntroductionText.h"
#include "pad/ui/ArchTray.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace qm {

namespace {

// Each start begins the wait again. Starts for rows 3, 4 and 5 made 100 ms apart cause one lookup,
// for row 5, 200 ms after the last start.
constexpr int ArchFindDelayMs = 200;

} // namespace

void TQmapMain::bindTrayCommands()
{
    for (const Command c : {Command::MakeIntroductionMenuItem, Command::KC2, Command::ToolbarButton975})
        commands_->bind(c, [this] { runCommand([this] { MakeIntroductionMenuItemClick(); }); });
    // The viewer's item of the same caption copies the same text.
    if (QAction* kc1 = explEdit_->menuItem(QStringLiteral("KC1")))
        connect(kc1, &QAction::triggered, this, [this] { runCommand([this] { MakeIntroductionMenuItemClick(); }); });

    commands_->bind(Command::OrganizeLFDMenuItem, [this] { runCommand([this] { OrganizeLFDMenuItemClick(); }); });
    // From here on readerStarted and readerFinished switch it.
    setOrganizerOffered(false); // until a reader has finished

    archFindTimer_ = new QTimer(this);
    archFindTimer_->setObjectName(QStringLiteral("ArchFindTimer"));
    archFindTimer_->setSingleShot(true);
    archFindTimer_->setInterval(ArchFindDelayMs);
    connect(archFindTimer_, &QTimer::timeout, this, [this] { runCommand([this] { ArchFindTimerTimer(); }); });
    connect(archTray_, &ArchTray::rebuildRequested, this, [this] { runCommand([this] { rebuildArchTray(); }); });
}

// ---- introduction text ----------------------------------------------------------------------

void TQmapMain::MakeIntroductionMenuItemClick()
{
    WaitCursor wait;
    // Tested before the selection, so a missing forum name warns even when no row is selected.
    // With a name but no selection the command ends silently and the clipboard keeps its content.
    if (session_->context().CurrentForumName.isEmpty()) {
        services_.prompt.alert(BoxKind::Warning, QStringLiteral("フォーラム名が特定できません"));
        return;
    }
    const QList<int> rows = fileTray_->selectedRows();
    if (rows.isEmpty())
        return;
    std::vector<const DataRecord*> records;
    records.reserve(static_cast<size_t>(rows.size()));
    for (const int row : rows)
        if (const DataRecord* r = fileTray_->trayModel().recordAt(row))
            records.push_back(r);
    // The clipboard takes ownership of the mime data, hence release(): a smart pointer that kept
    // it would delete it a second time.
    QGuiApplication::clipboard()->setMimeData(introductionMimeData(introductionText(records)).release());
    services_.prompt.beep(BeepKind::Information);
}

// ---- download tray --------------------------------------------------------------------------

bool TQmapMain::ShowDownloadedFile(const DataRecord& record)
{
    // Without a downloaded file the tray is left as it was, neither cleared nor hidden.
    const std::optional<QString> path = downloadedFilePath(session_->folders().DownloadFolder, record.Name.view());
    if (!path)
        return false;
    archTray_->showFile(*path);
    // The tray goes to the right edge while the viewer is enabled and below the list otherwise. It
    // is placed and sized before it is shown.
    dockArchTray(viewerEnabled());
    archTray_->show();
    return true;
}

void TQmapMain::clearArchTray()
{
    // A lookup still waiting would otherwise fill and show the tray again just after it was
    // cleared.
    archFindTimer_->stop();
    archTray_->clear();
    archTray_->hide(); // it shows only while it holds a file
}

void TQmapMain::startArchFindTimer(const DataRecord&)
{
    // Only the row number is kept. ArchFindTimerTimer fetches the record again, so no pointer has
    // to outlive a refill of the list during the wait.
    archFindRow_ = fileTray_->firstSelectedRow();
    archFindTimer_->start();
}

void TQmapMain::ArchFindTimerTimer()
{
    archFindTimer_->stop();
    // The selection may have moved, grown or gone during the wait; the lookup is then dropped.
    if (fileTray_->selectedCount() != 1 || fileTray_->firstSelectedRow() != archFindRow_)
        return;
    if (const DataRecord* r = fileTray_->trayModel().recordAt(archFindRow_)) {
        ShowDownloadedFile(*r);
        // Comes after the tray is shown, because a tray docked below takes height from the list
        // and can push the row out of view. It runs even if no file was found.
        fileTray_->scrollRowIntoView(archFindRow_);
    }
}

void TQmapMain::rebuildArchTray()
{
    // The selected row has not changed, so the flag is needed to make FileTrayChange handle it
    // again.
    ForceSelectionChange = true;
    FileTrayChange(fileTray_->firstSelectedRow());
}

void TQmapMain::dockArchTray(bool right)
{
    // The file panel's row holds the list column and, on its right edge, the tray.
    auto* fileLayout = static_cast<QBoxLayout*>(filePanel_->layout());
    // The cast relies on the list column being the first item of the file panel's layout.
    auto* listColumn = static_cast<QBoxLayout*>(fileLayout->itemAt(0)->layout());
    const bool moves = right != archDockedRight_;
    if (moves) {
        // The tray is in one of the two layouts at most; removing it from the other does nothing.
        fileLayout->removeWidget(archTray_);
        listColumn->removeWidget(archTray_);
    }
    archDockedRight_ = right;
    if (right) {
        // setFixedHeight set both height limits while the tray was below. Without lifting them, a
        // tray fixed at 120 high would stay 120 high on the right edge. The other branch does the
        // same for the width.
        archTray_->setMinimumHeight(0);
        archTray_->setMaximumHeight(QWIDGETSIZE_MAX);
        archTray_->setFixedWidth(archTrayWidth_);
        if (moves)
            fileLayout->addWidget(archTray_);
    } else {
        archTray_->setMinimumWidth(0);
        archTray_->setMaximumWidth(QWIDGETSIZE_MAX);
        archTray_->setFixedHeight(archTrayHeight_);
        if (moves)
            listColumn->addWidget(archTray_);
    }
}

// Changes the size for the current side only. The side passed on is the current one, so the tray
// is resized without being moved.
void TQmapMain::applyArchTrayWidth(int size)
{
    (archDockedRight_ ? archTrayWidth_ : archTrayHeight_) = size;
    dockArchTray(archDockedRight_);
}

int TQmapMain::archTraySize() const { return archDockedRight_ ? archTrayWidth_ : archTrayHeight_; }

} // namespace qm
