#pragma once
// The display toggles of "表示(&D)" and the layout restore of the first show, over the widgets
// they arrange. The window grows and shrinks with the inspector pane so that the file panel
// keeps its width; the viewer either replaces the data list (full switch) or shares the file
// panel with it, the list on top (split). Each toggle inverts its item's check mark itself,
// and the mark is the pane's new state.
//
// The left tool bar area lies outside the central widget at the window's left edge, left of
// the inspector pane, whatever the toolbar or the pane do: the left dock never needs moving.
#include <QObject>
#include <QSize>
#include <functional>

class QAction;
class QSplitter;
class QWidget;

namespace qm {

class Prompt;
namespace settings {
class Settings;
}

// The widgets the toggles arrange; all must be set.
struct PaneWidgets {
    QWidget* window = nullptr;         // the main window
    QSplitter* mainSplitter = nullptr; // InspectorPanel | FilePanel; its handle is Splitter1
    QWidget* inspectorPanel = nullptr; // InspectorPanel
    QWidget* inspectorTree = nullptr;  // NIFTYInspector
    QWidget* filePanel = nullptr;      // FilePanel
    QSplitter* fileSplitter = nullptr; // FileTray over ExplEdit; its handle is Splitter2
    QWidget* fileTray = nullptr;       // FileTray
    QWidget* viewer = nullptr;         // ExplEdit
    QWidget* toolbar = nullptr;        // Toolbar1
    QAction* inspectorItem = nullptr;  // NIFInspDispMenuItem
    QAction* viewerItem = nullptr;     // ExplEditDispMenuItem
    QAction* toolbarItem = nullptr;    // ToolBarDispMenuItem
};

// What the toggles ask of the rest of the window; an empty hook does nothing, except as said.
struct PaneHooks {
    // Is the inspector's object tree read (ObjectTreeRoot set)? Empty: never.
    std::function<bool()> treeRead;
    // LoadInspector: reads the tree and then runs the given follow-up (the pane opening) while
    // its hourglass cursor still shows; false when it could not (it has told the user why) and
    // the follow-up did not run. A hook that answers true without running the follow-up has it
    // run afterwards. Empty: Tidewire counts as not running ("Tidewireが起動していません").
    std::function<bool(const std::function<void()>& followUp)> loadInspector;
    // Shows the selected item's explanation again although the selection did not change.
    std::function<void()> refreshExplanation;
    // Runs the function with the data list's selection-change handling suspended.
    std::function<void(const std::function<void()>&)> withListMuted;
    // Scrolls the selected row into view when exactly one row is selected (muted).
    std::function<void()> scrollSelectionIntoView;
};

class PaneToggles final : public QObject {
    Q_OBJECT
public:
    PaneToggles(PaneWidgets widgets, PaneHooks hooks, settings::Settings& settings, Prompt& prompt,
                QObject* parent = nullptr);

    // FullChangeMode, the window's one copy of it: the viewer replaces the data list (true) or
    // shares the panel (false). Read from "FullChange" at construction; the settings dialog
    // changes it; each toggle takes it as it is then.
    bool fullChangeMode() const { return fullChangeMode_; }
    void setFullChangeMode(bool on) { fullChangeMode_ = on; }

    // The inspector toggle (NIFTYｲﾝｽﾍﾟｸﾀ, InspectorDispButton).
    void toggleInspector();
    // The viewer toggle (説明文ﾋﾞｭｰﾜ, the viewer's "説明文ﾋﾞｭｰﾜを閉じる"); writes
    // "ExplEditInspectorDisp".
    void toggleViewer();
    // The toolbar toggle (ﾂｰﾙﾊﾞｰ); writes "ToolBarDisp".
    void toggleToolbar();

    // The first show's layout from the stored values, on a screen of `screenSize`: pane
    // width, window size, inspector, list height, viewer, toolbar, in that order. The window's
    // place is not part of it (see WindowPlace.h).
    void restoreLayout(const QSize& screenSize);

    // The inspector pane's width, also while it is hidden.
    int inspectorWidth() const { return paneWidth_; }
    // Sets the data list's height in the file panel (the viewer takes the rest).
    void setFileTrayHeight(int height);
    // The data list's height; while the full switch hides it, the height it keeps for when it
    // shows again (the splitter collapses a hidden widget to nothing).
    int fileTrayHeight() const;

private:
    bool paneShown() const;
    void hidePane();
    void showPane();
    void widenWindow(int by);
    void refresh();
    void muted(const std::function<void()>& f);

    PaneWidgets w_;
    PaneHooks hooks_;
    settings::Settings& settings_;
    Prompt& prompt_;
    bool fullChangeMode_;
    int paneWidth_ = 0;
    int hiddenTrayHeight_ = 0;
};

} // namespace qm
