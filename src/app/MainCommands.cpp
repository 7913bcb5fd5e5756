/*
 * Turns one constant table into the window's QActions and lays them out in the menu bar, the
 * pop-up and the toolbar. The constructor creates an action for each row, disabled, and stores it
 * under its Command value; bind then connects its handler, and checkBindings confirms that no
 * handled row was left out. The fill functions walk the same table and pick rows by place, so row
 * order is also display order. The table is indexed directly by Command, which holds only while
 * rows and enumerators line up; a compile-time check enforces that.
 */
#include "MainCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace qm {

namespace {

using C = Command;
using P = CommandPlace;

// One row per command, in the order of Command; the order within a place is the order shown.
constexpr std::array<CommandSpec, CommandCount> Table = {{
    {.id = C::OrganizeLFDMenuItem, .place = P::FileMenu, .name = "OrganizeLFDMenuItem", .caption = "説明文ﾌｧｲﾙの整理(&E)",
     .handled = Handled::Yes},
    {.id = C::CloseMenuItem, .place = P::FileMenu, .name = "CloseMenuItem", .caption = "ｸｲﾙﾏｯﾌﾟの終了(&X)",
     .handled = Handled::Yes, .separatorBefore = ""},

    {.id = C::DownPADMakeMenuItem, .place = P::EditMenu, .name = "DownPADMakeMenuItem",
     .caption = "ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&P)", .shortcut = Qt::CTRL | Qt::Key_D, .tag = 0,
     .handled = Handled::Yes},
    {.id = C::PADF1, .place = P::EditMenu, .name = "PADF1", .caption = "ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F)",
     .shortcut = Qt::CTRL | Qt::Key_G, .tag = 2, .handled = Handled::Yes},
    {.id = C::ExplDownPADMenuItem, .place = P::EditMenu, .name = "ExplDownPADMenuItem",
     .caption = "説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&E)", .shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_D, .tag = 1,
     .handled = Handled::Yes},
    {.id = C::ClearPADMenuItem, .place = P::EditMenu, .name = "ClearPADMenuItem", .caption = "PAD予約のｸﾘｱ(&R)",
     .shortcut = Qt::Key_Delete, .handled = Handled::Yes},
    {.id = C::KPADX1, .place = P::EditMenu, .name = "KPADX1", .caption = "PAD吐き出し(&X)",
     .shortcut = Qt::CTRL | Qt::Key_P, .handled = Handled::Yes, .separatorBefore = ""},
    {.id = C::KPADD1, .place = P::EditMenu, .name = "KPADD1", .caption = "PAD編集(&D)", .shortcut = Qt::CTRL | Qt::Key_E,
     .handled = Handled::Yes},
    {.id = C::MakeIntroductionMenuItem, .place = P::EditMenu, .name = "MakeIntroductionMenuItem",
     .caption = "紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)", .shortcut = Qt::CTRL | Qt::Key_C, .handled = Handled::Yes,
     .separatorBefore = ""},
    {.id = C::Find1, .place = P::EditMenu, .name = "Find1", .caption = "検索(&S)", .shortcut = Qt::CTRL | Qt::Key_F,
     .handled = Handled::Yes, .separatorBefore = ""},

    {.id = C::NIFInspDispMenuItem, .place = P::ViewMenu, .name = "NIFInspDispMenuItem", .caption = "NIFTYｲﾝｽﾍﾟｸﾀ(&N)",
     .shortcut = Qt::Key_I, .handled = Handled::Yes, .checkable = true},
    {.id = C::ExplEditDispMenuItem, .place = P::ViewMenu, .name = "ExplEditDispMenuItem", .caption = "説明文ﾋﾞｭｰﾜ(&E)",
     .shortcut = Qt::Key_V, .handled = Handled::Yes, .checkable = true},
    {.id = C::ToolBarDispMenuItem, .place = P::ViewMenu, .name = "ToolBarDispMenuItem", .caption = "ﾂｰﾙﾊﾞｰ(&T)",
     .handled = Handled::Yes, .checkable = true},
    {.id = C::Page1, .place = P::ViewMenu, .name = "Page1", .caption = "次のPage", .shortcut = Qt::CTRL | Qt::Key_Tab,
     .handled = Handled::Yes, .hidden = true},
    {.id = C::Page2, .place = P::ViewMenu, .name = "Page2", .caption = "前のPage",
     .shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, .handled = Handled::Yes, .hidden = true},

    {.id = C::KE1, .place = P::SettingsMenu, .name = "KE1", .caption = "環境設定(&E)...", .handled = Handled::Yes},
    {.id = C::U1, .place = P::SettingsMenu, .name = "U1", .caption = "ｱﾝｲﾝｽﾄｰﾙ(&U)", .handled = Handled::Yes},

    {.id = C::Help2, .place = P::HelpMenu, .name = "Help2", .caption = "ﾍﾙﾌﾟ(&H)", .handled = Handled::Yes},
    {.id = C::About1, .place = P::HelpMenu, .name = "About1", .caption = "ﾊﾞｰｼﾞｮﾝ情報(&A)...",
     .handled = Handled::Yes},

    {.id = C::Open1, .place = P::FileTrayPopup, .name = "Open1", .caption = "開く", .shortcut = Qt::Key_Return,
     .handled = Handled::Yes},
    {.id = C::KPADP1, .place = P::FileTrayPopup, .name = "KPADP1", .caption = "ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&P)", .tag = 0,
     .handled = Handled::Yes},
    {.id = C::PADF2, .place = P::FileTrayPopup, .name = "PADF2", .caption = "ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F)",
     .tag = 2, .handled = Handled::Yes},
    {.id = C::KPADE1, .place = P::FileTrayPopup, .name = "KPADE1", .caption = "説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&E)", .tag = 1,
     .handled = Handled::Yes},
    {.id = C::KPADR1, .place = P::FileTrayPopup, .name = "KPADR1", .caption = "PAD予約のｸﾘｱ(&R)",
     .handled = Handled::Yes},
    {.id = C::KPADX2, .place = P::FileTrayPopup, .name = "KPADX2", .caption = "PAD吐き出し(&X)",
     .handled = Handled::Yes},
    {.id = C::KC2, .place = P::FileTrayPopup, .name = "KC2", .caption = "紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)",
     .handled = Handled::Yes, .separatorBefore = "N2"},

    {.id = C::InspectorDispButton, .place = P::Toolbar, .name = "InspectorDispButton",
     .caption = "ｲﾝｽﾍﾟｸﾀの表示・非常時", .hint = "ｲﾝｽﾍﾟｸﾀの表示・非常時", .handled = Handled::Yes},
    {.id = C::ToolbarButton973, .place = P::Toolbar, .name = "ToolbarButton973", .caption = "PAD編集",
     .hint = "PAD編集", .handled = Handled::Yes, .separatorBefore = ""},
    {.id = C::ToolbarButton974, .place = P::Toolbar, .name = "ToolbarButton974", .caption = "PAD吐き出し",
     .hint = "PAD吐き出し", .handled = Handled::Yes},
    {.id = C::ToolbarButton975, .place = P::Toolbar, .name = "ToolbarButton975", .caption = "紹介文のｺﾋﾟｰ",
     .hint = "紹介文のｺﾋﾟｰ", .handled = Handled::Yes, .separatorBefore = ""},
    {.id = C::FDownPADMakeButton, .place = P::Toolbar, .name = "FDownPADMakeButton",
     .caption = "ﾌｫｰﾗﾑﾀﾞｳﾝPAD作成予約", .tag = 2, .hint = "ﾌｫｰﾗﾑﾀﾞｳﾝPAD作成予約", .handled = Handled::Yes},
    {.id = C::ToolbarButton977, .place = P::Toolbar, .name = "ToolbarButton977", .caption = "ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約",
     .tag = 0, .hint = "ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約", .handled = Handled::Yes},
    {.id = C::ToolbarButton978, .place = P::Toolbar, .name = "ToolbarButton978", .caption = "説明文取得PAD作成予約",
     .tag = 1, .hint = "説明文取得PAD作成予約", .handled = Handled::Yes},
    {.id = C::ToolbarButton972, .place = P::Toolbar, .name = "ToolbarButton972", .caption = "予約のｸﾘｱ",
     .hint = "予約のｸﾘｱ", .handled = Handled::Yes},
    {.id = C::FindButton, .place = P::Toolbar, .name = "FindButton", .caption = "検索", .hint = "検索",
     .handled = Handled::Yes, .separatorBefore = ""},
}};

// Compares each row's id with its index: Find1 has the value 9, so Table[9] must be its row. A
// swapped or repeated row fails at its index. A row missing at the end also fails, because the
// array fills the gap with an entry whose id is 0.
constexpr bool rowsInCommandOrder()
{
    for (int i = 0; i < CommandCount; ++i)
        if (static_cast<int>(Table[static_cast<size_t>(i)].id) != i)
            return false;
    return true;
}
static_assert(rowsInCommandOrder(), "the command table lists every Command once, in its order");

// The menus of the menu bar, left to right.
struct MenuSpec {
    // Selects the menu's commands: fillMenu takes the table rows that have this same place.
    CommandPlace place;
    const char* name;
    // UTF-8, unlike the Latin-1 object name; the letter after & is the menu's access key.
    const char* caption;
};
// FileTrayPopup and Toolbar have no entry because they are not part of the menu bar; their owners
// fill them through fillMenu and fillToolbar.
constexpr MenuSpec Menus[] = {
    {P::FileMenu, "File1", "ﾌｧｲﾙ(&F)"},   {P::EditMenu, "Edit1", "編集(&E)"},
    {P::ViewMenu, "Disp1", "表示(&D)"},   {P::SettingsMenu, "Setting1", "設定(&S)"},
    {P::HelpMenu, "Help1", "ﾍﾙﾌﾟ(&H)"},
};

} // namespace

