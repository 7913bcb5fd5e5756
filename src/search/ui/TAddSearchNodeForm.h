#pragma once
// "検索範囲の追加": the object tree entries that are not in the search range yet, as a tree
// to pick from. The criteria dialog fills the tree and does the adding; this dialog only
// offers it, and stays open so that several entries can be added in turn.
#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace qm {

class TAddSearchNodeForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddSearchNodeForm(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QPushButton* addButton() const { return addButton_; }

signals:
    // AddButton was pressed: the selected entry joins the range.
    void addRequested();

private:
    QTreeWidget* tree_;
    QPushButton* addButton_;
};

} // namespace qm
