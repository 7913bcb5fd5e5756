#include "ReservationPresenter.h"

#include "app/frame/MainCommands.h"
#include "app/frame/MainToolbar.h"

#include "core/ui/FileTray.h"
#include "pad/ReservationFlush.h"
#include "pad/ReservationMaker.h"
#include "pad/ScriptFile.h"
#include "pad/ui/TFileInputForm.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/ListingSession.h"
#include "settings/Settings.h"

#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace qm {

ReservationPresenter::ReservationPresenter(QWidget& window, ListingSession& session, CommandSet& commands,
                                           MainToolbar& toolbar, FileTray& list, const settings::Settings& tidewire,
                                           Prompt& prompt, Shell& shell, ReservationHooks hooks)
    : QObject(&window),
      window_(window),
      session_(session),
      list_(list),
      tidewire_(tidewire),
      prompt_(prompt),
      shell_(shell),
      hooks_(std::move(hooks)),
      fileNames_(std::make_unique<DialogFileNameQuestion>(&window)),
      reservationMaker_(
          std::make_unique<ReservationMaker>([] { return AskScriptName(); }, tidewire_, prompt_, *fileNames_))
{
    setObjectName(QStringLiteral("ReservationPresenter"));
    // Before another listing opens and at the close: a script that cannot be written stops the
    // switch, so the reservations are not released with the listing.
    session_.setReservationFlush([this] {
        if (const QString failure = writeReservations(); !failure.isEmpty())
            throw FileError(failure);
    });

    for (const Command c : {Command::ReserveDownload, Command::ReserveForumDownload, Command::ReserveExplanation}) {
        const ReservationKind kind = *commandSpec(c).kind;
        commands.bind(c, [this, kind] { reserve(kind); });
    }
    commands.bind(Command::ClearReservations, [this] { clearReservations(); });
    commands.bind(Command::FlushReservations, [this] { flushReservations(); });
    commands.bind(Command::EditScript, [this] { editScript(); });

    // Binding enabled the forum download button: it starts disabled until a single selection
    // of a file-find item with its explanation read.
    toolbar.setForumDownloadEnabled(false);

    // The session's close goes on past a failed flush (a termination must end); the window's
    // close asks first, while the reservations can still be kept.
    window.installEventFilter(this);
}

ReservationPresenter::~ReservationPresenter() = default;

QList<SelectedItem> ReservationPresenter::selectedItems() const
{
    const FileTrayModel& model = list_.trayModel();
    QList<SelectedItem> items;
    for (const int row : list_.selectedRows())
        items.append({row, model.recordAt(row), model.rowAt(row).number});
    return items;
}

void ReservationPresenter::setRowMark(int row, int mark) { list_.trayModel().setOverlay(row, mark); }

QString ReservationPresenter::scriptPath() const
{
    return ScriptFilePath(AskScriptName(), tidewire_, settings::TidewirePadName);
}

void ReservationPresenter::reserve(ReservationKind kind)
{
    const ListingContext& context = session_.context();
    reservationMaker_->setForumTitle(context.CurrentForumTitle);
    const ReservationPlace place{.fileFindContext = context.IsFileFindContext,
                                 .resultTabShown = hooks_.resultTabShown()};
    ReserveSelected(kind, selectedItems(), place, *reservationMaker_, prompt_,
                    [this](int row, int mark) { setRowMark(row, mark); });
    // A taken name may have been settled by deleting that file: the tray no longer offers it.
    if (const QString shown = hooks_.trayFile(); !shown.isEmpty() && !QFileInfo::exists(shown))
        hooks_.rebuildTray();
}

void ReservationPresenter::clearReservations()
{
    ClearSelected(selectedItems(), prompt_, [this](int row, int mark) { setRowMark(row, mark); });
}

QString ReservationPresenter::writeReservations()
{
    FileTrayModel& model = list_.trayModel();
    // Hits that a later search took off the list are written before the hits shown.
    const FlushResult result = qm::FlushReservations(scriptPath(), &session_.table(),
                                                     session_.search().reservationHitLists(), [&](DataRecord& record) {
                                                         if (const int row = model.rowOf(&record); row >= 0)
                                                             model.setOverlay(row, NoMark);
                                                     });
    return result.written ? QString() : result.failure;
}

void ReservationPresenter::flushReservations()
{
    if (const QString failure = writeReservations(); !failure.isEmpty())
        prompt_.alert(BoxKind::Warning, failure);
}

bool ReservationPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Close && !mayCloseWithPending()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ReservationPresenter::mayCloseWithPending()
{
    if (session_.terminationRequested())
        return true;
    bool mayClose = true;
    session_.runCommand([&] {
        const QString failure = writeReservations();
        if (failure.isEmpty())
            return;
        // Staying is the first button, so that Enter and Esc lose nothing.
        const QStringList captions{QStringLiteral("予約を残す(&K)"), QStringLiteral("予約を捨てて終了(&Q)")};
        const int stay = 0;
        prompt_.beep(BoxKind::Error);
        const int answer = prompt_.choose(BoxKind::Error,
                                          QStringLiteral("PAD予約を書き出せませんでした。\n") + failure
                                              + QStringLiteral("\n\n予約を残して終了しないか、予約を捨てて終了するかを"
                                                               "選んでください。"),
                                          captions, stay);
        if (answer == stay)
            mayClose = false;
        else
            discardPending();
    });
    return mayClose;
}

void ReservationPresenter::discardPending()
{
    FileTrayModel& model = list_.trayModel();
    for (DataRecord* record : PendingReservations(&session_.table(), session_.search().reservationHitLists())) {
        record->reservation.reset();
        if (const int row = model.rowOf(record); row >= 0)
            model.setOverlay(row, NoMark);
    }
}

void ReservationPresenter::editScript()
{
    if (EditScriptFile(scriptPath(), tidewire_, shell_) == EditorStart::Failed)
        prompt_.alert(BoxKind::Warning, EditorFailureText(tidewire_));
}

} // namespace qm
