// The main window's creation, first show, close and destruction against the settings store.
#include "AppTestSupport.h"
#include "support/ScopedEnv.h"

#include "app/frame/WindowPlace.h"
#include "comms/CommsMessages.h"
#include "platform/NamedMutex.h"
#include "platform/WindowBus.h"
#include "session/ListingRescue.h"
#include "settings/Settings.h"
#include "support/Printers.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// Settings come back as text whatever type they were written with, so numbers and switches are
// compared in their stored form: a width as "500", a switch as "0" or "1".
QString env(const Registry& r, const QString& name) { return r.readString(QStringLiteral("Env"), name); }

QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

} // namespace

TEST(TQmapMainLifecycle, FirstStartWithoutSettings)
{
    // The default size and corner expected below need a screen larger than 500 by 400. The
    // assertions end the test here on a smaller one, where the later failures would say nothing
    // about the defaults.
    const QSize screen = screenSize();
    ASSERT_GT(screen.width(), 500);
    ASSERT_GT(screen.height(), 400);
    {
        // The inner block ends the window's life before the stored layout is read. Moving the
        // checks after the block into it would read the settings before destruction has written
        // them.
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        EXPECT_EQ(w->width(), 500);
        EXPECT_EQ(w->height(), 400);
        // The corner is reckoned with 600 across, not with the window's width of 500. On a 1920 by
        // 1080 screen it is (660, 340), which is 50 pixels left of the centred 710.
        EXPECT_EQ(w->geometry().topLeft(), QPoint((screen.width() - 600) / 2, (screen.height() - 400) / 2));
        const std::array<int, 8> widths{300, 100, 100, 50, 50, 50, 100, 50};
        EXPECT_EQ(w.tray().columnWidths(), widths);
        EXPECT_TRUE(w->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isVisible());
        EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("InspectorPanel"))->isVisible());
        // "FullChange" defaults to true, so the viewer starts closed and the list shows.
        EXPECT_FALSE(w.explEdit().isVisible());
        EXPECT_TRUE(w.tray().isVisible());
        EXPECT_FALSE(w.command(Command::ToggleViewer)->isChecked());
        EXPECT_TRUE(w.prompt.events().empty());

        // These values are read while the window still lives, so they show what the start itself
        // writes. It writes under two keys: its own version, and its program path and use switch
        // under Tidewire's key.
        const Registry own(QStringLiteral("Quillmap"));
        EXPECT_EQ(env(own, "Ver"), "20106");
        const Registry tidewire(QStringLiteral("Tidewire"));
        EXPECT_EQ(env(tidewire, "Qmap"), "/opt/quillmap/bin/quillmap");
        EXPECT_EQ(env(tidewire, "QmapUse"), "1");
    }
    // Destruction stores the layout and the styles.
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(env(own, "Width"), "500");
    EXPECT_EQ(env(own, "Height"), "400");
    EXPECT_EQ(env(own, "Left"), QString::number((screen.width() - 600) / 2));
    EXPECT_EQ(env(own, "Top"), QString::number((screen.height() - 400) / 2));
    EXPECT_EQ(env(own, "InspectorWidth"), "180");
    EXPECT_EQ(env(own, "ExplEditDisp"), "0");
    // An absent value matters here: a closed viewer leaves no split height to store. The split
    // mode test below expects the same value to exist once the viewer is open.
    EXPECT_FALSE(own.valueExists(QStringLiteral("Env"), QStringLiteral("FileTrayHeight"))); // viewer closed
    const QStringList widths{"300", "100", "100", "50", "50", "50", "100", "50"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(env(own, QStringLiteral("ColumnWidth%1").arg(c)), widths[c]) << c;
    for (int i = 0; i < 4; ++i) {
        // The text is 0x80000005 read as a signed 32-bit number, -2147483648 + 5, and so stands
        // for system colour 5 and not for a fixed colour. The font colour below is built the same
        // way with 8. What is stored is the reference to the system colour, not the colour it
        // resolves to.
        EXPECT_EQ(env(own, QStringLiteral("Color%1").arg(i)), "-2147483643") << i;
        EXPECT_EQ(env(own, QStringLiteral("Font%1Color").arg(i)), "-2147483640") << i;
        EXPECT_EQ(env(own, QStringLiteral("Font%1Name").arg(i)), "ＭＳ ゴシック") << i;
        EXPECT_EQ(env(own, QStringLiteral("Font%1Size").arg(i)), "9") << i;
        EXPECT_EQ(env(own, QStringLiteral("Font%1Style").arg(i)), "0") << i;
    }
}

