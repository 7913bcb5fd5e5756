/*
 * Fills the file list from the session's table and keeps the viewer, the status panels and the
 * download tray in step with the selected row. The session's reports replace, empty or update
 * rows, while list signals and filtered key presses enter through runCommand. A selection change
 * goes to selectionChanged, which asks changes_ whether that record still needs showing, and then
 * to refreshSelection, which does the display work and records it in changes_. Code that changes
 * rows or selection in several steps holds muteChange for the duration and triggers the display
 * itself afterwards. Whoever replaces the rows must also make changes_ forget, since it refers to
 * a record of the old rows.
 */
#include "DataListPresenter.h"

#include "app/frame/MainCommands.h"
#include "app/frame/StatusPanels.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "pad/DownloadFileName.h"
#include "platform/Cp932.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace qm {

// The window becomes the QObject parent and so deletes this presenter. The list and the viewer are
// only borrowed.
DataListPresenter::DataListPresenter(FileTray& list, ExplanationViewer& viewer, ListingSession& session,
                                     CommandSet& commands, StatusPanels& status, Prompt& prompt, DataListHooks hooks,
                                     QWidget& window)
    : QObject(&window),
      list_(list),
      viewer_(viewer),
      session_(session),
      commands_(commands),
      status_(status),
      prompt_(prompt),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("DataListPresenter"));
    bindCommands();
    buildPopupMenu(window);
    watchList();
}

void DataListPresenter::bindCommands()
{
    commands_.bind(Command::OpenExplanation, [this] { openExplanation(); });
}

void DataListPresenter::buildPopupMenu(QWidget& window)
{
    popupMenu_ = new QMenu(&window);
    popupMenu_->setObjectName(QStringLiteral("FileTrayPopupMenu"));
    commands_.fillMenu(*popupMenu_, CommandPlace::FileTrayPopup);
    QAction* open = commands_[Command::OpenExplanation];
    popupMenu_->setDefaultAction(open);
    // Its keys work while the list has the focus.
    list_.addAction(open);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport and not through the list itself.
    connect(&list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupMenu_->popup(list_.viewport()->mapToGlobal(pos)); });
}

void DataListPresenter::watchList()
{
    // As a filter the presenter sees key presses before the widgets do, so Space can page the
    // viewer or move the selection instead of getting the view's own handling.
    list_.installEventFilter(this);
    viewer_.installEventFilter(this);
    connect(&list_, &FileTray::itemChanged, this, [this](int) { runCommand([this] { selectionChanged(); }); });
    connect(&list_, &FileTray::columnClicked, this,
            [this](int column) { runCommand([=, this] { sortByColumn(column); }); });
    connect(&list_, &FileTray::mousePressed, this,
            [this](Qt::MouseButton, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& pos) {
                runCommand([=, this] { listMousePressed(buttons, modifiers, pos); });
            });
    connect(&list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { runCommand([this] { openExplanation(); }); });
    connect(&list_, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
        // Asked at each click, so a changed setting takes effect without reconnecting.
        if (hooks_.openOnClick())
            runCommand([this] { openExplanation(); });
    });
}

// The session has to know that a command is running: the automatic browsing watch does not close
// the window during one. Callers also rely on the command having finished on return, as
// eventFilter reads its result straight afterwards.
void DataListPresenter::runCommand(const std::function<void()>& command) { session_.runCommand(command); }

// ---- the listing as the session reports it ------------------------------------------------

void DataListPresenter::listingOpened(bool showFirst)
{
    {
        // The guard ends before the selectionChanged call below, so the first row is shown once,
        // and only when showFirst asks for it.
        auto mute = list_.muteChange();
        selectFirstRowMuted();
        list_.setFocus();
    }
    if (showFirst && list_.rowCount() > 0)
        selectionChanged();
}

// Keeps a selection that already exists and does nothing on an empty list. The caller holds the
// mute.
void DataListPresenter::selectFirstRowMuted()
{
    if (list_.rowCount() > 0 && list_.selectedCount() == 0) {
        list_.selectRow(0);
        list_.focusRow(0);
    }
}

