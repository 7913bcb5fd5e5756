// The settings dialog as the main window opens it from KE1, and the uninstall command U1.
#include "AppTestSupport.h"

#include "settings/WindowStyle.h"
#include "settings/ui/HelpWindow.h"
#include "settings/ui/TEnvSetForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Drives a real main window, presses widgets found by object name, and then checks three places:
// the live window, the values in the Quillmap store, and the boxes and beeps recorded by the
// window's prompt. Settings written before a TestWindow is created are the ones it starts with, so
// tests that need a start state store it first. The dialog tests go through withSettingsDialog,
// whose callback acts while the dialog is open; results are mostly checked after it has closed.
// The uninstall tests queue their answers before triggering the command, and compare whole store
// files to see what was left alone or removed.
const QString Env = QStringLiteral("Env");

// Opens the store anew on each call, so it sees what is stored at that moment. A value that was
// never stored compares equal to an empty string.
QString env(const QString& name) { return Registry(QStringLiteral("Quillmap")).readString(Env, name); }

// The expectation is non-fatal because a helper that returns a value cannot use ASSERT. Callers
// dereference the result directly, so the name and the widget type must both match.
template <class T> T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs KE1 and `use` on the dialog while it is open; a dialog `use` leaves open is cancelled.
void withSettingsDialog(TestWindow& w, const std::function<void(TEnvSetForm&)>& use)
{
    // Tells "the callback ran" from "nothing opened"; without it, a command that opens no dialog
    // would skip the expectations inside `use` and still pass.
    bool opened = false;
    // Queued before the command is triggered, because trigger() does not return until the dialog
    // closes. The zero timer fires inside the dialog's own event loop. Capturing locals by
    // reference works for the same reason: this function is still waiting in trigger() when the
    // callback runs.
    QTimer::singleShot(0, w.window.get(), [&] {
        auto* form = qobject_cast<TEnvSetForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        opened = true;
        use(*form);
        // A callback that clicked Button1 has already hidden the dialog. One that only looked at
        // fields leaves it open, and trigger() would then wait forever.
        if (form->isVisible())
            form->reject();
    });
    w.command(Command::OpenSettings)->trigger();
    EXPECT_TRUE(opened) << "KE1 opened no settings dialog";
}

void selectSlot(TEnvSetForm& form, int slot) { child<QListWidget>(form, "WindowCustomizeList")->setCurrentRow(slot); }

// An unreadable or absent file gives the same empty array as an empty file, so tests that care
// about existence ask QFile::exists instead.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TQmapMainSettings, FirstStartOffersTheWindows98StyleAndOkStoresIt)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    withSettingsDialog(w, [](TEnvSetForm& form) {
        EXPECT_TRUE(child<QCheckBox>(form, "Win98Check")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(form, "FullChangeCheck")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, "InspectorDispCheck")->isChecked());
        EXPECT_EQ(child<QLineEdit>(form, "ArchTrayWidthEdit")->text(), "100");
        EXPECT_EQ(child<QLineEdit>(form, "PageOffsetEdit")->text(), "100");
        // Accepts the dialog untouched, so the values stored below are the defaults that it
        // displayed.
        child<QPushButton>(form, "Button1")->click();
    });
    EXPECT_EQ(env(QStringLiteral("Win98UI")), "1");
    EXPECT_EQ(env(QStringLiteral("FullChange")), "1");
    EXPECT_EQ(env(QStringLiteral("InspectorDisp")), "0");
    EXPECT_EQ(env(QStringLiteral("PageOffset")), "100");
    EXPECT_EQ(env(QStringLiteral("ArchTrayWidth")), "100");
    EXPECT_TRUE(w.prompt.events().empty());
}

TEST(TQmapMainSettings, OkChangesTheFullChangeModeAndThePageSizeAtOnce)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    // Establishes the starting mode; otherwise the later check for false could pass without the
    // dialog having changed anything.
    ASSERT_TRUE(w.fullChangeMode());
    withSettingsDialog(w, [](TEnvSetForm& form) {
        child<QCheckBox>(form, "FullChangeCheck")->setChecked(false);
        child<QLineEdit>(form, "PageOffsetEdit")->setText(QStringLiteral("30"));
        child<QPushButton>(form, "Button1")->click();
    });
    EXPECT_FALSE(w.fullChangeMode());
    EXPECT_EQ(w.pageSize(), 30);
    // The page size is part of both button captions, so they have to be rebuilt on OK along with
    // the size itself.
    EXPECT_EQ(child<QPushButton>(*w, "PrevButton")->text(), QStringLiteral("前の30を表示(&P)"));
    EXPECT_EQ(child<QPushButton>(*w, "NextButton")->text(), QStringLiteral("次の30を表示(&N)"));
    EXPECT_EQ(env(QStringLiteral("FullChange")), "0");
    EXPECT_EQ(env(QStringLiteral("PageOffset")), "30");
}

