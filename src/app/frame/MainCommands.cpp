/*
 * Builds every menu item, pop-up item, toolbar button and window shortcut from one constant table,
 * and runs the handler bound to each. A row's position, its Command value and its index in
 * actions_ and bound_ are the same number, and inside a row action i belongs to places[i], so
 * lookups are plain indexing. The constructor creates the actions disabled, bind() connects and
 * enables them, and checkBindings() is meant for after the last bind(). The fill functions go
 * through shownIn(), which pairs table entries with their actions in display order.
 */
#include "MainCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

namespace qm {

namespace {

using C = Command;
using P = CommandPlace;
using K = ReservationKind;

// One row per operation, in the order of Command. Within a menu or pop-up the items come in
// table order; the toolbar's buttons are ordered by their `order`.
constexpr std::array<CommandSpec, CommandCount> Table = {{
    {.id = C::OpenExplanation,
     .places = {{{P::FileTrayPopup, "Open1", "開く"}}},
     .keys = {Qt::Key_Return, Qt::Key_Enter},
     .keyContext = Qt::WidgetShortcut}, // while the list has the focus
    {.id = C::OrganizeExplanations, .places = {{{P::FileMenu, "OrganizeLFDMenuItem", "説明文ﾌｧｲﾙの整理(&E)"}}}},
    {.id = C::Quit, .places = {{{P::FileMenu, "CloseMenuItem", "ｸｲﾙﾏｯﾌﾟの終了(&X)", ""}}}},

    {.id = C::ReserveDownload,
     .places = {{{P::EditMenu, "DownPADMakeMenuItem", "ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&P)"},
                 {P::FileTrayPopup, "KPADP1", "ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&P)"},
                 {P::ViewerPopup, "KPADP2", "ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&P)"},
                 {P::Toolbar, "ToolbarButton977", "ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約", nullptr, 6}}},
     .keys = {Qt::CTRL | Qt::Key_D},
     .kind = K::Download,
     .lockedWhileSearching = true},
    {.id = C::ReserveForumDownload,
     .places = {{{P::EditMenu, "PADF1", "ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F)"},
                 {P::FileTrayPopup, "PADF2", "ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F)"},
                 {P::ViewerPopup, "PADF3", "ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F)"},
                 {P::Toolbar, "FDownPADMakeButton", "ﾌｫｰﾗﾑﾀﾞｳﾝPAD作成予約", nullptr, 5}}},
     .keys = {Qt::CTRL | Qt::Key_G},
     .kind = K::ForumDownload},
    {.id = C::ReserveExplanation,
     .places = {{{P::EditMenu, "ExplDownPADMenuItem", "説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&E)"},
                 {P::FileTrayPopup, "KPADE1", "説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&E)"},
                 {P::Toolbar, "ToolbarButton978", "説明文取得PAD作成予約", nullptr, 7}}},
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_D},
     .kind = K::Explanation,
     .lockedWhileSearching = true},
    {.id = C::ClearReservations,
     .places = {{{P::EditMenu, "ClearPADMenuItem", "PAD予約のｸﾘｱ(&R)"},
                 {P::FileTrayPopup, "KPADR1", "PAD予約のｸﾘｱ(&R)"},
                 {P::ViewerPopup, "KPADR2", "PAD予約のｸﾘｱ(&R)"},
                 {P::Toolbar, "ToolbarButton972", "予約のｸﾘｱ", nullptr, 8}}},
     .keys = {Qt::Key_Delete},
     .lockedWhileSearching = true},
    {.id = C::FlushReservations,
     .places = {{{P::EditMenu, "KPADX1", "PAD吐き出し(&X)", ""},
                 {P::FileTrayPopup, "KPADX2", "PAD吐き出し(&X)"},
                 {P::ViewerPopup, "K4", "ＰＡＤ吐き出し(&X)"},
                 {P::Toolbar, "ToolbarButton974", "PAD吐き出し", nullptr, 3}}},
     .keys = {Qt::CTRL | Qt::Key_P},
     .lockedWhileSearching = true},
    {.id = C::EditScript,
     .places = {{{P::EditMenu, "KPADD1", "PAD編集(&D)"}, {P::Toolbar, "ToolbarButton973", "PAD編集", "", 2}}},
     .keys = {Qt::CTRL | Qt::Key_E}},
    {.id = C::CopyIntroduction,
     .places = {{{P::EditMenu, "MakeIntroductionMenuItem", "紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)", ""},
                 {P::FileTrayPopup, "KC2", "紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)", "N2"},
                 {P::ViewerPopup, "KC1", "紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)", "N3"},
                 {P::Toolbar, "ToolbarButton975", "紹介文のｺﾋﾟｰ", "", 4}}},
     .keys = {Qt::CTRL | Qt::Key_C},
     .lockedWhileSearching = true},
    {.id = C::Find,
     .places = {{{P::EditMenu, "Find1", "検索(&S)", ""}, {P::Toolbar, "FindButton", "検索", "", 9}}},
     .keys = {Qt::CTRL | Qt::Key_F},
     .lockedWhileSearching = true},

    {.id = C::ToggleInspector,
     .places = {{{P::ViewMenu, "NIFInspDispMenuItem", "NIFTYｲﾝｽﾍﾟｸﾀ(&N)"},
                 {P::Toolbar, "InspectorDispButton", "ｲﾝｽﾍﾟｸﾀの表示・非常時", nullptr, 1}}},
     .keys = {Qt::Key_I},
     .checkable = true},
    {.id = C::ToggleViewer,
     .places = {{{P::ViewMenu, "ExplEditDispMenuItem", "説明文ﾋﾞｭｰﾜ(&E)"}}},
     .keys = {Qt::Key_V},
     .checkable = true},
    {.id = C::ToggleToolbar, .places = {{{P::ViewMenu, "ToolBarDispMenuItem", "ﾂｰﾙﾊﾞｰ(&T)"}}}, .checkable = true},
    {.id = C::NextTab, .places = {{{P::Window, "Page1", "次のPage"}}}, .keys = {Qt::CTRL | Qt::Key_Tab}},
    // Shift+Tab arrives as Backtab on most keyboards.
    {.id = C::PreviousTab,
     .places = {{{P::Window, "Page2", "前のPage"}}},
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab}},

