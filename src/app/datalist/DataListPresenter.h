#pragma once
// The data list of the main window: its filling and emptying as the listing session reports
// them, sorting, the selection and what it shows (status panel 2, the viewer, the download
// tray, the forum download), the list's and the viewer's keys, the mouse, the list's pop-up
// menu and the Open command, and the explanation reader's progress and the rows it marks.
//
// The list (FileTray) and the viewer (ExplEdit) are the frame's widgets: the pane toggles, the
// search results and the download tray work on them too. What belongs to another feature is
// reached through DataListHooks, which the window wires.
#include "session/SelectionChangeFilter.h"

#include <QObject>
#include <array>
#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace qm {

class CommandSet;
class ExplanationViewer;
class FileTray;
class ListingSession;
class Prompt;
class StatusPanels;
struct DataRecord;

// What the data list asks of the rest of the window; all must be set.
struct DataListHooks {
    // Is the viewer on (its item checked)? The selection's explanation shows only then.
    std::function<bool()> viewerEnabled;
    // The viewer toggle, as its menu item runs it.
    std::function<void()> toggleViewer;
    // Does a click on a row open its explanation (the Windows 98 look)?
    std::function<bool()> openOnClick;
    // The list's font and colours for a listing (its window slot).
    std::function<void()> applyListingStyle;
    // A listing was filled: the listing's tab, chosen quietly, without the result page bar.
    std::function<void()> showListingTab;
    // The download tray empty and hidden (its file belonged to the row left, its lookup stops).
    std::function<void()> clearDownloadTray;
    // With the viewer on: the record's downloaded file in the tray at once, which shows only
    // while it holds one.
    std::function<void(const DataRecord&)> showDownloadedFile;
    // With the viewer off: the tray's delayed lookup for the selected row.
    std::function<void(const DataRecord&)> findDownloadedFileLater;
    // A search hit found through its explanation: the capture that matched, marked in the viewer.
    std::function<void(const DataRecord&)> showHitExplanation;
    // Offers the forum download (toolbar button, menu items) for the selected record, or not.
    std::function<void(bool)> offerForumDownload;
};

class DataListPresenter final : public QObject {
    Q_OBJECT
public:
    // Binds OpenExplanation, builds the list's pop-up menu (FileTrayPopupMenu) and watches the
    // list's signals and both widgets' keys. `window` is the parent, of the menu as well.
    DataListPresenter(FileTray& list, ExplanationViewer& viewer, ListingSession& session, CommandSet& commands,
                      StatusPanels& status, Prompt& prompt, DataListHooks hooks, QWidget& window);

    // ---- the session's reports, forwarded by the window -------------------------------------
    // The session's table into the list in display order, the title and count in panels 0 and 1.
    void fillDataList();
    void emptyDataList();
    // The viewer's text and the status texts describe the listing: they go with it.
    void clearListingDisplay();
    // The first row selected quietly and the list focused; `showFirst` shows it as well.
    void listingOpened(bool showFirst);
    void readerStarted();
    void readerProgress(int percent);
    // The reader marked the record of `slot`: its row is drawn again, and shown when it is the
    // one selected.
    void recordChanged(int slot);
    void readerFinished();

    // Shows the list's selection again (status, tray, viewer, forum download), also when the
    // list reported that row last: after the record itself changed.
    void refreshSelection();
    // The rows were replaced by another feature (a result page): the record shown last is gone,
    // and the file name shown with it.
    void rowsReplaced();

    // The download file name of a record, as status panel 2 shows it.
    static QString downloadFileName(const DataRecord& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindCommands();
    void buildPopupMenu(QWidget& window);
    void watchList();
    void selectFirstRowMuted();
    // Status panel 2 for rows just filled: the file name of the one selected row, else blank.
    void showSelectedFileName();
    void sortByColumn(int column);
    // The record of the one selected row; null when no row or several are selected.
    const DataRecord* selectedRecord() const;
    // The list reported a change: the selection shows unless it is the one shown.
    void selectionChanged();
    void moveSelection(int from, int to);
    // Space / Shift+Space / Up / Down for the list and the viewer; true when consumed.
    bool listKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    // Scrolls the viewer one page; false when hidden, nothing to scroll or at the end.
    bool scrollViewerPage(bool down);
    // A press right of the last column selects the row it is level with.
    void listMousePressed(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    // Opens the viewer on the selected record's explanation, or closes it.
    void openExplanation();
    void loadExplanation(const DataRecord& record);
    void runCommand(const std::function<void()>& command);

    FileTray& list_;
    ExplanationViewer& viewer_;
    ListingSession& session_;
    CommandSet& commands_;
    StatusPanels& status_;
    Prompt& prompt_;
    DataListHooks hooks_;
    QMenu* popupMenu_ = nullptr;
    // Per-column sort direction of the next click; never stored.
    std::array<bool, 8> sortDescending_{};
    SelectionChangeFilter changes_;
};

} // namespace qm