TEST(TQmapMainSettings, TheTraySizeIsShownAndTakenAtOnce)
{
    // 80 differs from the default of 100, so the tray width and the field below can show it only
    // by reading the store.
    Registry(QStringLiteral("Quillmap")).writeString(Env, QStringLiteral("ArchTrayWidth"), QStringLiteral("80"));
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    QWidget* tray = child<QWidget>(*w, "ArchTray");
    ASSERT_EQ(tray->maximumWidth(), 80);
    withSettingsDialog(w, [](TEnvSetForm& form) {
        QLineEdit* field = child<QLineEdit>(form, "ArchTrayWidthEdit");
        EXPECT_EQ(field->text(), "80");
        field->setText(QStringLiteral("150"));
        child<QPushButton>(form, "Button1")->click();
    });
    EXPECT_EQ(tray->maximumWidth(), 150);
    // Equal minimum and maximum pin the tray to one width, so both must move from 80 to 150.
    EXPECT_EQ(tray->minimumWidth(), 150);
    EXPECT_EQ(env(QStringLiteral("ArchTrayWidth")), "150");
}

TEST(TQmapMainSettings, WithTheTrayBelowTheListTheFieldShowsTheStoredWidthAndOkKeepsIt)
{
    freshOwnSettings();
    Registry(QStringLiteral("Quillmap")).writeString(Env, QStringLiteral("ArchTrayWidth"), QStringLiteral("100"));
    const QString download = sandboxDir() + QStringLiteral("/download/");
    Registry(QStringLiteral("Tidewire")).writeString(Env, QStringLiteral("DownloadFolder"), download);
    // The file name matches the record in the listing, and the folder matches the stored
    // DownloadFolder. Together they let the first row's file be found and shown in the tray.
    writeSandboxFile(QStringLiteral("download/first.lzh"), "archive");
    const QString listing = writeListing(QStringLiteral("logs/tray.log"), {listingLine(1, "first.lzh", 100)});
    TestWindow w({listing});
    ASSERT_TRUE(w.showAndSettle());
    // The viewer starts closed: the first row's file shows below the list.
    QWidget* tray = child<QWidget>(*w, "ArchTray");
    // The tray appears some time after the window has settled, so the test polls for up to 5000 ms
    // before it measures the height.
    ASSERT_TRUE(waitFor([&] { return tray->isVisible(); }, 5000));
    const int trayHeight = tray->height();
    withSettingsDialog(w, [](TEnvSetForm& form) {
        EXPECT_EQ(child<QLineEdit>(form, "ArchTrayWidthEdit")->text(), "100");
        // Changes an unrelated field, so OK has something to store while the tray size must stay
        // as it was.
        child<QLineEdit>(form, "PageOffsetEdit")->setText(QStringLiteral("30"));
        child<QPushButton>(form, "Button1")->click();
    });
    EXPECT_EQ(env(QStringLiteral("ArchTrayWidth")), "100");
    EXPECT_EQ(env(QStringLiteral("PageOffset")), "30");
    EXPECT_EQ(tray->height(), trayHeight) << "only the page size was changed";
}

TEST(TQmapMainSettings, HelpOpensAtTheSettingsTopic)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    // Stays empty when no visible help window is found, which makes both checks at the end fail.
    QUrl shown;
    withSettingsDialog(w, [&](TEnvSetForm& form) {
        child<QPushButton>(form, "Button3")->click();
        // Help is a separate top-level window and not a child of the dialog, so it is searched for
        // among the application's top-level widgets. The search runs inside the callback, while
        // both are open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<HelpWindow*>(top); help && help->isVisible())
                shown = help->currentPage();
        EXPECT_TRUE(form.isVisible()) << "help leaves the dialog open";
    });
    EXPECT_EQ(shown.fragment(), "SetEnv");
    EXPECT_EQ(shown.fileName(), "settings.html");
}

TEST(TQmapMainSettings, StoredPageSizeOfZeroStartsAtTheDefault)
{
    Registry(QStringLiteral("Quillmap")).writeString(Env, QStringLiteral("PageOffset"), QStringLiteral("0"));
    TestWindow w;
    // Checked without showing the window: the stored 0 has already been replaced by 100 during
    // construction, and the caption and the dialog field follow the replaced value.
    EXPECT_EQ(w.pageSize(), 100);
    EXPECT_EQ(child<QPushButton>(*w, "NextButton")->text(), "次の100を表示(&N)");
    withSettingsDialog(w,
                       [](TEnvSetForm& form) { EXPECT_EQ(child<QLineEdit>(form, "PageOffsetEdit")->text(), "100"); });
}