    {.id = C::OpenSettings, .places = {{{P::SettingsMenu, "KE1", "環境設定(&E)..."}}}},
    {.id = C::Uninstall, .places = {{{P::SettingsMenu, "U1", "ｱﾝｲﾝｽﾄｰﾙ(&U)"}}}},

    {.id = C::ShowHelp, .places = {{{P::HelpMenu, "Help2", "ﾍﾙﾌﾟ(&H)"}}}},
    {.id = C::ShowVersion, .places = {{{P::HelpMenu, "About1", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}}}},
}};

// Evaluated by the compiler. commandSpec() indexes the table by enum value, so two swapped rows
// would give each command the other's captions and keys. A row left out shifts those after it, and
// the zeroed last element then fails: without ShowVersion, index 19 would hold id 0.
constexpr bool rowsInCommandOrder()
{
    // Each row also needs a name in its first place: otherwise its action list stays empty, and
    // operator[] would call front() on an empty vector.
    for (int i = 0; i < CommandCount; ++i) {
        const CommandSpec& row = Table[static_cast<size_t>(i)];
        if (static_cast<int>(row.id) != i || !row.places[0].name)
            return false;
    }
    return true;
}
static_assert(rowsInCommandOrder(), "the command table lists every Command once, in its order, with a place");

// The menus of the menu bar, left to right.
struct MenuSpec {
    CommandPlace place;
    const char* name;
    const char* caption;
};
constexpr MenuSpec Menus[] = {
    {P::FileMenu, "File1", "ﾌｧｲﾙ(&F)"},        {P::EditMenu, "Edit1", "編集(&E)"}, {P::ViewMenu, "Disp1", "表示(&D)"},
    {P::SettingsMenu, "Setting1", "設定(&S)"}, {P::HelpMenu, "Help1", "ﾍﾙﾌﾟ(&H)"},
};

// Pop-ups count as menus here. A new place counts as one too unless it is excluded in this line.
bool isMenuPlace(CommandPlace place) { return place != P::Toolbar && place != P::Window; }

// The appearances of `place` in the order shown, with the action of each.
struct Shown {
    // Points into the static table, so it stays valid after the row loop.
    const CommandAppearance* at;
    QAction* action;
};
// Collects the matches in table order first, then sorts by `order`. `actions` must be parallel to
// the table: the constructor has to have filled it.
std::vector<Shown> shownIn(CommandPlace place, const std::array<std::vector<QAction*>, CommandCount>& actions)
{
    std::vector<Shown> shown;
    for (const CommandSpec& row : Table) {
        // Stops at the first unnamed place, as the constructor does, so i never passes the end of
        // the row's action list. A named place after an unnamed one would be ignored by both.
        for (size_t i = 0; i < row.places.size() && row.places[i].name; ++i) {
            if (row.places[i].place == place)
                shown.push_back({&row.places[i], actions[static_cast<size_t>(row.id)][i]});
        }
    }
    // The sort has to be stable: menu and pop-up items have order 0 and must keep their table
    // order. The toolbar uses 1 to 9, so ToggleInspector (1) comes first although its row follows
    // that of Find (9).
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.at->order < b.at->order; });
    return shown;
}

} // namespace

// The reference is to static storage and never dangles. The command must be a real enumerator, as
// the index is not checked.
const CommandSpec& commandSpec(Command command) { return Table[static_cast<size_t>(command)]; }

