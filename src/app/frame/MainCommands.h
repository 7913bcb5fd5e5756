#pragma once
// The commands of the main window. Each operation is one row of the table in MainCommands.cpp:
// the places it appears (a menu of the menu bar, the data list's pop-up, the viewer's pop-up,
// the toolbar, or the window alone for keys without an item), its keys, the reservation it
// makes, whether a running search locks it, and whether it carries a check mark. Every place
// of a row is an action of its own (the form name is its object name, which tests, settings and
// the accessibility tree see); they all run the one handler bound to the row, through the
// runner the set was given (the session's command runner), so a command that is not in the
// table, or is misspelt, does not compile, and a row without a handler stops the program.
#include "pad/ReservationCommands.h"

#include <QKeySequence>
#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace qm {

// Every operation, in table order.
enum class Command : int {
    OpenExplanation,
    OrganizeExplanations,
    Quit,
    ReserveDownload,
    ReserveForumDownload,
    ReserveExplanation,
    ClearReservations,
    FlushReservations,
    EditScript,
    CopyIntroduction,
    Find,
    ToggleInspector,
    ToggleViewer,
    ToggleToolbar,
    NextTab,
    PreviousTab,
    OpenSettings,
    Uninstall,
    ShowHelp,
    ShowVersion,
};
inline constexpr int CommandCount = int(Command::ShowVersion) + 1;

// Where a command appears. Window: an action of the window that no menu shows, for its keys.
enum class CommandPlace : quint8 {
    FileMenu,
    EditMenu,
    ViewMenu,
    SettingsMenu,
    HelpMenu,
    FileTrayPopup,
    ViewerPopup,
    Toolbar,
    Window,
};

// One place of a command.
struct CommandAppearance {
    CommandPlace place = CommandPlace::Window;
    const char* name = nullptr;            // form name, the action's object name; null: no place
    const char* caption = "";              // UTF-8; a toolbar button's caption is its hint too
    const char* separatorBefore = nullptr; // a separator with this object name comes first
    int order = 0;                         // position in its place where the table's order is not it
};

// One row of the command table.
struct CommandSpec {
    Command id;
    std::array<CommandAppearance, 4> places{}; // the first is where the keys are shown
    // Keys of the first place: the first is shown, the others work as well.
    std::array<QKeyCombination, 3> keys{};
    Qt::ShortcutContext keyContext = Qt::WindowShortcut;
    std::optional<ReservationKind> kind = std::nullopt; // the reservation it makes (each action's data)
    // Disabled while a search runs: the commands that start one or act on the list's records.
    // Not the forum download, which is never enabled for a hit (a hit has no explanation).
    bool lockedWhileSearching = false;
    bool checkable = false; // its menu item's mark is the state of what it toggles

    const char* name() const { return places[0].name; }
    // The caption in `place`; empty when the command does not appear there.
    constexpr const char* captionIn(CommandPlace place) const
    {
        for (const CommandAppearance& at : places)
            if (at.name && at.place == place)
                return at.caption;
        return "";
    }
};

// The table row of `command`.
const CommandSpec& commandSpec(Command command);

// The commands as actions, one per place of each row, created with the row's caption, keys,
// kind and hint and owned by this object. An action stays disabled until its row is bound.
class CommandSet final : public QObject {
    Q_OBJECT
public:
    // Runs a handler: every trigger of a bound command goes through it.
    using Runner = std::function<void(const std::function<void()>&)>;
    explicit CommandSet(Runner run, QObject* parent = nullptr);

    // The action of the command's first place (the one with the keys and the check mark).
    QAction* operator[](Command command) const { return actions_[static_cast<size_t>(command)].front(); }
    // The action of the command in `place`; null when it does not appear there.
    QAction* at(Command command, CommandPlace place) const;
    // Every action of the command, in the order of its places.
    const std::vector<QAction*>& actions(Command command) const { return actions_[static_cast<size_t>(command)]; }

    // Runs `handler` through the runner on each trigger of any of the command's actions and
    // enables them; once per command. A checkable command's mark is left to the handler (Qt's
    // own toggle is undone).
    void bind(Command command, std::function<void()> handler);
    // Stops the program when a row has no handler: the table and the window disagree.
    void checkBindings() const;

    // Shows or hides the command's menu and pop-up items (the toolbar keeps its button).
    void setShownInMenus(Command command, bool shown);
    // The actions a running search locks.
    std::vector<QAction*> lockedWhileSearching() const;

    // The menus of the menu bar with their commands, separators included.
    void fillMenuBar(QMenuBar& bar) const;
    // The commands of a pop-up place (FileTrayPopup, ViewerPopup) in order, before `before`
    // (null: at the end).
    void fillMenu(QMenu& menu, CommandPlace place, QAction* before = nullptr) const;
    // The toolbar's commands, left to right.
    void fillToolbar(QToolBar& bar) const;
    // The actions of the Window place, added to `window` so that their keys work there.
    void addWindowActions(QWidget& window) const;

private:
    Runner run_;
    std::array<std::vector<QAction*>, CommandCount> actions_{};
    std::array<bool, CommandCount> bound_{};
};

} // namespace qm