TEST(TQmapMainSettings, OkStylesTheDataListAfterTheActiveTab)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    auto* tabs = child<QTabBar>(*w, "TabControl1");
    ASSERT_EQ(tabs->count(), 1);
    // Adds a second tab straight to the tab bar, giving index 1 for the search case without
    // running a search.
    tabs->addTab(QStringLiteral("検索"));
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
    struct Case {
        int tab;
        QColor listBackground;
    } cases[] = {{1, red}, {0, blue}};
    bool first = true;
    for (const Case& c : cases) {
        // The tab is switched before the dialog opens, since OK picks the list's style from the
        // tab that is active then.
        tabs->setCurrentIndex(c.tab);
        withSettingsDialog(w, [&](TEnvSetForm& form) {
            if (first) {
                // Slot 2 (search list) red, slot 1 (data list) blue, slot 3 (viewer) green,
                // the inspector's font 13 pt.
                for (const auto& [slot, color] : {std::pair{2, red}, std::pair{1, blue}, std::pair{3, green}}) {
                    selectSlot(form, slot);
                    // The answer is queued before the click that asks for it, and the slot is
                    // selected before both, because the colour button acts on the selected row.
                    w.prompt.queueColor(color);
                    child<QPushButton>(form, "WindowColorButton")->click();
                }
                selectSlot(form, 0);
                QFont inspectorFont(QStringLiteral("IPAGothic"));
                inspectorFont.setPointSize(13);
                w.prompt.queueFont(inspectorFont);
                child<QPushButton>(form, "Button5")->click();
            }
            child<QPushButton>(form, "Button1")->click();
        });
        first = false;
        // w.tray() is the data list; the widget named "ArchTray" below is a different one and
        // takes the viewer's green.
        EXPECT_EQ(w.tray().palette().color(QPalette::Base), c.listBackground) << "tab " << c.tab;
        EXPECT_EQ(w.explEdit().palette().color(QPalette::Base), green);
        EXPECT_EQ(child<QWidget>(*w, "ArchTray")->palette().color(QPalette::Base), green);
        EXPECT_EQ(w.inspector().font().pointSize(), 13);
    }
}

TEST(TQmapMainSettings, ColoursAreStoredAsSignedCodes)
{
    {
        // The window lives in an inner block because the colours reach the store when it is
        // destroyed: Color1 is absent at the end of the block and present right after it.
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        withSettingsDialog(w, [&](TEnvSetForm& form) {
            selectSlot(form, 1);
            w.prompt.queueColor(QColor(255, 0, 0));
            child<QPushButton>(form, "WindowColorButton")->click();
            selectSlot(form, 3);
            w.prompt.queueColor(QColor(0, 255, 0));
            // Two answers are queued in the order of the clicks: green for the background, then
            // (1, 2, 3) for the font.
            w.prompt.queueColor(QColor(1, 2, 3));
            child<QPushButton>(form, "WindowColorButton")->click();
            child<QPushButton>(form, "WindowFontColorButton")->click();
            // Applies to the selected slot 3 and discards both colours just chosen there, while
            // slot 1 keeps its red.
            child<QPushButton>(form, "DefaultColorButton")->click();
            // Cancelled: the colour choices stay and are stored with the window.
        });
        EXPECT_FALSE(Registry(QStringLiteral("Quillmap")).valueExists(Env, QStringLiteral("Color1")));
    }
    EXPECT_EQ(env(QStringLiteral("Color1")), "255");
    // Kept as a signed 32-bit number: the same bits read as unsigned would be 2147483653.
    EXPECT_EQ(env(QStringLiteral("Color3")), "-2147483643");
    EXPECT_EQ(env(QStringLiteral("Font3Color")), "-2147483640");
    EXPECT_EQ(env(QStringLiteral("Win98UI")), ""); // the dialog was cancelled
}

// ---- uninstall -----------------------------------------------------------------------------

namespace {

const QString Confirm1 = QStringLiteral("クイルマップのレジストリ情報を削除します。よろしいですか");
const QString Confirm2 = QStringLiteral("本当に削除してよろしいですか。削除後、クイルマップは終了します");
const QString Done = QStringLiteral("レジストリ情報を削除しました。ファイルの削除は自分で行ってください");

// A settings store with values and nested subkeys, and Tidewire's beside it.
void fillStores()
{
    Registry own(QStringLiteral("Quillmap"));
    // 40 and the switched-off FullChange differ from the defaults of 100 and on, so a test can
    // tell whether these values survived.
    own.writeString(Env, QStringLiteral("PageOffset"), QStringLiteral("40"));
    own.writeString(Env, QStringLiteral("FullChange"), QStringLiteral("0"));
    own.writeString(Env, QStringLiteral("Color1"), QStringLiteral("255"));
    own.writeString(QStringLiteral("Toolbar1"), QStringLiteral("Docked"), QStringLiteral("1"));
    // Slashes separate nested subkeys, so removal has to reach several levels down and not just
    // the top one.
    own.writeString(QStringLiteral("Toolbar1/Inner/Deep"), QStringLiteral("x"), QStringLiteral("1"));
    Registry(QStringLiteral("Tidewire")).writeString(Env, QStringLiteral("LogFolder"), QStringLiteral("/logs"));
}

} // namespace