TEST(TQmapMainLifecycle, StoredValuesAreRestoredAndLimitedByTheScreen)
{
    const QSize screen = screenSize();
    {
        Registry own(QStringLiteral("Quillmap"));
        // Both sizes are too large, the width by being the full screen width and the height by 100
        // more than the screen's. Each comes back as the screen's size less 30, so a stored 1920
        // on a 1920 wide screen gives 1890.
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Width"), screen.width());
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Height"), screen.height() + 100);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Left"), 7);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Top"), 9);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("ColumnWidth3"), 77);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("PageOffset"), 25);
        // Red sits in the lowest byte of a stored colour and blue in the third, the reverse of the
        // usual RRGGBB notation. 0x000000FF is therefore expected as QColor(255, 0, 0), and
        // 0x00FF0000 as QColor(0, 0, 255).
        own.writeColor(QStringLiteral("Env"), QStringLiteral("Color1"), 0x000000FF);
        own.writeColor(QStringLiteral("Env"), QStringLiteral("Font1Color"), 0x00FF0000);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Font1Size"), 12);
        // The two style bits together make 3, and the list is expected both bold and italic. As
        // they are set at once, this test does not tell which bit is which.
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Font1Style"), 1 | 2);
    }
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    EXPECT_EQ(w->width(), screen.width() - 30);
    EXPECT_EQ(w->height(), screen.height() - 30);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(7, 9));
    EXPECT_EQ(w.tray().columnWidths()[3], 77);
    // One stored number drives three things: the captions of both paging buttons and the page size
    // itself. Checking them together catches a caption that no longer agrees with the paging.
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("PrevButton"))->text(), "前の25を表示(&P)");
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("NextButton"))->text(), "次の25を表示(&N)");
    EXPECT_EQ(w.pageSize(), 25);
    // Slot 1 styles the data list: red background (0x000000FF), blue text, bold italic 12 pt.
    EXPECT_EQ(w.tray().palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(w.tray().palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(w.tray().font().pointSize(), 12);
    EXPECT_TRUE(w.tray().font().bold());
    EXPECT_TRUE(w.tray().font().italic());
    // System colour 5 is the window background of the palette.
    EXPECT_EQ(w.explEdit().palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));
}

// With no ExplEditDisp stored, the viewer's first state follows FullChange: closed under the full
// switch, as the first start shows, and open beside the list in split mode.
TEST(TQmapMainLifecycle, SplitModeWithoutStoredViewerStateOpensTheViewer)
{
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("FullChange"), false);
    }
    {
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        EXPECT_TRUE(w.explEdit().isVisible());
        EXPECT_TRUE(w.tray().isVisible());
        EXPECT_TRUE(w.command(Command::ToggleViewer)->isChecked());
    }
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(env(own, "ExplEditDisp"), "1");
    // The height depends on how the splitter was laid out, so the test asks whether it was stored
    // and not for a number.
    EXPECT_TRUE(own.valueExists(QStringLiteral("Env"), QStringLiteral("FileTrayHeight")));
}

TEST(TQmapMainLifecycle, ClosingWritesTheListingBackAndStoresSettings)
{
    // A quoted line, a blank line and a short uploader ID: the write-back is the canonical form.
    const QString path = writeListing(
        QStringLiteral("logs/close.log"),
        {cp932::fromUnicode(u"＞") + listingLine(3, "THREE.LZH", 300, 3, false, "ABC00003", "97/01/03"), "",
         "   2  ABC 97/01/02     200    2 B TWO.LZH", listingLine(1, QStringLiteral("ワン.LZH"), 100, 1, true)});
    // The bytes are kept from before the window opens. The input is deliberately not in canonical
    // form, because a file that was already canonical would look the same whether or not closing
    // had rewritten it.
    const QByteArray before = readAll(path);
    {
        TestWindow w({path});
        ASSERT_TRUE(w.showAndSettle());
        // Four lines went in and three rows come out: the blank line gets no row, while the quoted
        // line and the one with the short uploader ID both count as entries.
        ASSERT_EQ(w.tray().rowCount(), 3);
        ASSERT_TRUE(w->close());
        // Closing releases the listing at once, though the window object lives on to the end of
        // the block. The row count and the table must both drop to nothing.
        EXPECT_EQ(w.tray().rowCount(), 0);
        EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    }
    const QByteArray after = readAll(path);
    EXPECT_NE(after, before);
    // The order 3, 2, 1 of the file is kept. The quote mark before entry 3 and the blank line are
    // gone, and entry 2 is laid out in the same columns as the others.
    EXPECT_EQ(after,
              listingLine(3, "THREE.LZH", 300, 3, false, "ABC00003", "97/01/03") + "\r\n"
                  + listingLine(2, "TWO.LZH", 200, 2, false, "ABC", "97/01/02") + "\r\n"
                  + listingLine(1, QStringLiteral("ワン.LZH"), 100, 1, true) + "\r\n");
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(env(own, "Width"), "500");
}

