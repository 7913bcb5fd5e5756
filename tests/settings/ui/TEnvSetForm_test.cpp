// The settings dialog on its own: its controls, the colour page's editing of the slot arrays,
// the number fields' rules, OK, cancel and help.
#include "platform/RecordingPrompt.h"
#include "platform/ui/NumberUpDown.h"
#include "settings/WindowStyle.h"
#include "settings/ui/TEnvSetForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::settings;

namespace {

// Section name that the OK test passes to readString when it looks up what the dialog stored.
const QString Env = QStringLiteral("Env");

// A dialog over a fresh settings store and default slot arrays, with a window that records
// what OK hands it.
struct Dialog {
    // Members are built in the order written here and destroyed in reverse, so the store has to
    // come before `own`, which is constructed from it.
    Registry registry{QStringLiteral("Quillmap")};
    Settings own{registry};
    // Four entries, one for each row of the window list, so a row number can be used directly as
    // the index into both arrays.
    SlotColors colors{WindowBackgroundColor, WindowBackgroundColor, WindowBackgroundColor, WindowBackgroundColor};
    SlotFonts fonts{};
    RecordingPrompt prompt;
    // The hooks hand out these two numbers, so a test that wants other starting values sets them
    // before open(), as NumberFields does with 120 and 50.
    qint32 pageSize = 100;
    qint32 trayExtent = 100;
    // Empty until the hook is called, which lets the cancel test tell "never called" from any
    // number the dialog might pass.
    std::optional<qint32> pageSizeSet;
    // Counted rather than flagged, so that the OK test can require exactly one call.
    int stylesApplied = 0;
    // Declared last and so destroyed first: the form was given the members above and hooks that
    // capture `this`, and they have to outlive it.
    std::unique_ptr<TEnvSetForm> form;