// The index is not range-checked, so a Command cast from an integer must be at least 0 and below
// CommandCount.
const CommandSpec& commandSpec(Command command) { return Table[static_cast<size_t>(command)]; }

CommandSet::CommandSet(QObject* parent) : QObject(parent)
{
    for (const CommandSpec& spec : Table) {
        // Parented to this object, which deletes it; menus and toolbars only refer to it.
        auto* a = new QAction(QString::fromUtf8(spec.caption), this);
        a->setObjectName(QString::fromLatin1(spec.name));
        if (spec.shortcut != NoShortcut)
            a->setShortcut(QKeySequence(spec.shortcut));
        // Tag 0 is a real value, as in DownPADMakeMenuItem, so the test is against negatives and
        // not against zero. With -1 the action's data stays an invalid QVariant.
        if (spec.tag >= 0)
            a->setData(spec.tag);
        // Without a hint, Qt derives the tool tip from the caption.
        if (*spec.hint)
            a->setToolTip(QString::fromUtf8(spec.hint));
        a->setCheckable(spec.checkable);
        a->setVisible(!spec.hidden);
        // Enabled by its handler: a command without one does nothing and says so.
        a->setEnabled(false);
        actions_[static_cast<size_t>(spec.id)] = a;
    }
}

// Checks the row before changing anything. A second bind would leave two connections, and one
// click would run both handlers, so it ends the program instead.
void CommandSet::bind(Command command, std::function<void()> handler)
{
    const CommandSpec& spec = commandSpec(command);
    const size_t i = static_cast<size_t>(command);
    if (spec.handled != Handled::Yes || bound_[i])
        qFatal("quillmap: the command %s is bound against its table row", spec.name);
    // Recorded for checkBindings and for the repeat test above.
    bound_[i] = true;
    QAction* a = actions_[i];
    // The lambda owns the handler. With this object as context, the connection ends when the
    // CommandSet is destroyed.
    connect(a, &QAction::triggered, this, [a, handler = std::move(handler)] {
        // The mark is the state of what the command toggles: the handler sets it, not Qt.
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
        // Qt flips a checkable action before it emits triggered, so the mark has just been flipped
        // back: if it was on before the click, the handler still finds it on and sets the new
        // state itself. setChecked does not emit triggered, so this cannot recurse.
        handler();
    });
    a->setEnabled(true);
}