void DataListPresenter::fillDataList()
{
    const ListingContext& context = session_.context();
    const DataTable& table = session_.table();
    WaitCursor wait;
    {
        auto mute = list_.muteChange();
        // Painting stays off until the rows and their style are both in place, so the list is not
        // drawn half changed.
        list_.setUpdatesEnabled(false);
        std::vector<FileTrayRow> rows;
        rows.reserve(static_cast<size_t>(table.count()));
        table.forEachInDisplayOrder(context.IsFileFindContext, [&](int slot, DataRecord& record) {
            rows.push_back(FileTrayModel::rowFor(record, slot));
        });
        list_.trayModel().setRows(std::move(rows));
        hooks_.applyListingStyle();
        list_.setUpdatesEnabled(true);
    }
    rowsReplaced();

    // The viewer stays as the user left it (the first show restores it as stored); its text
    // belonged to a row that is gone. Switches that mean to close it do so themselves.
    viewer_.clear();
    hooks_.showListingTab();

    // Titles are stored as CP932 and decoded here. An ordinary library numbered 3 gives the forum
    // title, " LIB 3 " and the library title; a file search shows only the forum title inside its
    // brackets.
    QString title;
    if (context.CurrentForumTitle.isEmpty())
        title = QStringLiteral("ﾌｫｰﾗﾑ名称不明");
    else if (context.IsFileFindContext)
        title = QStringLiteral("ﾌｧｲﾙ検索ｻｰﾋﾞｽ｢") + cp932::toUnicode(context.CurrentForumTitle) + QStringLiteral("｣");
    else
        title = cp932::toUnicode(context.CurrentForumTitle) + QStringLiteral(" LIB ")
            + QString::number(context.CurrentLibraryNo) + QStringLiteral(" ")
            + cp932::toUnicode(context.CurrentLibraryTitle);
    status_.setText(0, title);
    status_.setText(1, QStringLiteral("ﾌｧｲﾙの数 ") + QString::number(table.MaxDataNo()) + QStringLiteral("個"));
}

void DataListPresenter::rowsReplaced()
{
    changes_.forget();
    showSelectedFileName();
}

// Leaves the viewer and the status panels alone; clearListingDisplay empties those.
void DataListPresenter::emptyDataList()
{
    {
        auto mute = list_.muteChange();
        list_.trayModel().clear();
    }
    changes_.forget();
    hooks_.clearDownloadTray(); // its file belonged to a row that is gone
}

void DataListPresenter::clearListingDisplay()
{
    viewer_.clear();
    for (int panel = 0; panel < StatusPanels::PanelCount; ++panel)
        status_.setText(panel, {});
}

// ---- the explanation reader -----------------------------------------------------------------

void DataListPresenter::readerStarted() { status_.startProgress(); }

void DataListPresenter::readerProgress(int percent) { status_.setProgress(percent); }

void DataListPresenter::recordChanged(int slot)
{
    FileTrayModel& model = list_.trayModel();
    // Slot and row differ once the list is sorted, so the row is looked up through the record. A
    // negative row means the record is not listed.
    const int row = model.rowOf(session_.table().at(slot));
    if (row < 0)
        return;
    model.updateRecordRow(row);
    // The selected record's explanation, forum download and status show as soon as the reader
    // has marked it, not only when the reader ends. Other rows' updates leave them alone.
    if (list_.isChangeMuted() || !list_.isRowSelected(row) || list_.selectedCount() != 1)
        return;
    // Calls refreshSelection directly because the same record is still selected, and
    // selectionChanged could take it as already shown.
    runCommand([this] { refreshSelection(); });
}

void DataListPresenter::readerFinished()
{
    status_.endProgress();
    // The selection as the reader left it, unless it shows already.
    selectionChanged();
}

// ---- the selection ------------------------------------------------------------------------

QString DataListPresenter::downloadFileName(const DataRecord& record)
{
    return cp932::toUnicode(DataNameToFileName(record.Name.view()));
}

// Null when no row or more than one is selected, so a multiple selection is treated like none.
const DataRecord* DataListPresenter::selectedRecord() const
{
    return list_.selectedCount() == 1 ? list_.trayModel().recordAt(list_.firstSelectedRow()) : nullptr;
}

void DataListPresenter::showSelectedFileName()
{
    const DataRecord* r = selectedRecord();
    status_.setText(2, r ? downloadFileName(*r) : QString());
}

void DataListPresenter::selectionChanged()
{
    if (changes_.needsShowing(selectedRecord()))
        refreshSelection();
}

// Shows the selection unconditionally, also when the same record was shown before. Without a
// single selected record only the tray is cleared; the file name panel and the viewer keep their
// content.
void DataListPresenter::refreshSelection()
{
    hooks_.clearDownloadTray();
    const DataRecord* selected = selectedRecord();
    if (selected) {
        const DataRecord& r = *selected;
        status_.setText(2, downloadFileName(r));
        // Read once, so the tray and the viewer parts below follow the same state.
        const bool viewerOn = hooks_.viewerEnabled();
        if (viewerOn)
            hooks_.showDownloadedFile(r);
        else
            hooks_.findDownloadedFileLater(r);

        hooks_.offerForumDownload(r.ExplStart != -1 && session_.context().IsFileFindContext);

        if (viewerOn) {
            viewer_.clear();
            // An ExplStart of -1 means there is no explanation to load at a log position. A record
            // with ExplanationMatch then shows its hit text, and one with neither leaves the
            // viewer empty.
            if (r.ExplStart != -1)
                loadExplanation(r);
            else if (r.ExplanationMatch)
                hooks_.showHitExplanation(r);
        }
    }
    // Stored even when null, so that a later return to the same record is compared with what was
    // really shown last.
    changes_.shown(selected);
}