CommandSet::CommandSet(Runner run, QObject* parent) : QObject(parent), run_(std::move(run))
{
    for (const CommandSpec& row : Table) {
        std::vector<QAction*>& actions = actions_[static_cast<size_t>(row.id)];
        for (const CommandAppearance& at : row.places) {
            if (!at.name)
                break;
            // The set is the parent, so menus and toolbars only show the action and do not delete
            // it. The set must outlive their use of it.
            auto* a = new QAction(QString::fromUtf8(at.caption), this);
            a->setObjectName(QString::fromLatin1(at.name));
            // Rows without a kind leave the data invalid, which keeps them apart from a kind whose
            // number is 0.
            if (row.kind)
                a->setData(static_cast<int>(*row.kind));
            if (at.place == P::Toolbar)
                a->setToolTip(QString::fromUtf8(at.caption));
            // A toolbar button shows no mark; the menu item does.
            a->setCheckable(row.checkable && at.place != P::Toolbar);
            // Only the first action gets the keys. With the same shortcut on two actions of one
            // window, Qt reports it as ambiguous and triggers neither.
            if (actions.empty()) {
                QList<QKeySequence> keys;
                // Unused slots hold a default key combination and are skipped: OpenExplanation
                // fills two of its three, so its action gets two shortcuts.
                for (const QKeyCombination key : row.keys)
                    if (key != QKeyCombination())
                        keys.append(QKeySequence(key));
                a->setShortcuts(keys);
                a->setShortcutContext(row.keyContext);
            }
            // Enabled by its handler: a command without one does nothing and says so.
            a->setEnabled(false);
            // Comes after the empty() test above, which relies on the list still being empty for
            // the first place.
            actions.push_back(a);
        }
    }
}

QAction* CommandSet::at(Command command, CommandPlace place) const
{
    const CommandSpec& row = commandSpec(command);
    const std::vector<QAction*>& actions = actions_[static_cast<size_t>(command)];
    // Loops over the actions, not the four place slots: an unused slot has Window as its default
    // place and would match a search for Window.
    for (size_t i = 0; i < actions.size(); ++i)
        if (row.places[i].place == place)
            return actions[i];
    return nullptr;
}

void CommandSet::bind(Command command, std::function<void()> handler)
{
    const size_t i = static_cast<size_t>(command);
    // A second bind would connect a second handler, and one click would run both.
    if (bound_[i])
        qFatal("quillmap: the command %s is bound twice", commandSpec(command).name());
    bound_[i] = true;
    // One shared handler for all places, so any state it captures is common to menu, pop-up and
    // toolbar.
    auto shared = std::make_shared<const std::function<void()>>(std::move(handler));
    for (QAction* a : actions_[i]) {
        // Qt flips a checkable action before it emits triggered. An unchecked item is checked on
        // arrival, is set back to unchecked here, and the handler then sees the state from before
        // the click. setChecked() does not emit triggered, so this does not recurse.
        connect(a, &QAction::triggered, this, [this, a, shared] {
            // The mark is the state of what the command toggles: the handler sets it, not Qt.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            run_(*shared);
        });
        a->setEnabled(true);
    }
}

void CommandSet::checkBindings() const
{
    // Ends at the first unbound row, so several missing handlers show up one run at a time.
    for (const CommandSpec& row : Table)
        if (!bound_[static_cast<size_t>(row.id)])
            qFatal("quillmap: the command %s has no handler", row.name());
}

void CommandSet::setShownInMenus(Command command, bool shown)
{
    // Each place has an action of its own, so hiding these leaves the toolbar's action as it is.
    const CommandSpec& row = commandSpec(command);
    const std::vector<QAction*>& actions = actions_[static_cast<size_t>(command)];
    for (size_t i = 0; i < actions.size(); ++i)
        if (isMenuPlace(row.places[i].place))
            actions[i]->setVisible(shown);
}

std::vector<QAction*> CommandSet::lockedWhileSearching() const
{
    // Covers every place of a locked row, so a command cannot still be started from a pop-up or
    // the toolbar while its menu item is off.
    std::vector<QAction*> locked;
    for (const CommandSpec& row : Table)
        if (row.lockedWhileSearching)
            for (QAction* a : actions_[static_cast<size_t>(row.id)])
                locked.push_back(a);
    return locked;
}

void CommandSet::fillMenuBar(QMenuBar& bar) const
{
    // Pop-up, toolbar and window places are not in Menus and are filled by their own calls.
    for (const MenuSpec& m : Menus) {
        QMenu* menu = bar.addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        fillMenu(*menu, m.place);
    }
}

void CommandSet::fillMenu(QMenu& menu, CommandPlace place, QAction* before) const
{
    // Each insertion lands directly in front of `before`, so the items keep their order. The test
    // for a separator is on the pointer: any non-null name puts one in.
    for (const Shown& s : shownIn(place, actions_)) {
        if (s.at->separatorBefore)
            menu.insertSeparator(before)->setObjectName(QString::fromLatin1(s.at->separatorBefore));
        menu.insertAction(before, s.action);
    }
}

void CommandSet::fillToolbar(QToolBar& bar) const
{
    // Separators follow the sorted order, so one stands before the button that asks for it,
    // wherever its row is in the table.
    for (const Shown& s : shownIn(P::Toolbar, actions_)) {
        if (s.at->separatorBefore)
            bar.addSeparator();
        bar.addAction(s.action);
    }
}

void CommandSet::addWindowActions(QWidget& window) const
{
    // A shortcut works only once its action belongs to a widget, and these actions are in no menu
    // that would provide one.
    for (const Shown& s : shownIn(P::Window, actions_))
        window.addAction(s.action);
}

} // namespace qm
