// The data list as the session fills and empties it, and the list's handlers.
#include "TQmapMain.h"

#include "app/frame/StatusPanels.h"

#include "app/frame/MainCommands.h"
#include "app/frame/MainToolbar.h"
#include "app/tray/DownloadTrayPresenter.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/ui/ArchTray.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>

namespace qm {

// ---- the listing as the session reports it ------------------------------------------------

void TQmapMain::listingOpened(bool showFirst)
{
    {
        // The guard lasts until the inner block ends, so the first row is selected and focused
        // under it and the report for that row is the explicit call that follows.
        auto mute = fileTray_->muteChange();
        selectFirstRowMuted();
        fileTray_->setFocus();
    }
    // fillDataList leaves lastChangedItem_ null, so after a fill row 0 counts as new here and its
    // details are shown. An empty list has no row to report.
    if (showFirst && fileTray_->rowCount() > 0)
        selectionChanged(0);
}

// The caller must hold the muteChange() guard, since none is taken here. A selection that already
// exists is left alone.
void TQmapMain::selectFirstRowMuted()
{
    if (fileTray_->rowCount() > 0 && fileTray_->selectedCount() == 0) {
        fileTray_->selectRow(0);
        fileTray_->focusRow(0);
    }
}

// Rebuilds the list from the session's table and puts everything around it back to the listing:
// viewer text, page bar, first tab and status texts. tabChanged uses it too, to come back from the
// search results.
void TQmapMain::fillDataList()
{
    const ListingContext& context = session_->context();
    const DataTable& table = session_->table();
    WaitCursor wait;
    {
        auto mute = fileTray_->muteChange();
        fileTray_->setUpdatesEnabled(false);
        std::vector<FileTrayRow> rows;
        rows.reserve(static_cast<size_t>(table.count()));
        // Rows of a listing are numbered by their slot in the table; showResultPage uses the hit's
        // own Number instead.
        table.forEachInDisplayOrder(context.IsFileFindContext, [&](int slot, DataRecord& record) {
            rows.push_back(FileTrayModel::rowFor(record, slot));
        });
        fileTray_->trayModel().setRows(std::move(rows));
        // The listing uses style slot 1 and the search results slot 2, so each fill has to apply
        // its own.
        applySlotStyle(fileTray_, 1, true);
        fileTray_->setUpdatesEnabled(true);
    }
    // The rows handled before are gone, and the file name shown with them.
    lastChangedItem_ = nullptr;
    showSelectedFileName();

    // The viewer stays as the user left it (the first show restores it as stored); its text
    // belonged to a row that is gone. Switches that mean to close it do so themselves.
    explEdit_->clear();
    // The page buttons belong to the search results and have no meaning for a listing.
    pageContPanel_->hide();
    {
        // currentChanged is connected to tabChanged, which calls fillDataList for this tab.
        // Without the blocker, a fill made while the result tab is current would start a second
        // one from here.
        const QSignalBlocker block(tabControl_);
        tabControl_->setCurrentIndex(0);
    }

    // A missing forum title is tested first, so it wins in a file-find context as well. Otherwise
    // a forum "FORUM" with library 5 titled "Tools" reads "FORUM LIB 5 Tools". The stored titles
    // are CP932 bytes and need converting before they are joined.
    QString title;
    if (context.CurrentForumTitle.isEmpty())
        title = QStringLiteral("ﾌｫｰﾗﾑ名称不明");
    else if (context.IsFileFindContext)
        title = QStringLiteral("ﾌｧｲﾙ検索ｻｰﾋﾞｽ｢") + cp932::toUnicode(context.CurrentForumTitle) + QStringLiteral("｣");
    else
        title = cp932::toUnicode(context.CurrentForumTitle) + QStringLiteral(" LIB ")
            + QString::number(context.CurrentLibraryNo) + QStringLiteral(" ")
            + cp932::toUnicode(context.CurrentLibraryTitle);
    setStatusText(0, title);
    setStatusText(1, QStringLiteral("ﾌｧｲﾙの数 ") + QString::number(table.MaxDataNo()) + QStringLiteral("個"));
}

// Also called by searchFinished before the old hits are released, and by tabChanged when no
// listing is open.
void TQmapMain::emptyDataList()
{
    {
        auto mute = fileTray_->muteChange();
        fileTray_->trayModel().clear();
    }
    // selectionChanged compares this pointer by address. Kept past its row, it could match a new
    // record that happens to lie at the same address, and that record's details would not be
    // shown.
    lastChangedItem_ = nullptr;
    tray_->clearArchTray(); // its file belonged to a row that is gone
}

void TQmapMain::clearListingDisplay()
{
    explEdit_->clear();
    // The status texts describe the listing: they go with it.
    for (int panel = 0; panel < 3; ++panel)
        setStatusText(panel, {});
}

// ---- data list handlers --------------------------------------------------------------------

void TQmapMain::sortByColumn(int column)
{
    // sortDescending_ holds one direction per column, so its size is also the limit for valid
    // columns.
    if (column < 0 || column >= static_cast<int>(sortDescending_.size()))
        return;
    const size_t c = static_cast<size_t>(column);
    // The sort key is the column number, with DescendingFlag added for a descending sort: column 2
    // gives 2 or DescendingFlag + 2. The direction is flipped afterwards, so the next click on
    // this column reverses it while the other columns keep theirs.
    fileTray_->trayModel().sortRows(FileTrayModel::DescendingFlag * (sortDescending_[c] ? 1 : 0) + column);
    sortDescending_[c] = !sortDescending_[c];
    if (fileTray_->selectedCount() == 1)
        fileTray_->scrollRowIntoView(fileTray_->firstSelectedRow());
}

bool TQmapMain::viewerEnabled() const { return (*commands_)[Command::ToggleViewer]->isChecked(); }

// Goes by the record, not the row number: a record that sorting moved from row 3 to row 7 is still
// the one already handled. Code that must redraw the same record calls refreshSelection directly.
void TQmapMain::selectionChanged(int row)
{
    // The list reports a row again when it only moved (sorting): handled once.
    if (fileTray_->trayModel().recordAt(row) == lastChangedItem_)
        return;
    refreshSelection();
}

// Brings the file tray, file name, forum download command and viewer in line with the selection.
// With no row or several rows selected, the tray is cleared and the rest stays as it was.
void TQmapMain::refreshSelection()
{
    FileTrayModel& model = fileTray_->trayModel();
    tray_->clearArchTray();
    if (fileTray_->selectedCount() == 1) {
        const DataRecord& r = *model.recordAt(fileTray_->firstSelectedRow());
        setStatusText(2, DataNameToFileName(r));
        // With the viewer on, the downloaded file is looked up at once. With it off, the tray is
        // hidden and the lookup is left to a timer.
        if (viewerEnabled()) {
            if (!tray_->showDownloadedFile(r))
                tray_->archTray().hide();
        } else {
            tray_->archTray().hide();
            tray_->startArchFindTimer(r);
        }

        // An ExplStart of -1 means the record has no explanation range. The toolbar button and the
        // menu entries take the same value, so they agree.
        const bool forumDownload = r.ExplStart != -1 && session_->context().IsFileFindContext;
        toolbar_->setForumDownloadEnabled(forumDownload);
        commands_->setShownInMenus(Command::ReserveForumDownload, forumDownload);

        // The record's own explanation range is preferred; the text found by a search is used when
        // there is no range. With neither, the viewer stays empty.
        if (viewerEnabled()) {
            explEdit_->clear();
            if (r.ExplStart != -1)
                loadExplanation(r);
            else if (r.ExplanationMatch)
                showHitExplanation(r);
            tray_->archTray().setVisible(tray_->archTray().count() > 0);
        }
    }
    lastChangedItem_ = model.recordAt(fileTray_->firstSelectedRow());
}

// The two rows must differ: the old row is deselected last, so equal rows would leave nothing
// selected. Both changes are made under the guard, and refreshSelection then runs once for the
// result.
void TQmapMain::moveSelection(int from, int to)
{
    {
        auto mute = fileTray_->muteChange();
        fileTray_->selectRow(to);
        fileTray_->focusRow(to);
        fileTray_->deselectRow(from);
    }
    refreshSelection();
    fileTray_->scrollRowIntoView(to);
}

// Returns true when the key is used up; eventFilter then keeps it from the widget.
bool TQmapMain::listKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys on the numeric pad carry this flag and would otherwise not count as unmodified.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Space && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const bool down = modifiers == Qt::NoModifier;
        // The viewer's text is paged first. The selection steps to the neighbouring row when the
        // viewer reports that it did not scroll.
        if (scrollViewerPage(down))
            return true;
        // The viewer stands in for the list in full-switch mode: a listing reads with Space
        // alone in either mode.
        const bool listShown = fileTray_->isVisible() || explEdit_->isVisible();
        if (listShown && fileTray_->selectedCount() == 1) {
            // At either end nothing moves: with 5 rows and row 4 selected, Space gives 5, which is
            // out of range. The key still counts as used, so the list does not act on it itself.
            const int row = fileTray_->firstSelectedRow();
            const int to = down ? row + 1 : row - 1;
            if (to >= 0 && to < fileTray_->rowCount())
                moveSelection(row, to);
        }
        return true;
    }
    // Up and Down page the viewer line by line while it has the focus (a few lines past the end).
    if (explEdit_->hasFocus())
        return explEdit_->lineKey(key, modifiers);
    return false;
}

