#pragma once
// The download tray: a small icon view that shows the downloaded file of the selected data
// item (at most one) and its pop-up ArchMenu, which opens the file, copies or moves it to a
// folder the user picks, deletes it, or shows its folder. Copy and move never replace a file.
#include <QListWidget>
#include <array>

class QAction;
class QKeyEvent;
class QMenu;

namespace qm {

class Prompt;
class Shell;

class ArchTray final : public QListWidget {
    Q_OBJECT
public:
    // Menu texts and box texts of the tray's commands.
    static inline const QString CopyTitle = QStringLiteral("ﾌｧｲﾙのｺﾋﾟｰ(ｺﾋﾟｰ先のﾌｫﾙﾀﾞを指定してください)");
    static inline const QString MoveTitle = QStringLiteral("ﾌｧｲﾙの移動(移動先のﾌｫﾙﾀﾞを指定してください)");
    static inline const QString SameNameText =
        QStringLiteral("ｺﾋﾟｰまたは移動先のﾌｫﾙﾀﾞに同一名称のﾌｧｲﾙがあります。作業は中止します");
    static inline const QString CopyFailedText = QStringLiteral("ﾌｧｲﾙのｺﾋﾟｰに失敗しました");
    static inline const QString DeleteFailedText = QStringLiteral("ﾌｧｲﾙの削除に失敗しました");

    // `prompt` and `shell` outlive the tray.
    ArchTray(Prompt& prompt, Shell& shell, QWidget* parent = nullptr);

    // Holds the file at `path` as its one item: the file's name under the desktop's icon for it.
    void showFile(const QString& path);
    // The path of the selected item; empty when none is selected.
    QString selectedPath() const;
    // The path of the file the tray holds, selected or not; empty when it holds none.
    QString shownPath() const;

    // ArchMenu's items, in menu order; their form names are KX1, ArchFileCopyMove, KM1, KD1, X1.
    enum class Item { Open, CopyTo, MoveTo, Delete, ShowFolder };
    QMenu* menu() const { return menu_; }
    QAction* menuAction(Item which) const { return items_[static_cast<size_t>(which)]; }

    // The commands; each does nothing without a selected item.
    void openFile();              // open with the desktop's default application
    void copyOrMoveFile(int tag); // 0 copy, 1 move, to a folder the user picks
    void deleteFileNow();         // delete at once, without asking
    void showFolder();            // show the file's folder in the file manager

signals:
    // A command may have changed the download folder: the tray is to be built again for the
    // data list's selection.
    void rebuildRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* itemForKey(const QKeyEvent& key) const; // the menu item whose short-cut it is
    void alertFailure(const QString& text);

    Prompt& prompt_;
    Shell& shell_;
    QMenu* menu_ = nullptr;
    std::array<QAction*, 5> items_{};
};

} // namespace qm
