#pragma once
// The commands of the main window: its menus, the data list's pop-up and the toolbar. Each is
// one row of the table in MainCommands.cpp (form name, caption, short-cut, tag, hint, and
// whether the window handles it) and is reached by its Command value, so a command that is
// not in the table, or is misspelt, does not compile. The row of a command the window does not
// handle leaves it disabled; the window binds a handler to every other one (checkBindings).
#include <QKeySequence>
#include <QObject>
#include <array>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace qm {

// Every command in table order; each name is the command's form name.
enum class Command : int {
    // ﾌｧｲﾙ(&F)
    OrganizeLFDMenuItem,
    CloseMenuItem,
    // 編集(&E)
    DownPADMakeMenuItem,
    PADF1,
    ExplDownPADMenuItem,
    ClearPADMenuItem,
    KPADX1,
    KPADD1,
    MakeIntroductionMenuItem,
    Find1,
    // 表示(&D)
    NIFInspDispMenuItem,
    ExplEditDispMenuItem,
    ToolBarDispMenuItem,
    Page1,
    Page2,
    // 設定(&S)
    KE1,
    U1,
    // ﾍﾙﾌﾟ(&H)
    Help2,
    About1,
    // FileTrayPopupMenu
    Open1,
    KPADP1,
    PADF2,
    KPADE1,
    KPADR1,
    KPADX2,
    KC2,
    // Toolbar1, left to right
    InspectorDispButton,
    ToolbarButton973,
    ToolbarButton974,
    ToolbarButton975,
    FDownPADMakeButton,
    ToolbarButton977,
    ToolbarButton978,
    ToolbarButton972,
    FindButton,
};
inline constexpr int CommandCount = int(Command::FindButton) + 1;

// Where a command sits: a menu of the menu bar, the data list's pop-up or the toolbar.
enum class CommandPlace : quint8 { FileMenu, EditMenu, ViewMenu, SettingsMenu, HelpMenu, FileTrayPopup, Toolbar };

// Does the window run a handler for the command? A command without one stays disabled.
enum class Handled : bool { No = false, Yes = true };

inline constexpr QKeyCombination NoShortcut{};

// One row of the command table.
struct CommandSpec {
    Command id;
    CommandPlace place;
    const char* name;                       // form name, the action's object name
    const char* caption;                    // UTF-8; a toolbar button's caption is its hint
    QKeyCombination shortcut = NoShortcut;
    int tag = -1;                           // the action's data (a reservation's kind); -1: none
    const char* hint = "";                  // tool tip, UTF-8; empty: none
    Handled handled = Handled::No;
    bool checkable = false;                 // its check mark is the state of what it toggles
    bool hidden = false;                    // present for its short-cut, not shown
    const char* separatorBefore = nullptr;  // a separator with this object name comes first
};

// The table row of `command`.
const CommandSpec& commandSpec(Command command);

// The commands as actions, one per row, created with the row's caption, short-cut, tag, hint
// and state; owned by this object.
class CommandSet final : public QObject {
    Q_OBJECT
public:
    explicit CommandSet(QObject* parent = nullptr);

    QAction* operator[](Command command) const { return actions_[static_cast<size_t>(command)]; }
    // Runs `handler` on each trigger and enables the command; only for a handled command, and
    // once. A checkable command's mark is left to the handler (Qt's own toggle is undone).
    void bind(Command command, std::function<void()> handler);
    // Stops the program when a handled command has no handler: the table and the window
    // disagree.
    void checkBindings() const;

    // The menus of the menu bar with their commands, separators included.
    void fillMenuBar(QMenuBar& bar) const;
    // The commands of a pop-up place (FileTrayPopup) in table order.
    void fillMenu(QMenu& menu, CommandPlace place) const;
    // The toolbar's commands in table order.
    void fillToolbar(QToolBar& bar) const;

private:
    std::array<QAction*, CommandCount> actions_{};
    std::array<bool, CommandCount> bound_{};
};

} // namespace qm
