#pragma once
// The download tray ArchTray and the introduction text. The tray shows the downloaded file of
// the list's one selected record: looked up at once while the viewer is on (the tray docks on
// the file panel's right edge, beside the viewer), 200 ms after the selection has settled
// while it is off (ArchFindTimer; the tray docks below the list and shares its room). The
// introduction command puts the selected records' introduction on the clipboard.
#include <QObject>
#include <functional>

class QSplitter;
class QTabBar;
class QTimer;
class QWidget;

namespace qm {

class ArchTray;
class CommandSet;
class FileTray;
class ListingSession;
class Prompt;
class Shell;
struct DataRecord;

class DownloadTrayPresenter final : public QObject {
    Q_OBJECT
public:
    // The parts of the file panel the tray lives in: its row holds the list column and the
    // tray on the right; docked below, the tray shares the column with the tab bar, the page
    // buttons and the list's splitter.
    struct Room {
        QWidget& filePanel;
        QTabBar& tabControl;
        QWidget& pageContPanel;
        FileTray& fileTray;
        QSplitter& fileSplitter;
    };
    struct Hooks {
        // The data list shows its selection again, also when it has not changed.
        std::function<void()> refreshSelection;
        // Is the viewer on? The tray docks beside it then, below the list otherwise.
        std::function<bool()> viewerEnabled;
    };

    // Creates the tray (hidden) on the file panel's right edge and binds the introduction
    // command. `window` is the parent.
    DownloadTrayPresenter(ListingSession& session, CommandSet& commands, Prompt& prompt, Shell& shell, Room room,
                          Hooks hooks, QObject* window);

    ArchTray& archTray() { return *archTray_; }

    // Shows the record's file of the download folder, docked beside the viewer (below the list
    // when the viewer is off); false when there is no such file.
    bool showDownloadedFile(const DataRecord& record);
    // The delayed lookup: remembers the list's selected row and starts ArchFindTimer.
    void startArchFindTimer(const DataRecord& record);
    // Empties and hides the tray, and forgets a pending lookup.
    void clearArchTray();

    // A new "ArchTrayWidth": the tray's width while it is docked beside the viewer, its height
    // while it is docked below the list. The current one of the two is archTraySize.
    void applyArchTrayWidth(int size);
    int archTraySize() const;

private:
    void copyIntroduction();
    void findDownloadedFile();
    // The tray built again for the list's current selection.
    void rebuildArchTray();
    void dockArchTray(bool right);
    // The tray's height below the list: its own height (archTrayHeight_) where that fits, at
    // most a third of the room it shares with the list, and never so much that the list
    // keeps fewer than a few rows.
    int bottomArchTrayHeight() const;

    ListingSession& session_;
    Prompt& prompt_;
    Room room_;
    Hooks hooks_;
    ArchTray* archTray_ = nullptr;
    QTimer* archFindTimer_ = nullptr;
    int archFindRow_ = -1; // the row ArchFindTimer was started for
    bool archDockedRight_ = true;
    int archTrayWidth_ = 100;  // while docked beside the viewer
    int archTrayHeight_ = 309; // while docked below the list
};

} // namespace qm