TEST(TQmapMainLifecycle, NoSettingIsWrittenOnceTheKeyIsGone)
{
    // This handle outlives the window so that it can look at the key after both close and
    // destruction, the two moments at which settings might be written again.
    Registry own(QStringLiteral("Quillmap"));
    {
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        // The start must have created the key first. Without this check the test would also pass
        // if the window had never stored anything, and the deletion would prove nothing.
        ASSERT_TRUE(own.keyExists());
        own.deleteKey();
        ASSERT_FALSE(own.keyExists());
        ASSERT_TRUE(w->close());
    }
    EXPECT_FALSE(own.keyExists());
    EXPECT_TRUE(own.valueNames(QStringLiteral("Env")).isEmpty());
}

TEST(TQmapMainLifecycle, AFailedWriteBackAtCloseAsksWhereTheListingGoes)
{
    const QString elsewhere = sandboxDir() + QStringLiteral("/elsewhere.log");
    const QString noFolder = sandboxDir() + QStringLiteral("/no/such/folder/x.log");
    using Choice = std::vector<int>;
    // One way through the question box. A choice is the index of a button in the captions checked
    // below: 0 saves elsewhere, 1 quits without saving, 2 stays. In the last case 0 leads to a
    // save into a missing folder, the box comes up again, and 2 keeps the window open, which makes
    // two boxes.
    struct Case {
        const char* name;
        Choice choices;          // the answers of the box, in order
        QStringList saveAnswers; // the save dialog's answers ("" cancels)
        bool closes;
        bool savedElsewhere;
        int boxes;
    };
    const Case cases[] = {
        {"stay", {2}, {}, false, false, 1},
        {"close without writing it back", {1}, {}, true, false, 1},
        {"save elsewhere", {0}, {elsewhere}, true, true, 1},
        {"a cancelled save dialog asks again", {0, 1}, {QString()}, true, false, 2},
        {"a failed save elsewhere asks again", {0, 2}, {noFolder}, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is shared by the cases, so one left by an earlier case would pass for a save
        // made by this one.
        QFile::remove(elsewhere);
        const QString path = writeListing(QStringLiteral("gone/keep.log"), {listingLine(1, "ONE.LZH"), ""});
        TestWindow w({path});
        ASSERT_TRUE(w.showAndSettle());
        ASSERT_EQ(w.tray().rowCount(), 1);
        // The folder disappears: the listing cannot be written back.
        ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());
        for (int answer : c.choices)
            w.prompt.queueChoice(answer);
        // An empty string in the table stands for a cancelled dialog and is queued as nullopt, so
        // that it isn't taken for a file with an empty name.
        for (const QString& answer : c.saveAnswers)
            w.prompt.queueSaveFile(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));

        EXPECT_EQ(w->close(), c.closes);
        // Nothing left over means that the box and the dialog came up as often as the case
        // foresees. A window that gave up early would leave an answer in the queue.
        EXPECT_EQ(w.prompt.pendingAnswers(), 0);
        EXPECT_EQ(w.prompt.invalidAnswers(), 0);
        EXPECT_EQ(w.prompt.count(RecordingPrompt::EventKind::Choice), c.boxes);
        EXPECT_EQ(w.prompt.count(RecordingPrompt::EventKind::Box), 0);
        // Event 0 is the beep and event 1 the box it announces. The use of at() turns a missing
        // box into an exception instead of a read past the end.
        const auto& first = w.prompt.events().at(1);
        EXPECT_EQ(w.prompt.events().at(0).beep, BeepKind::Error);
        ASSERT_EQ(first.kind, RecordingPrompt::EventKind::Choice);
        EXPECT_EQ(first.box, BoxKind::Error);
        EXPECT_EQ(first.captions, (QStringList{"別の場所に保存(&S)", "保存せずに終了(&Q)", "ｷｬﾝｾﾙ"}));
        // The box says what failed and why: the writer's text with the log's path.
        EXPECT_TRUE(first.text.startsWith("ﾗｲﾌﾞﾗﾘﾘｽﾄを書き戻せませんでした。\n")) << first.text.toStdString();
        EXPECT_TRUE(first.text.contains(QDir::toNativeSeparators(path))) << first.text.toStdString();
        if (!c.saveAnswers.isEmpty()) {
            const auto dialogs = std::count_if(w.prompt.events().begin(), w.prompt.events().end(), [](const auto& e) {
                return e.kind == RecordingPrompt::EventKind::SaveFile;
            });
            EXPECT_EQ(dialogs, 1);
            for (const auto& e : w.prompt.events()) {
                if (e.kind == RecordingPrompt::EventKind::SaveFile) {
                    // The dialog starts in the home folder with the listing's own file name, since
                    // the folder the listing came from no longer exists.
                    EXPECT_EQ(e.initial, QDir::homePath() + QStringLiteral("/keep.log"));
                }
            }
        }
        // Of the cases above, this picks the one whose save was tried and failed. The number of
        // choices is tested first because front() needs a non-empty list: any new case with two
        // choices must also have a save answer.
        if (c.choices.size() > 1 && !c.saveAnswers.front().isEmpty()) {
            const auto& again = w.prompt.events().back();
            EXPECT_TRUE(again.text.startsWith("ﾗｲﾌﾞﾗﾘﾘｽﾄを別の場所に保存できませんでした。\n"))
                << again.text.toStdString();
            EXPECT_TRUE(again.text.contains(QDir::toNativeSeparators(noFolder))) << again.text.toStdString();
        }
        // Staying keeps the listing open, so nothing is lost; leaving releases it.
        EXPECT_EQ(w.session().table().MaxDataNo(), c.closes ? 0 : 1);
        EXPECT_EQ(w.tray().rowCount(), c.closes ? 0 : 1);
        // The saved copy holds one line although the source also had a blank one, so saving
        // elsewhere writes the same form as a normal write-back. In the other cases nothing may be
        // found there.
        EXPECT_EQ(readAll(elsewhere), c.savedElsewhere ? listingLine(1, "ONE.LZH") + "\r\n" : QByteArray());
        // A failed write-back must not bring the removed folder or file back by itself. The step
        // below creates the folder again on purpose.
        EXPECT_FALSE(QFileInfo::exists(path));
        if (!c.closes) {
            // Once the folder is back, closing writes it.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            EXPECT_TRUE(w->close());
            EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
        }
    }
    QFile::remove(elsewhere);
}

