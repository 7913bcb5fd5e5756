/*
 * Shows one file as an icon and runs commands on it from a pop-up menu, a double click or the
 * keyboard. All three ways end in the same command methods, which take the path from the selected
 * item. The menu's actions also serve as the key table: event() claims a key that belongs to one
 * of them, and keyPressEvent() then triggers that action. After a command that may have changed
 * the folder, the tray does not refresh itself but emits rebuildRequested and leaves that to its
 * owner.
 */
#include "ArchTray.h"

#include "pad/FileTransfer.h"
#include "platform/Prompt.h"
#include "platform/Shell.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace qm {

namespace {

constexpr int PathRole = Qt::UserRole;

} // namespace

ArchTray::ArchTray(Prompt& prompt, Shell& shell, QWidget* parent) : QListWidget(parent), prompt_(prompt), shell_(shell)
{
    setObjectName(QStringLiteral("ArchTray"));
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle); // a narrow tray keeps the name's extension in sight
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy a right click emits customContextMenuRequested, the signal that
    // keyPressEvent emits for the keyboard, so one connection below opens the menu for both.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The tray starts hidden, and showFile fills it without making it visible.
    hide();

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ArchMenu"));
    const auto item = [this](const char* name, const QString& caption, QList<QKeySequence> keys) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // Shown in the menu; the tray takes these keys itself while it has the focus (see
        // event()), so the window's own single-key short-cuts never make them ambiguous.
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        menu_->addAction(a);
        return a;
    };
    QAction* open =
        item("KX1", QStringLiteral("実行(&X)"), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    menu_->setDefaultAction(open);
    QAction* copy = item("ArchFileCopyMove", QStringLiteral("ﾌｫﾙﾀﾞを指定してｺﾋﾟｰ(&C)"), {QKeySequence(Qt::Key_C)});
    // The tag that copyOrMoveFile receives: 0 here for a copy, 1 below for a move. It is read when
    // the action is triggered.
    copy->setData(0);
    QAction* move = item("KM1", QStringLiteral("ﾌｫﾙﾀﾞを指定して移動(&M)"), {QKeySequence(Qt::Key_V)});
    move->setData(1);
    QAction* remove = item("KD1", QStringLiteral("ﾌｧｲﾙの削除(&D)"), {QKeySequence(Qt::Key_Delete)});
    QAction* explorer = item("X1", QStringLiteral("ｴｸｽﾌﾟﾛｰﾗ(&X)"), {QKeySequence(Qt::Key_X)});
    // The order must be that of the Item enumeration, because menuAction uses the enumerator as
    // the index.
    items_ = {open, copy, move, remove, explorer};

    connect(open, &QAction::triggered, this, &ArchTray::openFile);
    connect(copy, &QAction::triggered, this, [this, copy] { copyOrMoveFile(copy->data().toInt()); });
    connect(move, &QAction::triggered, this, [this, move] { copyOrMoveFile(move->data().toInt()); });
    connect(remove, &QAction::triggered, this, &ArchTray::deleteFileNow);
    connect(explorer, &QAction::triggered, this, &ArchTray::showFolder);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { openFile(); });
    // The position is relative to the viewport, not to the tray's frame, so the viewport does the
    // mapping to the screen.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(viewport()->mapToGlobal(pos)); });
}

QAction* ArchTray::itemForKey(const QKeyEvent& key) const
{
    // Keys of the numeric pad carry KeypadModifier, which the short-cuts do not have; without
    // removing it the pad's Enter would not match Key_Enter. Other modifiers stay, so Ctrl+C is
    // not taken for C.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (QAction* a : menu_->actions())
        if (a->isEnabled() && a->shortcuts().contains(pressed))
            return a;
    return nullptr;
}

bool ArchTray::event(QEvent* event)
{
    // Qt sends ShortcutOverride before it looks for a matching short-cut. Accepting it makes the
    // key arrive as an ordinary key press, which keyPressEvent turns into the command.
    if (event->type() == QEvent::ShortcutOverride && itemForKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListWidget::event(event);
}

void ArchTray::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's ways to the pop-up: the Menu key and Shift+F10, at the item.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        // Without a current item the menu opens at the first one, and in an empty tray at the top
        // left corner.
        const QListWidgetItem* current = currentItem() ? currentItem() : item(0);
        const QPoint at = current ? visualItemRect(current).center() : QPoint(0, 0);
        emit customContextMenuRequested(at);
        event->accept();
        return;
    }
    // This comes before the base class, which would otherwise take a letter such as C for its
    // search by typed text.
    if (QAction* item = itemForKey(*event)) {
        item->trigger();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ArchTray::showFile(const QString& path)
{
    // Removing the old item first keeps the tray at one item, which shownPath relies on when it
    // reads item 0. The new item is not selected here.
    clear();
    auto* entry = new QListWidgetItem(shell_.fileIcon(path), QFileInfo(path).fileName(), this);
    // The item's text is only the file name, so the commands need the full path stored beside it.
    entry->setData(PathRole, path);
    entry->setToolTip(path);
    scrollToItem(entry);
}

QString ArchTray::selectedPath() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->data(PathRole).toString();
}

QString ArchTray::shownPath() const { return count() > 0 ? item(0)->data(PathRole).toString() : QString(); }

void ArchTray::openFile()
{
    const QString path = selectedPath();
    if (!path.isEmpty())
        shell_.openFile(path); // a desktop that cannot open it has told the user itself
}

void ArchTray::showFolder()
{
    const QString path = selectedPath();
    // The file manager gets the folder that holds the file, not the file itself.
    if (!path.isEmpty())
        shell_.showFolder(QFileInfo(path).absolutePath());
}

void ArchTray::copyOrMoveFile(int tag)
{
    // Taken before the dialog: the tray may be rebuilt while it is open.
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    const bool move = tag == 1;
    // The dialog starts in the file's own folder; an empty result means that no folder was chosen.
    const std::optional<QString> folder =
        prompt_.browseFolder(move ? MoveTitle : CopyTitle, QFileInfo(path).absolutePath());
    // With no folder chosen the transfer is skipped, but the rebuild is still requested, as it is
    // after Done. Each failure returns before the signal.
    if (folder) {
        const TransferResult result = move ? moveFileNoReplace(path, *folder) : copyFileNoReplace(path, *folder);
        switch (result.outcome) {
        case TransferOutcome::Done: break;
        case TransferOutcome::TargetExists: alertFailure(SameNameText); return;
        case TransferOutcome::CopyFailed: alertFailure(CopyFailedText); return;
        case TransferOutcome::DeleteFailed: alertFailure(DeleteFailedText); return;
        }
    }
    emit rebuildRequested();
}

void ArchTray::deleteFileNow()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    // Zero means success here; any other result is reported and leaves the tray as it is.
    if (deleteFile(path) != 0) {
        alertFailure(DeleteFailedText);
        return;
    }
    emit rebuildRequested();
}

void ArchTray::alertFailure(const QString& text) { prompt_.alert(BeepKind::Warning, BoxKind::Error, text); }

} // namespace qm