    // Kept apart from construction so that a test can change colours, fonts or sizes first. The
    // lambdas capture `this`, so the Dialog has to stay at the same address once this has run.
    void open()
    {
        EnvSetHooks h;
        h.pageSize = [this] { return pageSize; };
        h.archTrayExtent = [this] { return trayExtent; };
        h.setPageSize = [this](qint32 n) { pageSizeSet = n; };
        h.applyStyles = [this] { ++stylesApplied; };
        form = std::make_unique<TEnvSetForm>(own, colors, fonts, std::move(h), prompt);
    }
    template <class T> T* child(const char* name) const
    {
        // The search goes through all descendants, so controls on either tab page are found. Name
        // and type must both match. A miss is recorded with the name and null goes back to the
        // caller; ASSERT_NE cannot be used here because it needs a function returning void.
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    // Changing the current row from code makes the list report the change, so the dialog reacts as
    // it would to a click on the row.
    void selectSlot(int slot) { child<QListWidget>("WindowCustomizeList")->setCurrentRow(slot); }
    // The field as the user leaves it after typing `text`.
    void typeAndLeave(const char* name, const QString& text)
    {
        // setText alone does not count as finishing an edit, so the loss of focus has to be sent
        // separately for the field's rule to run.
        QLineEdit* e = edit(name);
        e->setText(text);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the text can be checked right after this returns. The window need not be
        // shown.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // The panels show their colour through the palette's Window role, so it can be read without
    // drawing anything.
    QColor swatch(const char* name) const { return child<QWidget>(name)->palette().color(QPalette::Window); }
};

} // namespace

TEST(TEnvSetForm, ControlsAndCaptions)
{
    Dialog d;
    d.open();
    EXPECT_EQ(d.form->windowTitle(), "環境設定");
    auto* pages = d.child<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "設定");
    EXPECT_EQ(pages->tabText(1), "色・ﾌｫﾝﾄの設定");
    struct Caption {
        const char* name;
        const char* text;
    } captions[] = {
        {"FullChangeCheck", "説明文ﾋﾞｭｰﾜとは全面切り替えにする(&T)"},
        {"InspectorDispCheck", "ｲﾝｽﾍﾟｸﾀを開いて起動(&I)"},
        {"Win98Check", "Windows 98風ｲﾝﾀｰﾌｪｲｽ(&N)"},
        {"Win98Note", "(次回起動時から有効）"},
        {"WindowColorButton", "背景色(&B)"},
        {"WindowFontColorButton", "文字色(&T)"},
        {"Button5", "フォントの設定(&F)"},
        {"DefaultColorButton", "最初の色設定に戻す(&F)"},
        {"WindowExamplePanel", "あいうえお ABCD"},
        {"Button1", "OK"},
        {"Button2", "ｷｬﾝｾﾙ"},
        {"Button3", "ﾍﾙﾌﾟ(&H)"},
    };
    // Reading "text" as a Qt property lets one table cover check boxes, buttons and labels alike.
    // A widget without that property would give an empty string and fail the comparison.
    for (const Caption& c : captions) {
        QWidget* w = d.child<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        const QVariant text = w->property("text");
        EXPECT_EQ(text.toString(), QString::fromUtf8(c.text)) << c.name;
    }
    // The number fields' labels lead to their fields.
    for (const auto& [label, field] : {std::pair{"ﾀﾞｳﾝﾛｰﾄﾞﾌｧｲﾙｱｲｺﾝｳｨﾝﾄﾞｳの幅(&W)", "ArchTrayWidthEdit"},
                                       std::pair{"検索時、1ﾍﾟｰｼﾞに表示するﾃﾞｰﾀ数(&M)", "PageOffsetEdit"},
                                       std::pair{"ｶｽﾀﾏｲｽﾞするｳｨﾝﾄﾞｳ(&C)", "WindowCustomizeList"}}) {
        const QLabel* found = nullptr;
        // The label is looked up by its full caption, mnemonic included, because the buddy is the
        // widget that receives the focus when Alt and the marked letter are pressed.
        for (const QLabel* l : d.form->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(label))
                found = l;
        ASSERT_NE(found, nullptr) << label;
        EXPECT_EQ(found->buddy(), d.child<QWidget>(field)) << label;
    }
    auto* list = d.child<QListWidget>("WindowCustomizeList");
    ASSERT_EQ(list->count(), 4);
    // The order matters as well as the wording: the row is the slot number, so swapping two
    // entries would make the dialog edit the wrong window's colours.
    const QStringList entries{"ｲﾝｽﾍﾟｸﾀ", "ﾃﾞｰﾀﾘｽﾄ", "検索ﾘｽﾄ", "説明文ｳｨﾝﾄﾞｳ"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->item(i)->text(), entries[i]);
    EXPECT_EQ(list->currentRow(), 0);
    // Return pressed in a number field reaches OK through this default button; the keyboard test
    // further down depends on it.
    EXPECT_TRUE(d.button("Button1")->isDefault());
    EXPECT_EQ(d.child<NumberUpDown>("ArchTrayWidthUpDown")->maximum(), 200);
    EXPECT_EQ(d.child<NumberUpDown>("UpDown1")->minimum(), 1);
    EXPECT_EQ(d.child<NumberUpDown>("UpDown1")->maximum(), 10000);