// Call it after the last bind; it stops at the first unbound row in table order.
void CommandSet::checkBindings() const
{
    for (const CommandSpec& spec : Table)
        if (spec.handled == Handled::Yes && !bound_[static_cast<size_t>(spec.id)])
            qFatal("quillmap: the command %s has no handler", spec.name);
}

// The bar creates and owns the menus. Each call appends a full set, so call it once per bar.
void CommandSet::fillMenuBar(QMenuBar& bar) const
{
    for (const MenuSpec& m : Menus) {
        QMenu* menu = bar.addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        fillMenu(*menu, m.place);
    }
}

// Appends without clearing what the menu already holds. For ViewMenu it adds rows 10 to 14,
// NIFInspDispMenuItem to Page2.
void CommandSet::fillMenu(QMenu& menu, CommandPlace place) const
{
    for (const CommandSpec& spec : Table) {
        if (spec.place != place)
            continue;
        // Tests the pointer, not the text: nullptr means no separator, while "" gives one with an
        // empty object name.
        if (spec.separatorBefore)
            menu.addSeparator()->setObjectName(QString::fromLatin1(spec.separatorBefore));
        menu.addAction(actions_[static_cast<size_t>(spec.id)]);
    }
}

// Adds the shared actions, so a later change of icon, text or enabled state shows on the buttons
// too.
void CommandSet::fillToolbar(QToolBar& bar) const
{
    for (const CommandSpec& spec : Table) {
        if (spec.place != CommandPlace::Toolbar)
            continue;
        // Only the presence of separatorBefore counts here; its text is not used as a name.
        if (spec.separatorBefore)
            bar.addSeparator();
        bar.addAction(actions_[static_cast<size_t>(spec.id)]);
    }
}

} // namespace qm