// What a menu or toolbar shows, item by item: "-" for a separator, else the form name, the
// caption, the keys, the reservation kind and "off" for a disabled item; hidden items not at all.
QStringList shownItems(const QList<QAction*>& actions, bool toolbar = false)
{
    QStringList shown;
    for (QAction* a : actions) {
        // An action's visible flag is its own and does not depend on its menu being open, so the
        // lists can be read without popping anything up.
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            shown << QStringLiteral("-");
            continue;
        }
        // Toolbar buttons are known to the user by their tool tips, so these take the caption's
        // place. An empty tip leaves two spaces in a row, as in the entry "FDownPADMakeButton
        // kind 2 off".
        QString item = a->objectName() + u' ' + (toolbar ? a->toolTip() : a->text());
        // shortcut() gives just the first key of an action. One with several, such as Open1 with
        // Return and Enter, shows the first here and has to be checked through shortcuts().
        if (!a->shortcut().isEmpty())
            item += u' ' + a->shortcut().toString();
        if (a->data().isValid())
            item += QStringLiteral(" kind %1").arg(a->data().toInt());
        if (!a->isEnabled())
            item += QStringLiteral(" off");
        shown << item;
    }
    return shown;
}

TEST(TQmapMainLifecycle, TheMenusPopupsAndToolbarShowEachCommandWhereTheUserLooksForIt)
{
    // The window is made but not shown: the menus, their captions and which items are enabled are
    // compared as they stand after construction.
    TestWindow w;
    QStringList bar;
    std::vector<QStringList> menus;
    for (QAction* m : w->menuBar()->actions()) {
        // Each entry of the bar must carry a menu, as the pointer is used unchecked. A plain
        // action added to the bar would crash this loop, not fail an expectation.
        bar << m->menu()->objectName() + u' ' + m->text();
        menus.push_back(shownItems(m->menu()->actions()));
    }
    EXPECT_EQ(
        bar,
        (QStringList{"File1 ﾌｧｲﾙ(&F)", "Edit1 編集(&E)", "Disp1 表示(&D)", "Setting1 設定(&S)", "Help1 ﾍﾙﾌﾟ(&H)"}));
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus[0],
              (QStringList{"OrganizeLFDMenuItem 説明文ﾌｧｲﾙの整理(&E) off", "-", "CloseMenuItem ｸｲﾙﾏｯﾌﾟの終了(&X)"}));
    EXPECT_EQ(
        menus[1],
        (QStringList{"DownPADMakeMenuItem ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&P) Ctrl+D kind 0",
                     "PADF1 ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F) Ctrl+G kind 2",
                     "ExplDownPADMenuItem 説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&E) Ctrl+Shift+D kind 1",
                     "ClearPADMenuItem PAD予約のｸﾘｱ(&R) Del", "-", "KPADX1 PAD吐き出し(&X) Ctrl+P",
                     "KPADD1 PAD編集(&D) Ctrl+E", "-", "MakeIntroductionMenuItem 紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C) Ctrl+C",
                     "-", "Find1 検索(&S) Ctrl+F"}));
    EXPECT_EQ(menus[2],
              (QStringList{"NIFInspDispMenuItem NIFTYｲﾝｽﾍﾟｸﾀ(&N) I", "ExplEditDispMenuItem 説明文ﾋﾞｭｰﾜ(&E) V",
                           "ToolBarDispMenuItem ﾂｰﾙﾊﾞｰ(&T)"}));
    EXPECT_EQ(menus[3], (QStringList{"KE1 環境設定(&E)...", "U1 ｱﾝｲﾝｽﾄｰﾙ(&U)"}));
    EXPECT_EQ(menus[4], (QStringList{"Help2 ﾍﾙﾌﾟ(&H)", "About1 ﾊﾞｰｼﾞｮﾝ情報(&A)..."}));

    auto* trayMenu = w->findChild<QMenu*>(QStringLiteral("FileTrayPopupMenu"));
    ASSERT_NE(trayMenu, nullptr);
    // Apart from Open1 these items show no keys, while the Edit menu's items of the same kinds do.
    // In Qt, a key held by two enabled actions whose contexts overlap is ambiguous and triggers
    // neither.
    EXPECT_EQ(
        shownItems(trayMenu->actions()),
        (QStringList{"Open1 開く Return", "KPADP1 ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&P) kind 0",
                     "PADF2 ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F) kind 2", "KPADE1 説明文ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&E) kind 1",
                     "KPADR1 PAD予約のｸﾘｱ(&R)", "KPADX2 PAD吐き出し(&X)", "-", "KC2 紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)"}));
    EXPECT_EQ(trayMenu->defaultAction()->objectName(), QStringLiteral("Open1"));
    EXPECT_EQ(w.command(Command::OpenExplanation)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}));

    QMenu* viewerMenu = w.explEdit().menu();
    // The copy item has the same Ctrl+C as the Edit menu's MakeIntroductionMenuItem, but it starts
    // disabled and so does not compete for the key. Enabling it without regard to the other would
    // make the key ambiguous.
    EXPECT_EQ(shownItems(viewerMenu->actions()),
              (QStringList{"ExplEditCloseMenuItem 説明文ﾋﾞｭｰﾜを閉じる Return", "KPADP2 ﾀﾞｳﾝﾛｰﾄﾞPAD作成(&P) kind 0",
                           "PADF3 ﾌｫｰﾗﾑからﾀﾞｳﾝﾛｰﾄﾞPAD作成予約(&F) kind 2", "KPADR2 PAD予約のｸﾘｱ(&R)",
                           "K4 ＰＡＤ吐き出し(&X)", "-", "KC1 紹介文をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&C)", "-",
                           "ExplEditCopyMenuItem 選択した文字のｺﾋﾟｰ(&O) Ctrl+C off"}));
    EXPECT_EQ(viewerMenu->defaultAction()->objectName(), QStringLiteral("ExplEditCloseMenuItem"));

    auto* toolbar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(shownItems(toolbar->actions(), true),
              (QStringList{"InspectorDispButton ｲﾝｽﾍﾟｸﾀの表示・非常時", "-", "ToolbarButton973 PAD編集",
                           "ToolbarButton974 PAD吐き出し", "-", "ToolbarButton975 紹介文のｺﾋﾟｰ",
                           "FDownPADMakeButton  kind 2 off", "ToolbarButton977 ﾀﾞｳﾝﾛｰﾄﾞPAD作成予約 kind 0",
                           "ToolbarButton978 説明文取得PAD作成予約 kind 1", "ToolbarButton972 予約のｸﾘｱ", "-",
                           "FindButton 検索"}));

    // The tab keys belong to the window: no menu shows them.
    QStringList windowKeys;
    // These actions are attached to the window itself, which is what makes their keys work
    // although no menu holds them.
    for (QAction* a : w->actions())
        windowKeys << a->objectName() + u' ' + QKeySequence::listToString(a->shortcuts());
    EXPECT_TRUE(windowKeys.contains(QStringLiteral("Page1 Ctrl+Tab"))) << windowKeys.join(u',').toStdString();
    // Qt reports Tab pressed with Shift as Backtab, so the backward key is registered in both
    // spellings.
    EXPECT_TRUE(windowKeys.contains(QStringLiteral("Page2 Ctrl+Shift+Tab; Ctrl+Shift+Backtab")))
        << windowKeys.join(u',').toStdString();

    // The tests in this program find widgets and menus by these object names, so a renamed one
    // would otherwise show up as a null pointer far from its cause. The lookup uses QObject
    // because the names belong to widgets and menus of different classes.
    for (const char* name : {"FileTray", "ExplEdit", "StatusBar", "FilePanel", "TabControl1", "PageContPanel",
                             "InspectorPanel", "NIFTYInspector", "ArchTray", "ProgressBar", "Toolbar1",
                             "FileTrayPopupMenu", "ExplEditMenu", "Splitter1", "Splitter2"})
        EXPECT_NE(w->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(TQmapMainLifecycle, TheToolbarToggleStoresItsState)
{
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    auto* toolbar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    w.command(Command::ToggleToolbar)->trigger();
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(w.command(Command::ToggleToolbar)->isChecked());
    // The value is read while the window is still open: the toggle stores its state at once and
    // does not leave it to destruction.
    EXPECT_EQ(env(Registry(QStringLiteral("Quillmap")), "ToolBarDisp"), "0");
    w.command(Command::ToggleToolbar)->trigger();
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(env(Registry(QStringLiteral("Quillmap")), "ToolBarDisp"), "1");
}

TEST(TQmapMainLifecycle, InspectorWithoutTidewireSaysSoAndStaysClosed)
{
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), true);
    }
    TestWindow w;
    ASSERT_TRUE(w.showAndSettle());
    ASSERT_EQ(w.prompt.boxes().size(), 1u);
    EXPECT_EQ(w.prompt.boxes()[0].text, "Tidewireが起動していません");
    EXPECT_EQ(w.prompt.boxes()[0].box, BoxKind::Information);
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("InspectorPanel"))->isVisible());
    // An opened pane would add its 180 to the width and make it 680. Staying at 500 shows that the
    // window was not widened for a pane that never opened.
    EXPECT_EQ(w->width(), 500);
}

