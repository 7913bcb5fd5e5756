/*
 * Wraps a QTreeView so that callers work with plain row numbers instead of model indexes.
 * Selection and focus changes pass the mute counter and come out as itemChanged, so code that
 * moves the selection itself holds a ChangeMute to stay silent. A mouse press goes to the view
 * first and then out as mousePressed; a handler may then call keepRowThroughRelease, and the next
 * release uses that row once.
 */
#include "FileTray.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace qm {

FileTray::FileTray(QWidget* parent) : QTreeView(parent), model_(new FileTrayModel(this))
{
    setObjectName(QStringLiteral("FileTray"));
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIconSize(QSize(FileImage::Size, FileImage::Size));
    setTextElideMode(Qt::ElideRight);

    QHeaderView* h = header();
    h->setStretchLastSection(false); // a press right of the last column hits no row
    // setSortingEnabled(false) above also makes the header unclickable, so this has to come after
    // it or sectionClicked would not fire.
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setSortIndicatorShown(false);
    h->setHighlightSections(false);
    connect(h, &QHeaderView::sectionClicked, this, &FileTray::columnClicked);

    // setModel creates the selection model, so these connections must follow it and would be lost
    // with another setModel call.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileTray::onSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { onCurrentChanged(current); });

    applyStyle(font(), palette().color(QPalette::Base), palette().color(QPalette::Text));
}

// The model is a child object and goes with the base class, where it still writes ListItem into
// its records; they must outlive the view unless the list was cleared first.
FileTray::~FileTray() = default;

// Reports one row per change, however many rows it covers: the top of the first range. Moving the
// selection from row 2 to row 5 reports 5; clearing row 2 alone reports 2.
void FileTray::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (isChangeMuted())
        return;
    // The row whose state changed: a newly selected one, else one that lost its selection.
    int row = -1;
    if (!selected.isEmpty())
        row = selected.first().top();
    else if (!deselected.isEmpty())
        row = deselected.first().top();
    emit itemChanged(row);
}

// A click that moves both focus and selection can emit itemChanged from here and from
// onSelectionChanged, so receivers must cope with repeats.
void FileTray::onCurrentChanged(const QModelIndex& current)
{
    if (isChangeMuted())
        return;
    emit itemChanged(current.isValid() ? current.row() : -1);
}

int FileTray::selectedCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

QList<int> FileTray::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    // The selection model promises no order for its rows, so display order needs this sort.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FileTray::firstSelectedRow() const
{
    int first = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (first < 0 || r.top() < first)
            first = r.top();
    }
    return first;
}

bool FileTray::isRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, {});
}

int FileTray::focusedRow() const
{
    const QModelIndex c = selectionModel()->currentIndex();
    return c.isValid() ? c.row() : -1;
}

void FileTray::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void FileTray::deselectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// clearSelection leaves the current index alone, so the focused row stays.
void FileTray::deselectAll() { selectionModel()->clearSelection(); }

void FileTray::focusRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // NoUpdate keeps the selection, but a changed current row is still reported unless muted.
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void FileTray::scrollRowIntoView(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex i = model_->index(row, 0);
    // Partly visible is enough: only scroll when no part of the row shows.
    const QRect r = visualRect(i);
    // QRect's bottom is the last pixel inside. A 16-pixel row with top -15 has bottom 0 and counts
    // as visible; with top -16 it has bottom -1 and is scrolled in.
    if (r.isValid() && r.bottom() >= 0 && r.top() < viewport()->height())
        return;
    scrollTo(i, QAbstractItemView::EnsureVisible);
}

int FileTray::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

void FileTray::applyStyle(const QFont& f, const QColor& background, const QColor& text)
{
    setFont(f);
    QPalette p = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::Text, text);
    }
    // The selection stays visible when the list loses the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    header()->setFont(QFont()); // the captions keep the window's own font
}

std::array<int, FileTrayModel::ColumnCount> FileTray::columnWidths() const
{
    std::array<int, FileTrayModel::ColumnCount> w{};
    for (int c = 0; c < FileTrayModel::ColumnCount; ++c)
        w[static_cast<size_t>(c)] = header()->sectionSize(c);
    return w;
}

void FileTray::setColumnWidths(const std::array<int, FileTrayModel::ColumnCount>& widths)
{
    for (int c = 0; c < FileTrayModel::ColumnCount; ++c)
        header()->resizeSection(c, std::max(0, widths[static_cast<size_t>(c)]));
}

void FileTray::setHotTracking(bool on)
{
    hotTracking_ = on;
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
}

void FileTray::keyPressEvent(QKeyEvent* event)
{
    // The list's pop-up from the keyboard: Shift+F10 as the Menu key, at the focused row.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The modifiers must match exactly, so Ctrl+Shift+F10 goes on to the view.
    if ((event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
        || (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
        const QModelIndex current = currentIndex();
        // The same signal as a right click under the custom menu policy. The point is the middle
        // of the current cell, not of the whole row.
        emit customContextMenuRequested(current.isValid() ? visualRect(current).center() : QPoint(0, 0));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FileTray::mousePressEvent(QMouseEvent* event)
{
    // Must come first: a row kept by an earlier press would otherwise act on this one's release,
    // and a reset further down would drop the row a mousePressed handler has just set.
    keptRow_ = -1;
    QTreeView::mousePressEvent(event);
    emit mousePressed(event->button(), event->buttons(), event->modifiers(), event->position().toPoint());
}

} // namespace qm

namespace qm {

void FileTray::mouseReleaseEvent(QMouseEvent* event)
{
    const int kept = std::exchange(keptRow_, -1);
    const QModelIndex keptIndex = model_->index(kept, 0);
    // The normal path applies when no row was kept, when the pointer is over a cell, or when the
    // kept row is gone, as after a shorter fill between press and release.
    if (kept < 0 || indexAt(event->position().toPoint()).isValid() || !keptIndex.isValid()) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    // The view would apply the press to "no row" now and clear the selection: let it see
    // the release on the row that was selected instead.
    const QPointF onRow(visualRect(keptIndex).left() + 1, event->position().y());
    QMouseEvent moved(event->type(), onRow, event->scenePosition(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QTreeView::mouseReleaseEvent(&moved);
}

} // namespace qm