TEST(TQmapMainUninstall, EitherCancelLeavesTheSettingsAndTheProgram)
{
    for (int cancelAt : {1, 2}) {
        fillStores();
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        const QString file = Registry(QStringLiteral("Quillmap")).filePath();
        const QByteArray before = fileBytes(file);
        // Cancelling at the second question needs an Ok for the first, so the queue holds Ok,
        // Cancel; cancelling at the first needs just Cancel.
        if (cancelAt == 2)
            w.prompt.queueAnswer(BoxAnswer::Ok);
        w.prompt.queueAnswer(BoxAnswer::Cancel);
        w.command(Command::Uninstall)->trigger();
        EXPECT_EQ(fileBytes(file), before) << "cancel at " << cancelAt;
        EXPECT_TRUE(w->isVisible()) << "cancel at " << cancelAt;
        const QStringList asked = cancelAt == 1 ? QStringList{Confirm1} : QStringList{Confirm1, Confirm2};
        EXPECT_EQ(w.prompt.boxTexts(), asked);
        const std::vector<BeepKind> beeps =
            cancelAt == 1 ? std::vector{BeepKind::Warning} : std::vector{BeepKind::Warning, BeepKind::Question};
        EXPECT_EQ(w.prompt.beeps(), beeps);
        EXPECT_EQ(w.pageSize(), 40);
        // The window goes before the settings are reset, because its destruction writes to the
        // store and would leave values behind for the next round.
        w.window.reset();
        freshOwnSettings();
    }
}

TEST(TQmapMainUninstall, ConfirmedRemovesTheStoreAndTheNextStartRunsOnDefaults)
{
    fillStores();
    const Registry tidewire(QStringLiteral("Tidewire"));
    const QString ownFile = Registry(QStringLiteral("Quillmap")).filePath();
    {
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        // Taken after the window wrote its own path into Tidewire's values at creation.
        const QByteArray tidewireAtStart = fileBytes(tidewire.filePath());
        w.prompt.queueAnswer(BoxAnswer::Ok);
        w.prompt.queueAnswer(BoxAnswer::Ok);
        w.command(Command::Uninstall)->trigger();
        EXPECT_EQ(w.prompt.boxTexts(), (QStringList{Confirm1, Confirm2, Done}));
        EXPECT_EQ(w.prompt.beeps(), (std::vector{BeepKind::Warning, BeepKind::Question, BeepKind::Information}));
        const auto boxes = w.prompt.boxes();
        // Fatal, because the checks below index the boxes 0 to 2.
        ASSERT_EQ(boxes.size(), 3u);
        // Both questions are confirmation boxes; the first sounds the exclamation beep.
        for (const size_t i : {0u, 1u}) {
            EXPECT_EQ(boxes[i].box, BoxKind::Confirmation) << i;
            EXPECT_EQ(boxes[i].buttons, BoxButtons::OkCancel) << i;
        }
        EXPECT_EQ(boxes[2].buttons, BoxButtons::Ok);
        EXPECT_EQ(boxes[2].box, BoxKind::Information);
        EXPECT_FALSE(QFile::exists(ownFile));
        EXPECT_FALSE(w->isVisible()) << "the window closes";
        EXPECT_EQ(fileBytes(tidewire.filePath()), tidewireAtStart);
        EXPECT_EQ(tidewire.readString(Env, QStringLiteral("LogFolder")), "/logs");
    }
    EXPECT_FALSE(QFile::exists(ownFile)) << "the destruction wrote settings after uninstalling";

    TestWindow next;
    ASSERT_TRUE(next.showAndSettle());
    EXPECT_EQ(next.pageSize(), 100);
    EXPECT_TRUE(next.fullChangeMode());
    // The removed store held 255 as Color1, so a list background at the default shows that the old
    // colour was not picked up.
    EXPECT_EQ(next.tray().palette().color(QPalette::Base), settings::colorFromCode(settings::WindowBackgroundColor));
    const Registry own(QStringLiteral("Quillmap"));
    // Toolbar1 and its nested subkeys are gone as well.
    EXPECT_EQ(own.subkeys(), QStringList{"Env"});
    // Created again by the start; nothing of the removed store came back.
    EXPECT_EQ(env(QStringLiteral("Ver")), "20106");
    for (const char* gone : {"PageOffset", "FullChange", "Color1"})
        EXPECT_FALSE(own.valueExists(Env, QString::fromLatin1(gone))) << gone;
}