TEST(TQmapMainLifecycle, DuringAutomaticBrowsingCloseHidesTheWindow)
{
    NamedMutex browsing;
    // The named mutex stands for a browsing run in progress. It is created before the window so
    // that the quit command already has its browsing caption and the Escape key when they are
    // checked.
    ASSERT_TRUE(browsing.create(QStringLiteral("hTDWAutoBrowse")));
    const QString path =
        writeListing(QStringLiteral("logs/browse.log"), {cp932::fromUnicode(u"＞") + listingLine(1, "ONE.LZH")});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QAction* close = w.command(Command::Quit);
    EXPECT_EQ(close->text(), "自動観覧を進める(&P)");
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_Escape));
    // The close request saves the listing but keeps the program: the window only hides.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    // The listing is released although the window was merely hidden, so a refused close still does
    // the whole saving part.
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    // Giving up the mutex changes the outcome of the very next close in the same window, so its
    // state is looked up at the close and not remembered from the start.
    browsing.close();
    // Once browsing has ended, closing closes.
    w->show();
    EXPECT_TRUE(w->close());
}

TEST(TQmapMainLifecycle, ClosingWithTheFullSwitchViewerOpenKeepsTheListHeight)
{
    // The full switch hides the list while the viewer shows; what is stored is the height the
    // list takes again in split mode, not the nothing a hidden list has in the splitter.
    int expected = 0;
    {
        TestWindow w;
        ASSERT_TRUE(w.showAndSettle());
        // The case depends on the full switch being the default. In split mode the list would stay
        // visible, and its height could be taken from the splitter directly.
        ASSERT_TRUE(w.fullChangeMode());
        w.command(Command::ToggleViewer)->trigger();
        ASSERT_TRUE(w.explEdit().isVisible());
        ASSERT_FALSE(w.tray().isVisible());
        const QWidget* panel = w->findChild<QWidget*>(QStringLiteral("FilePanel"));
        ASSERT_NE(panel, nullptr);
        // The list gets 200 unless that would leave the viewer less than 50. A panel 320 high
        // gives min(200, 270) = 200, and one 240 high gives min(200, 190) = 190.
        expected = std::min(200, panel->height() - 50);
        ASSERT_GT(expected, 50);
    }
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(env(own, "ExplEditDisp"), "1");
    EXPECT_EQ(env(own, "FileTrayHeight"), QString::number(expected));
}