// The new row is selected before the old one is dropped, so for a moment two rows are selected.
// The mute hides that state, which selectedRecord would report as no record.
void DataListPresenter::moveSelection(int from, int to)
{
    {
        auto mute = list_.muteChange();
        list_.selectRow(to);
        list_.focusRow(to);
        list_.deselectRow(from);
    }
    refreshSelection();
    list_.scrollRowIntoView(to);
}

void DataListPresenter::sortByColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(sortDescending_.size()))
        return;
    const size_t c = static_cast<size_t>(column);
    // Each column keeps its own direction, flipped after every sort. With sortDescending_[2]
    // false, a click on column 2 sorts by key 2 and the next click by DescendingFlag + 2.
    list_.trayModel().sortRows(FileTrayModel::DescendingFlag * (sortDescending_[c] ? 1 : 0) + column);
    sortDescending_[c] = !sortDescending_[c];
    if (list_.selectedCount() == 1)
        list_.scrollRowIntoView(list_.firstSelectedRow());
}

// ---- keys and mouse -----------------------------------------------------------------------

bool DataListPresenter::listKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys from the numeric pad carry this extra flag, which would make the comparisons with
    // NoModifier fail.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Space && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const bool down = modifiers == Qt::NoModifier;
        if (scrollViewerPage(down))
            return true;
        // The viewer stands in for the list in full-switch mode: a listing reads with Space
        // alone in either mode.
        const bool listShown = list_.isVisible() || viewer_.isVisible();
        if (listShown && list_.selectedCount() == 1) {
            const int row = list_.firstSelectedRow();
            // Reached only when the viewer did not take the page. In a list of 5 rows, Space on
            // row 4 gives 5, which is out of range, so the selection stays.
            const int to = down ? row + 1 : row - 1;
            if (to >= 0 && to < list_.rowCount())
                moveSelection(row, to);
        }
        // Space counts as consumed even if nothing moved, which keeps it from the list's own key
        // handling.
        return true;
    }
    // Up and Down page the viewer line by line while it has the focus (a few lines past the end).
    if (viewer_.hasFocus())
        return viewer_.lineKey(key, modifiers);
    return false;
}

bool DataListPresenter::scrollViewerPage(bool down) { return viewer_.ScrollViewerPage(down); }

void DataListPresenter::listMousePressed(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& pos)
{
    if (list_.rowAt(pos) >= 0)
        return;
    // The press missed every row, so the same height is tried near the left edge. This finds the
    // row when the press was in the blank space beside it; below the last row it finds none.
    const int row = list_.rowAt(QPoint(10, pos.y()));
    if (row < 0)
        return;
    // The buttons are a mask, so left and right held together match neither value and are ignored.
    if (modifiers != Qt::NoModifier || (buttons != Qt::LeftButton && buttons != Qt::RightButton))
        return;
    list_.deselectAll();
    list_.selectRow(row);
    list_.focusRow(row);
    list_.keepRowThroughRelease(row);
}

bool DataListPresenter::eventFilter(QObject* watched, QEvent* event)
{
    const bool viewer = watched == &viewer_;
    if ((watched == &list_ || viewer) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        runCommand([&] { consumed = listKeyPressed(key->key(), key->modifiers()); });
        if (consumed)
            return true;
        // The viewer is read-only and stays silent: typed characters go nowhere.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys without printable text, such as Enter, and combinations with Ctrl, Alt or Meta pass
        // on, so shortcuts keep working.
        if (viewer && !command && !key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- the explanation ------------------------------------------------------------------------

void DataListPresenter::openExplanation()
{
    // The label names what the next use will do, so it is set before the toggle. Opening needs a
    // single record with something to show, otherwise label and viewer stay unchanged; closing has
    // no condition.
    QAction* open = commands_[Command::OpenExplanation];
    if (viewer_.isHidden()) {
        const DataRecord* r = selectedRecord();
        if (!r || (r->ExplStart == -1 && !r->ExplanationMatch))
            return;
        open->setText(QStringLiteral("説明文ﾋﾞｭｰﾜを閉じる"));
    } else {
        open->setText(QStringLiteral("開く"));
    }
    hooks_.toggleViewer();
}

// Expects a record whose ExplStart is not -1, which refreshSelection checks first.
void DataListPresenter::loadExplanation(const DataRecord& record)
{
    viewer_.LoadExplanation(session_.context().CurrentLogFile, record, prompt_);
}

} // namespace qm
