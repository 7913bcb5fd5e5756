/*
 * Builds a tree with an add and a close button and wires them up. Pressing add only emits
 * addRequested, without checking the selection or closing the dialog; the receiver reads the
 * choice from tree().
 */
#include "TAddSearchNodeForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

TAddSearchNodeForm::TAddSearchNodeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddSearchNodeForm"));
    setWindowTitle(QStringLiteral("検索範囲の追加"));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView"));
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIndentation(19);
    tree_->setIconSize(QSize(16, 16));

    addButton_ = new QPushButton(QStringLiteral("追加"), this);
    addButton_->setObjectName(QStringLiteral("AddButton"));
    addButton_->setDefault(true);
    addButton_->setAutoDefault(true);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and one that gets the focus
    // takes over the Enter key. With this off, Enter stays with the add button.
    closeButton->setAutoDefault(false);
    connect(addButton_, &QPushButton::clicked, this, &TAddSearchNodeForm::addRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton_);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(buttons);
    resize(300, 360);
}

} // namespace qm
