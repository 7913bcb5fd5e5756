// Reservations of downloads and explanations on the data list, and the auto-pilot script they
// are flushed to.
#include "TQmapMain.h"

#include "app/frame/MainCommands.h"
#include "app/frame/MainToolbar.h"
#include "app/tray/DownloadTrayPresenter.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/ReservationCommands.h"
#include "pad/ReservationFlush.h"
#include "pad/ScriptFile.h"
#include "pad/ui/TFileInputForm.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QTabBar>

namespace qm {

void TQmapMain::bindReservationCommands()
{
    fileNames_ = std::make_unique<DialogFileNameQuestion>(this);
    reservationMaker_ =
        std::make_unique<ReservationMaker>([] { return AskScriptName(); }, tidewire_, services_.prompt, *fileNames_);
    // Before another listing opens and at the close: a script that cannot be written stops the
    // switch, so the reservations are not released with the listing.
    session_->setReservationFlush([this] {
        if (const QString failure = writeReservations(); !failure.isEmpty())
            throw FileError(failure);
    });

    for (const Command c : {Command::ReserveDownload, Command::ReserveForumDownload, Command::ReserveExplanation}) {
        const ReservationKind kind = *commandSpec(c).kind;
        commands_->bind(c, [this, kind] { reserve(kind); });
    }
    commands_->bind(Command::ClearReservations, [this] { clearReservations(); });
    commands_->bind(Command::FlushReservations, [this] { flushReservations(); });
    commands_->bind(Command::EditScript, [this] { editScript(); });

    // Binding enabled the forum download button: it starts disabled until a single selection
    // of a file-find item with its explanation read.
    toolbar_->setForumDownloadEnabled(false);
}

// Pairs each selected row with its record and shown number. The row lets setRowMark find the line
// again afterwards, so a list is good only until the tray is refilled.
QList<SelectedItem> TQmapMain::selectedItems() const
{
    const FileTrayModel& model = fileTray_->trayModel();
    QList<SelectedItem> items;
    for (const int row : fileTray_->selectedRows())
        items.append({row, model.recordAt(row), model.rowAt(row).number});
    return items;
}

void TQmapMain::setRowMark(int row, int mark) { fileTray_->trayModel().setOverlay(row, mark); }

void TQmapMain::reserve(ReservationKind kind)
{
    const ListingContext& context = session_->context();
    reservationMaker_->setForumTitle(context.CurrentForumTitle);
    const ReservationPlace place{.fileFindContext = context.IsFileFindContext,
                                 .resultTabShown = tabControl_->currentIndex() == ResultTab};
    ReserveSelected(kind, selectedItems(), place, *reservationMaker_, services_.prompt,
                    [this](int row, int mark) { setRowMark(row, mark); });
    // A taken name may have been settled by deleting that file: the tray no longer offers it.
    tray_->rebuildIfFileGone();
}

void TQmapMain::clearReservations()
{
    ClearSelected(selectedItems(), services_.prompt, [this](int row, int mark) { setRowMark(row, mark); });
}

QString TQmapMain::writeReservations()
{
    const QString path = ScriptFilePath(AskScriptName(), tidewire_, settings::TidewirePadName);
    FileTrayModel& model = fileTray_->trayModel();
    const FlushResult result =
        qm::FlushReservations(path, &session_->table(), &session_->hitList(), [&](DataRecord& record) {
            if (const int row = model.rowOf(&record); row >= 0)
                model.setOverlay(row, NoMark);
        });
    return result.written ? QString() : result.failure;
}

void TQmapMain::flushReservations()
{
    if (const QString failure = writeReservations(); !failure.isEmpty())
        services_.prompt.alert(BoxKind::Warning, failure);
}

void TQmapMain::editScript()
{
    EditScriptFile(ScriptFilePath(AskScriptName(), tidewire_, settings::TidewirePadName), tidewire_, services_.shell);
}

} // namespace qm