TEST(TQmapMainLifecycle, TheStoredPlaceIsTheClientAreasAndEveryStartKeepsIt)
{
    // The frame belongs to the window manager: what is stored is the client area's corner, and
    // that is where the next start puts the client area, so the window never creeps.
    {
        Registry own(QStringLiteral("Quillmap"));
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Left"), 40);
        own.writeInteger(QStringLiteral("Env"), QStringLiteral("Top"), 60);
    }
    // Each start reads what the destruction before it stored, so an error would add up. If the
    // frame's corner were stored, a title bar of 30 pixels would take Top from 60 to 30 after one
    // run and to 0 after two.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        {
            TestWindow w;
            ASSERT_TRUE(w.showAndSettle());
            EXPECT_EQ(w->geometry().topLeft(), QPoint(40, 60));
        }
        const Registry own(QStringLiteral("Quillmap"));
        EXPECT_EQ(env(own, "Left"), "40");
        EXPECT_EQ(env(own, "Top"), "60");
    }
}

TEST(TQmapMainLifecycle, APlaceOffEveryScreenComesBackOntoThePrimaryScreen)
{
    // The available area leaves out panels and docks, where the platform reports them, so the
    // expected places are reckoned from what windows may really use and not from the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint stored;
        QPoint expected;
        bool wholly; // the window comes back wholly on the screen
    };
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 before the window's
    // size is taken off. On an area 1920 wide from 0, right() is 1919 and the window comes back at
    // 1420. The last case stays put: 300 of its 500 pixels and its top are still on the screen.
    const Case cases[] = {
        {"far right", {screen.right() + 3000, 40}, {screen.right() + 1 - 500, 40}, true},
        {"above the top", {40, screen.top() - 20}, {40, screen.top() + TitleBarAllowance}, true},
        {"far below", {40, screen.bottom() + 500}, {40, screen.bottom() + 1 - 400}, true},
        {"far up and left", {-3000, -3000}, screen.topLeft() + QPoint(0, TitleBarAllowance), true},
        {"partly off to the left, its top on the screen", {screen.left() - 200, 40}, {screen.left() - 200, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Registry own(QStringLiteral("Quillmap"));
            // Both values are written anew for each case, because the window of the case before
            // stored its own place over them.
            own.writeInteger(QStringLiteral("Env"), QStringLiteral("Left"), c.stored.x());
            own.writeInteger(QStringLiteral("Env"), QStringLiteral("Top"), c.stored.y());
        }
        QPoint shown;
        {
            TestWindow w;
            ASSERT_TRUE(w.showAndSettle());
            shown = w->geometry().topLeft();
            // The platform may shift the window by its frame to keep that on the screen too.
            EXPECT_LE((shown - c.expected).manhattanLength(), 8) << testing::PrintToString(shown);
            if (c.wholly) {
                EXPECT_TRUE(screen.contains(w->geometry()));
            }
        }
        const Registry own(QStringLiteral("Quillmap"));
        // What is stored is where the window really stood, including a shift by the platform, so
        // the comparison is with the measured corner and not with the expected one.
        EXPECT_EQ(env(own, "Left"), QString::number(shown.x()));
        EXPECT_EQ(env(own, "Top"), QString::number(shown.y()));
    }
}

