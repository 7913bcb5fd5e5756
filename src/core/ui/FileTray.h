#pragma once
// The data list: a read-only, whole-row, multi-selection list over FileTrayModel. It reports
// every row change (selection or focus) as itemChanged unless the notification is muted,
// column clicks as columnClicked and mouse presses as mousePressed; what they do is the main
// window's (FileTrayChange, FileTrayColumnClick, FileTrayMouseDown).
#include "FileTrayModel.h"

#include <QTreeView>
#include <array>

namespace qm {

class FileTray final : public QTreeView {
    Q_OBJECT
public:
    explicit FileTray(QWidget* parent = nullptr);
    ~FileTray() override;

    FileTrayModel& trayModel() const { return *model_; }

    // While one of these lives, row changes are not reported (the program changes the
    // selection itself). Nests.
    class [[nodiscard]] ChangeMute final {
    public:
        explicit ChangeMute(FileTray& tray) : tray_(&tray) { ++tray_->muted_; }
        ~ChangeMute()
        {
            if (tray_)
                --tray_->muted_;
        }
        ChangeMute(ChangeMute&& other) noexcept : tray_(other.tray_) { other.tray_ = nullptr; }
        ChangeMute(const ChangeMute&) = delete;
        ChangeMute& operator=(const ChangeMute&) = delete;
        ChangeMute& operator=(ChangeMute&&) = delete;
    private:
        FileTray* tray_;
    };
    ChangeMute muteChange() { return ChangeMute(*this); }
    bool isChangeMuted() const { return muted_ > 0; }

    int rowCount() const { return model_->rowCount(); }
    int selectedCount() const;
    // Selected rows in display order.
    QList<int> selectedRows() const;
    // The first selected row in display order, -1 when none.
    int firstSelectedRow() const;
    bool isRowSelected(int row) const;
    // The focused (current) row, -1 when none.
    int focusedRow() const;
    // Adds the row to the selection / removes it; other rows stay as they are.
    void selectRow(int row);
    void deselectRow(int row);
    void deselectAll();
    // Makes the row the focused one without changing the selection.
    void focusRow(int row);
    // Scrolls so that the row is at least partly visible.
    void scrollRowIntoView(int row);
    // Row under a point of the viewport, -1 when none.
    int rowAt(const QPoint& viewportPos) const;

    // Font, background and text colour of a window slot.
    void applyStyle(const QFont& font, const QColor& background, const QColor& text);
    std::array<int, FileTrayModel::ColumnCount> columnWidths() const;
    void setColumnWidths(const std::array<int, FileTrayModel::ColumnCount>& widths);
    // The press being handled selected `row` itself (a press beside the row): the release of
    // that press selects nothing else.
    void keepRowThroughRelease(int row) { keptRow_ = row; }
    // Highlights the row under the mouse.
    void setHotTracking(bool on);
    bool hotTracking() const { return hotTracking_; }

signals:
    // A row's state changed (the selection or the focus); -1 when no row is concerned.
    void itemChanged(int row);
    void columnClicked(int column);
    // After the list handled a mouse press (so the clicked row is already selected).
    void mousePressed(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                      const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentChanged(const QModelIndex& current);

    FileTrayModel* model_;
    int muted_ = 0;
    bool hotTracking_ = false;
    int keptRow_ = -1;
};

} // namespace qm
