#pragma once
// The reservation commands over the data list's selection (download, explanation, forum
// download, clear), the flush of the pending reservations to the auto-pilot script, as a
// command and as the session's flush before every close of the listing, and the script's
// editor. Before the window closes, reservations that cannot be written are not dropped
// unasked: the user may stay with them.
#include "pad/ReservationCommands.h"

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace qm {

class CommandSet;
class FileNameQuestion;
class FileTray;
class ListingSession;
class MainToolbar;
class Prompt;
class ReservationMaker;
class Shell;
namespace settings {
class Settings;
}

// What the reservations ask of the other features.
struct ReservationHooks {
    // The list shows the search results: their items are reserved in their forum's form.
    std::function<bool()> resultTabShown;
    // The file the download tray shows; empty when it shows none.
    std::function<QString()> trayFile;
    // The download tray built again for the list's selection.
    std::function<void()> rebuildTray;
};

class ReservationPresenter final : public QObject {
    Q_OBJECT
public:
    // Binds the reservation commands of `commands` and gives the session its flush. `window`
    // is the parent and the dialogs' owner; everything else outlives the presenter's use.
    ReservationPresenter(QWidget& window, ListingSession& session, CommandSet& commands, MainToolbar& toolbar,
                         FileTray& list, const settings::Settings& tidewire, Prompt& prompt, Shell& shell,
                         ReservationHooks hooks);
    ~ReservationPresenter() override;

    void reserve(ReservationKind kind);
    void clearReservations();
    // The flush as a command: a script that cannot be written is named in a warning box.
    void flushReservations();
    void editScript();

protected:
    // The window's close: see mayCloseWithPending.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's close flushes first; a script that cannot be written asks whether the
    // pending reservations are given up (true) or the window stays (false). A termination
    // has no one to ask.
    bool mayCloseWithPending();
    // Drops every pending reservation of the listing and the hits, with their marks.
    void discardPending();
    // Appends every pending reservation to the script and removes their marks; the failure
    // text when the script could not be written (the reservations stay pending).
    QString writeReservations();
    // The selected rows of the list in list order, with their records and "番号".
    QList<SelectedItem> selectedItems() const;
    void setRowMark(int row, int mark);
    QString scriptPath() const;

    QWidget& window_;
    ListingSession& session_;
    FileTray& list_;
    const settings::Settings& tidewire_;
    Prompt& prompt_;
    Shell& shell_;
    ReservationHooks hooks_;
    std::unique_ptr<FileNameQuestion> fileNames_;
    std::unique_ptr<ReservationMaker> reservationMaker_;
};

} // namespace qm