TEST(TQmapMainLifecycle, AnActivationWhileABoxIsOpenIsAnsweredAtOnceAndRunsOnceAfterTheBox)
{
    const QString path = writeListing(QStringLiteral("busy/busy.log"), {listingLine(1, "ONE.LZH"), ""});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QSignalSpy handled(&w.session(), &ListingSession::activationHandled);
    // A close whose write-back fails opens the box; two second starts arrive while it is open.
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());
    std::vector<std::optional<BusAnswer>> answers;
    // The counters start at -1 so that a callback that never ran cannot pass for one that saw no
    // activation.
    qsizetype eventsWhileOpen = -1;
    int handledWhileOpen = -1;
    // The callback runs from inside the close() call below, while the box waits for its answer. It
    // may therefore use this function's variables by reference.
    w.prompt.queueWhileOpen([&] {
        const auto target = WindowBus::findWindow(comms::QuillmapWindowClass);
        ASSERT_TRUE(target.has_value());
        BusMessage activate;
        activate.number = comms::ActivateMessage;
        answers.push_back(WindowBus::send(*target, activate));
        answers.push_back(WindowBus::send(*target, activate));
        handledWhileOpen = int(handled.count());
        eventsWhileOpen = qsizetype(w.prompt.events().size());
        // The folder is back before the box closes, so the activation can write the listing.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    });
    w.prompt.queueChoice(StayButton);
    EXPECT_FALSE(w->close());

    // An assertion that fails inside the callback leaves the callback alone and not the test. The
    // count is checked here so that the test stops if the messages were not both sent.
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.has_value()) << "the second start was kept waiting";
        EXPECT_EQ(answer->result, 1);
    }
    // Nothing ran inside the box: no second box, no switch under it.
    EXPECT_EQ(handledWhileOpen, 0);
    EXPECT_EQ(eventsWhileOpen, 2); // the beep and the box itself
    EXPECT_EQ(w.session().table().MaxDataNo(), 1);

    // Once the box has closed, the activation runs once: with no Tidewire it closes the listing,
    // writing it back.
    ASSERT_TRUE(handled.wait(5000));
    // The wait gives a second run time to appear. Two activations were answered while the box was
    // open, and they must end in a single run.
    QTest::qWait(200);
    EXPECT_EQ(handled.count(), 1);
    EXPECT_EQ(w.session().table().MaxDataNo(), 0);
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
    EXPECT_EQ(w.prompt.events().size(), 2u);
}

TEST(TQmapMainLifecycle, AnActivationWithNoBoxOpenRunsBeforeItIsAnswered)
{
    const QString path = writeListing(QStringLiteral("idle/idle.log"), {listingLine(1, "ONE.LZH"), ""});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QSignalSpy handled(&w.session(), &ListingSession::activationHandled);
    const auto target = WindowBus::findWindow(comms::QuillmapWindowClass);
    ASSERT_TRUE(target.has_value());
    BusMessage activate;
    activate.number = comms::ActivateMessage;
    const auto answer = WindowBus::send(*target, activate);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, 1);
    // No event loop is run between the answer and this check. With no box open the activation is
    // finished by the time send() returns, in contrast to the test above, where it has to be
    // waited for.
    EXPECT_EQ(handled.count(), 1);
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
}

