#pragma once
// The window's central panes, each widget with its form name as object name: the inspector pane
// (its header over the NIFTY inspector tree) beside the file panel, which holds the tab bar
// over the data list and the explanation viewer. Presenters add their own widgets to it (the
// page bar under the tabs, the download tray at the right edge); PaneToggles shows and sizes it.
class QMainWindow;
class QSplitter;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace qm {

class ExplanationViewer;
class FileTray;
class ListingHost;
class NIFTYInspector;
class ObjectTree;

struct MainLayout {
    // Builds the panes as the window's central widget; the inspector reads `tree` and opens
    // listings through `host`.
    static MainLayout build(QMainWindow& window, ObjectTree& tree, ListingHost& host);

    QSplitter* mainSplitter = nullptr; // inspector pane | file panel
    QWidget* inspectorPanel = nullptr;
    NIFTYInspector* inspector = nullptr;
    QWidget* filePanel = nullptr;
    QVBoxLayout* listColumn = nullptr; // the tabs over the list and viewer
    QTabBar* tabBar = nullptr;
    QSplitter* fileSplitter = nullptr; // list over viewer
    FileTray* fileTray = nullptr;
    ExplanationViewer* viewer = nullptr;
};

} // namespace qm