bool TQmapMain::scrollViewerPage(bool down) { return explEdit_->ScrollViewerPage(down); }

void TQmapMain::listMousePressed(Qt::MouseButton, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                 const QPoint& pos)
{
    if (fileTray_->rowAt(pos) >= 0)
        return;
    // The click hit no item, so the row is looked up again near the left edge at the same height.
    // That makes the empty space beside an item select its row.
    const int row = fileTray_->rowAt(QPoint(10, pos.y()));
    if (row < 0)
        return;
    // buttons holds every button that is down, so this accepts exactly one, left or right. Clicks
    // with a modifier stay with the list's own handling.
    if (modifiers != Qt::NoModifier || (buttons != Qt::LeftButton && buttons != Qt::RightButton))
        return;
    fileTray_->deselectAll();
    fileTray_->selectRow(row);
    fileTray_->focusRow(row);
    fileTray_->keepRowThroughRelease(row);
}

// Opens or closes the viewer through the same toggle. Opening needs a single selected row that has
// an explanation to show; closing has no condition. The command's caption is changed along with
// it.
void TQmapMain::openExplanation()
{
    QAction* open = (*commands_)[Command::OpenExplanation];
    if (explEdit_->isHidden()) {
        if (fileTray_->selectedCount() != 1)
            return;
        const DataRecord* r = fileTray_->trayModel().recordAt(fileTray_->firstSelectedRow());
        if (!r || (r->ExplStart == -1 && !r->ExplanationMatch))
            return;
        open->setText(QStringLiteral("説明文ﾋﾞｭｰﾜを閉じる"));
        toggleViewer();
    } else {
        open->setText(QStringLiteral("開く"));
        toggleViewer();
    }
}

void TQmapMain::listDoubleClicked() { openExplanation(); }

void TQmapMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    status_->fitToWindow(width());
}

// Sees the key presses of the list and the viewer before the widgets do, and offers both to
// listKeyPressed.
bool TQmapMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool tray = watched == fileTray_;
    const bool viewer = watched == explEdit_;
    if ((tray || viewer) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        // The result comes back through the captured reference, so the handler has to run before
        // runCommand returns.
        runCommand([&] { consumed = listKeyPressed(key->key(), key->modifiers()); });
        if (consumed)
            return true;
        // The viewer is read-only and stays silent: typed characters go nowhere.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // A typed "a" stops here, while Ctrl+C goes on to the viewer, as do keys that carry no
        // text, such as the arrows. The list still receives typed characters.
        if (viewer && !command && !key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qm