namespace {

// The permission bits of a file.
int modeOf(const QString& path)
{
    struct stat st = {};
    // The mask drops the file type and keeps the permission bits with the set-ID and sticky bits.
    // A failed stat gives -1, which no real mode can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The recovery files in a state folder.
QStringList recoveredFiles(const QString& stateHome)
{
    // A folder that was never created gives an empty list, so the count checked by the callers
    // also covers the case that nothing was rescued.
    return QDir(stateHome + QStringLiteral("/quillmap")).entryList(QDir::Files);
}

} // namespace

TEST(TQmapMainLifecycle, ATerminationKeepsAListingThatCannotBeWrittenBackInARecoveryFile)
{
    const QString state = sandboxDir() + QStringLiteral("/state-terminate");
    // The state folder is redirected before the termination looks for it, and each test has a
    // folder of its own. That is what lets the tests expect exactly one recovery file.
    const ScopedEnv stateHome("XDG_STATE_HOME", state.toLocal8Bit());
    const QString path = writeListing(QStringLiteral("lost/LIB01.LOG"), {listingLine(1, "ONE.LZH"), ""});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QSignalSpy done(w.window.get(), &TQmapMain::terminationDone);
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());

    w->terminate();
    // The signal may come during terminate() itself, and wait() reports just signals that arrive
    // after it is called. The count has to be looked at first, or an early signal would end in a
    // timeout.
    ASSERT_TRUE(done.count() == 1 || done.wait(5000));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w.prompt.events().empty()) << "nobody is there to answer";
    const QStringList files = recoveredFiles(state);
    ASSERT_EQ(files.size(), 1);
    // The log's name leads, then eight digits, a hyphen and six digits, as in
    // LIB01.LOG.12345678-123456.recovered, so a rescued file can be matched to its listing.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^LIB01\\.LOG\\.\\d{8}-\\d{6}\\.recovered$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(readAll(state + QStringLiteral("/quillmap/") + files[0]), listingLine(1, "ONE.LZH") + "\r\n");
    // Octal 0700 lets the owner alone list or enter the folder, which keeps rescued listings from
    // other accounts.
    EXPECT_EQ(modeOf(state + QStringLiteral("/quillmap")), 0700);
}

TEST(TQmapMainLifecycle, ATerminationWhileTheBoxIsOpenEndsTheQuestionsWithARecoveryFile)
{
    const QString state = sandboxDir() + QStringLiteral("/state-box");
    const ScopedEnv stateHome("XDG_STATE_HOME", state.toLocal8Bit());
    const QString path = writeListing(QStringLiteral("lostbox/LIB02.LOG"), {listingLine(2, "TWO.LZH"), ""});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QSignalSpy done(w.window.get(), &TQmapMain::terminationDone);
    ASSERT_TRUE(QDir(QFileInfo(path).path()).removeRecursively());
    // The user asks to save elsewhere, but the signal comes while the box is open (main closes
    // the box, which answers its escape button): no dialog follows.
    w.prompt.queueWhileOpen([&] { w->terminate(); });
    w.prompt.queueChoice(SaveElsewhereButton);
    // The termination arrives inside this close, which then succeeds although its write-back
    // failed. The queued wish to save elsewhere is taken from the box but not followed, as the
    // absent save dialog shows.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(w.prompt.count(RecordingPrompt::EventKind::SaveFile), 0);
    ASSERT_TRUE(done.count() == 1 || done.wait(5000));
    const QStringList files = recoveredFiles(state);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readAll(state + QStringLiteral("/quillmap/") + files[0]), listingLine(2, "TWO.LZH") + "\r\n");
}

TEST(TQmapMainLifecycle, ATerminationEndsAlsoDuringAutomaticBrowsing)
{
    NamedMutex browsing;
    ASSERT_TRUE(browsing.create(QStringLiteral("hTDWAutoBrowse")));
    const QString path = writeListing(QStringLiteral("logs/browse-term.log"), {listingLine(1, "ONE.LZH"), ""});
    TestWindow w({path});
    ASSERT_TRUE(w.showAndSettle());
    QSignalSpy done(w.window.get(), &TQmapMain::terminationDone);
    // An ordinary close is refused while the mutex exists and merely hides the window. The
    // termination must get past that, or terminationDone would never come. The folder is still
    // there, so the listing goes back to its own file.
    w->terminate();
    ASSERT_TRUE(done.count() == 1 || done.wait(5000));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(readAll(path), listingLine(1, "ONE.LZH") + "\r\n");
}