    // A fixed frame, centred on the screen.
    d.form->show();
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(d.form->minimumSize(), d.form->maximumSize());
    const QPoint centre = d.form->screen()->availableGeometry().center();
    // The distance is the sum of the horizontal and vertical offsets, so one pixel of rounding in
    // each direction, 1 + 1 = 2, still passes.
    EXPECT_LE((d.form->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_TRUE(d.prompt.events().empty());
}

TEST(TEnvSetForm, TheInspectorSlotGreysTheColourControls)
{
    Dialog d;
    d.open();
    const char* colourControls[] = {"WindowColorButton", "WindowFontColorButton", "WindowColorPanel", "FontColorPanel",
                                    "DefaultColorButton"};
    // Slot 0 comes twice. The first time it is already the current row, so the state the dialog
    // opened in is checked; the second time shows that the controls are disabled again after
    // having been enabled for slot 3.
    for (int slot : {0, 1, 2, 3, 0}) {
        d.selectSlot(slot);
        for (const char* name : colourControls)
            EXPECT_EQ(d.child<QWidget>(name)->isEnabled(), slot != 0) << name << " slot " << slot;
        EXPECT_TRUE(d.button("Button5")->isEnabled()) << "the font stays editable, slot " << slot;
    }
}

TEST(TEnvSetForm, ColourDialogs)
{
    Dialog d;
    // Colour codes hold red in the lowest byte, green in the next and blue in the third, so
    // 0x00008000 is QColor(0, 0x80, 0). It is set before open() so that the dialog starts with it.
    d.fonts[1].color = 0x00008000; // dark green text
    d.open();
    d.selectSlot(1);
    const QColor background = colorFromCode(WindowBackgroundColor);
    EXPECT_EQ(d.swatch("WindowColorPanel"), background);
    EXPECT_EQ(d.swatch("FontColorPanel"), QColor(0, 0x80, 0));

    // The background dialog opens on the slot's colour; the text dialog on the colour chosen
    // last, not on the slot's text colour.
    d.prompt.queueColor(QColor(255, 0, 0));
    // Queued colours are handed out in order: red answers the background dialog and blue the text
    // dialog. With the queue empty, a dialog counts as cancelled, which the second half of the
    // test uses.
    d.prompt.queueColor(QColor(0, 0, 255));
    d.button("WindowColorButton")->click();
    d.button("WindowFontColorButton")->click();
    // A hard stop, because the next lines index the first two recorded events.
    ASSERT_EQ(d.prompt.count(RecordingPrompt::EventKind::ChooseColor), 2);
    EXPECT_EQ(d.prompt.events()[0].color, background);
    EXPECT_EQ(d.prompt.events()[1].color, QColor(255, 0, 0));
    // QColor(255, 0, 0) becomes 0x000000FF with red in the low byte, and blue becomes 0x00FF0000.
    // Swapped bytes would exchange these two values.
    EXPECT_EQ(d.colors[1], 0x000000FFu);
    EXPECT_EQ(d.fonts[1].color, 0x00FF0000u);
    EXPECT_EQ(d.swatch("WindowColorPanel"), QColor(255, 0, 0));
    EXPECT_EQ(d.swatch("FontColorPanel"), QColor(0, 0, 255));
    const QLabel* preview = d.child<QLabel>("WindowExamplePanel");
    EXPECT_EQ(preview->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(preview->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Cancelled: nothing changes, and the text dialog then opens where the cancelled one began.
    d.prompt.clearEvents();
    d.selectSlot(2);
    // Written straight into the array after the slot was selected, so the button has to read the
    // slot when clicked; a copy taken at selection would show up in the starting colour checked
    // below.
    d.colors[2] = 0x00CCBBAAu;
    d.button("WindowColorButton")->click();     // cancelled
    d.button("WindowFontColorButton")->click(); // cancelled
    EXPECT_EQ(d.colors[2], 0x00CCBBAAu);
    EXPECT_EQ(d.fonts[2].color, WindowTextColor);
    // The record was cleared, so index 1 is this round's text dialog. It starts at 0x00CCBBAA,
    // which read from the low byte up is AA, BB, CC.
    EXPECT_EQ(d.prompt.events()[1].color, QColor(0xAA, 0xBB, 0xCC));

    // Back to the first colours, shown at once; other slots keep theirs.
    d.selectSlot(1);
    d.button("DefaultColorButton")->click();
    EXPECT_EQ(d.colors[1], WindowBackgroundColor);
    EXPECT_EQ(d.fonts[1].color, WindowTextColor);
    EXPECT_EQ(d.swatch("WindowColorPanel"), background);
    EXPECT_EQ(d.colors[2], 0x00CCBBAAu);
}

TEST(TEnvSetForm, FontDialogKeepsTheSlotsColour)
{
    Dialog d;
    // A QFont carries no colour, so the red 0x000000FF can survive the font dialog only if the
    // form keeps it from the slot.
    d.fonts[3] = SlotFont{11, QStringLiteral("IPAMincho"), 0x000000FFu, StyleItalic};
    d.open();
    d.selectSlot(3);
    QFont chosen(QStringLiteral("IPAGothic"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    chosen.setUnderline(true);
    d.prompt.queueFont(chosen);
    d.button("Button5")->click();
    ASSERT_EQ(d.prompt.count(RecordingPrompt::EventKind::ChooseFont), 1);
    const QFont initial = d.prompt.events()[0].font;
    EXPECT_EQ(initial.pointSize(), 11);
    EXPECT_EQ(initial.family(), "IPAMincho");
    EXPECT_TRUE(initial.italic());
    // The style is replaced, not added to: the slot was italic and the chosen font is not, so just
    // bold and underline remain.
    EXPECT_EQ(d.fonts[3], (SlotFont{14, QStringLiteral("IPAGothic"), 0x000000FFu, StyleBold | StyleUnderline}));
    const QFont preview = d.child<QLabel>("WindowExamplePanel")->font();
    EXPECT_EQ(preview.pointSize(), 14);
    EXPECT_TRUE(preview.bold());
    // The inspector's font is edited too.
    d.selectSlot(0);
    d.button("Button5")->click(); // cancelled
    // The single queued font has been used up, so this dialog is cancelled and slot 0 keeps its
    // default font.
    EXPECT_EQ(d.fonts[0], SlotFont{});
}

TEST(TEnvSetForm, NumberFields)
{
    Dialog d;
    d.trayExtent = 120;
    d.pageSize = 50;
    d.open();
    EXPECT_EQ(d.edit("ArchTrayWidthEdit")->text(), "120");
    EXPECT_EQ(d.edit("PageOffsetEdit")->text(), "50");
    struct Case {
        const char* field;
        const char* typed;
        const char* shown; // after the field lost the focus
    } cases[] = {
        {"ArchTrayWidthEdit", "abc", "120"}, {"ArchTrayWidthEdit", "250", "200"}, {"ArchTrayWidthEdit", "-3", "0"},
        {"ArchTrayWidthEdit", "", "0"},      {"PageOffsetEdit", "0", "1"},        {"PageOffsetEdit", "12000", "10000"},
        {"PageOffsetEdit", " 7 ", "7"},      {"PageOffsetEdit", "7x", "7"},
    };
    // The cases share one dialog and build on each other. "abc" expects the 120 that the hook
    // supplied, 250 is cut to the maximum 200, -3 is raised to 0, and "7x" follows " 7 ", so its 7
    // is also the position already held.
    for (const Case& c : cases) {
        d.typeAndLeave(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.edit(c.field)->text(), QString::fromLatin1(c.shown)) << c.field << " '" << c.typed << "'";
    }
    // The up-down steps from what was typed and stops at its bounds.
    auto* upDown = d.child<NumberUpDown>("ArchTrayWidthUpDown");
    QToolButton* up = upDown->findChild<QToolButton*>(QStringLiteral("Up"));
    QToolButton* down = upDown->findChild<QToolButton*>(QStringLiteral("Down"));
    // The cases left this position at 0, so a step from the stored position would give 1. Getting
    // 58 shows that the step reads the typed 57 although the field was never left.
    d.edit("ArchTrayWidthEdit")->setText(QStringLiteral("57"));
    up->click();
    EXPECT_EQ(d.edit("ArchTrayWidthEdit")->text(), "58");
    upDown->showPosition(200);
    up->click();
    EXPECT_EQ(upDown->position(), 200);
    upDown->showPosition(0);
    down->click();
    EXPECT_EQ(upDown->position(), 0);
    // The page field still holds 7 from the last case, and the Up key in the field steps it just
    // as the button does.
    QTest::keyClick(d.edit("PageOffsetEdit"), Qt::Key_Up);
    EXPECT_EQ(d.edit("PageOffsetEdit")->text(), "8");
    upDown->showPosition(1234);
    EXPECT_EQ(d.edit("ArchTrayWidthEdit")->text(), "200"); // plain digits, within range
}

TEST(TEnvSetForm, OkWithTheKeyboardInAFieldStoresWhatTheFieldsRuleGives)
{
    Dialog d;
    d.open();
    d.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.form.get()));
    // Both boxes are set explicitly, while the Win98 box is left alone, so the "1" expected for
    // Win98UI is the state it opened with.
    d.child<QCheckBox>("FullChangeCheck")->setChecked(false);
    d.child<QCheckBox>("InspectorDispCheck")->setChecked(true);
    d.edit("ArchTrayWidthEdit")->setText(QStringLiteral("wide")); // no number: the position stays
    QLineEdit* page = d.edit("PageOffsetEdit");
    page->setText(QStringLiteral("0"));
    // The field never loses the focus here, so OK itself has to apply the field's rule: the typed
    // 0 is stored as 1, the field's minimum.
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(d.form->result(), QDialog::Accepted);
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_EQ(d.registry.readString(Env, QStringLiteral("PageOffset")), "1");
    // "wide" is not a number, so the 100 that came from the tray hook is what gets stored.
    EXPECT_EQ(d.registry.readString(Env, QStringLiteral("ArchTrayWidth")), "100");
    EXPECT_EQ(d.registry.readString(Env, QStringLiteral("FullChange")), "0");
    EXPECT_EQ(d.registry.readString(Env, QStringLiteral("InspectorDisp")), "1");
    EXPECT_EQ(d.registry.readString(Env, QStringLiteral("Win98UI")), "1");
    // An empty optional does not equal 1, so this also proves that the hook was called, and with
    // the corrected number rather than the typed 0.
    EXPECT_EQ(d.pageSizeSet, 1);
    EXPECT_EQ(d.stylesApplied, 1);
}

TEST(TEnvSetForm, CancelStoresNothingButColourChangesStay)
{
    Dialog d;
    d.open();
    d.child<QCheckBox>("Win98Check")->setChecked(false);
    // The field has been left and its value settled, yet nothing may reach the store without OK.
    d.typeAndLeave("PageOffsetEdit", QStringLiteral("20"));
    d.selectSlot(3);
    d.prompt.queueColor(QColor(0, 255, 0));
    d.button("WindowColorButton")->click();
    d.button("Button2")->click();
    EXPECT_EQ(d.form->result(), QDialog::Rejected);
    // Stronger than comparing single values: the key itself must not have been created.
    EXPECT_FALSE(d.registry.keyExists());
    EXPECT_FALSE(d.pageSizeSet.has_value());
    EXPECT_EQ(d.stylesApplied, 0);
    // The colour page edits the caller's array at the moment of choosing and Cancel does not
    // restore it. Green sits in the second byte, hence 0x0000FF00.
    EXPECT_EQ(d.colors[3], 0x0000FF00u);
}

TEST(TEnvSetForm, HelpAsksForItsTopicAndStaysOpen)
{
    Dialog d;
    d.open();
    d.form->show();
    // The spy has to be connected before the click, since it records just the signals emitted
    // after that.
    QSignalSpy help(d.form.get(), &TEnvSetForm::helpRequested);
    d.button("Button3")->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toString(), "SetEnv");
    EXPECT_TRUE(d.form->isVisible());
    EXPECT_FALSE(d.registry.keyExists());
}
