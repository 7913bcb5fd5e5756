// The inspector pane of the main window beside tidewire-standin serving the sample archive:
// the first show's layout with the pane, the pane toggle, and libraries chosen in the tree
// switching the window's listing.
#include "AppTestSupport.h"

#include "comms/ObjectTree.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The sample archive with tidewire-standin serving it; its two FSAMPLE listings and the
// file-find listing end in a blank line the program does not write back, so a write-back shows.
class MainInspector : public testing::Test {
protected:
    void SetUp() override
    {
        freshOwnSettings();
        archive = makeSampleArchive();
        ASSERT_FALSE(HasFailure());
        lib1 = archive + QStringLiteral("/log/FSAMPLE/LIB01.LOG");
        lib2 = archive + QStringLiteral("/log/FSAMPLE/LIB02.LOG");
        findLog = archive + QStringLiteral("/log/FILEFIND/FIND0001.LOG");
        for (const QString& path : {lib1, lib2, findLog}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("\r\n");
        }
    }

    void TearDown() override
    {
        w.reset();
        freshOwnSettings();
    }

    // Own settings before the window is made: the pane's stored state.
    static void storeInspectorDisp(bool shown)
    {
        Registry(QStringLiteral("Quillmap")).writeBool(QStringLiteral("Env"), QStringLiteral("InspectorDisp"), shown);
    }

    void startStandin()
    {
        standin = std::make_unique<Standin>(readAll(archive + QStringLiteral("/manifest.ini")));
        ASSERT_TRUE(standin->start());
    }

    // Opens the window and waits for its first listing and the explanation reader.
    void openWindow()
    {
        w = std::make_unique<TestWindow>();
        ASSERT_TRUE(w->showAndSettle());
        waitForReader();
    }

    // The pane stored open, tidewire-standin running, the window open on its context.
    void openWithPaneBesideStandin()
    {
        storeInspectorDisp(true);
        ASSERT_NO_FATAL_FAILURE(startStandin());
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }

    void waitForReader()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->session().readerRunning(); }, 20000));
    }

    NIFTYInspector& view() { return w->inspector(); }
    QAction& inspectorItem() { return *w->command(Command::ToggleInspector); }

    // The item whose text starts with `prefix`, anywhere in the tree; null when none.
    QTreeWidgetItem* find(const QString& prefix)
    {
        std::vector<QTreeWidgetItem*> pending;
        for (int i = 0; i < view().topLevelItemCount(); ++i)
            pending.push_back(view().topLevelItem(i));
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            if (!item->text(0).isEmpty() && item->text(0).startsWith(prefix))
                return item;
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
        }
        return nullptr;
    }
    QTreeWidgetItem* sampleForum() { return find(QStringLiteral("サンプルフォーラム")); }
    QTreeWidgetItem* library(const QString& label)
    {
        QTreeWidgetItem* forum = sampleForum();
        for (int i = 0; forum && i < forum->childCount(); ++i)
            if (forum->child(i)->text(0).startsWith(label))
                return forum->child(i);
        return nullptr;
    }

    QString archive, lib1, lib2, findLog;
    std::unique_ptr<Standin> standin;
    std::unique_ptr<TestWindow> w;
};

TEST_F(MainInspector, StoredShownWithTidewireTheWindowOpensWithThePaneAndTheToggleNarrowsAndWidensIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());

    EXPECT_EQ((*w)->width(), 680); // "Width" 500 and the pane's 180
    EXPECT_TRUE(inspectorItem().isChecked());
    EXPECT_TRUE(view().isVisible());
    ASSERT_NE(w->session().objectTree().ObjectTreeRoot, nullptr);
    ASSERT_NE(sampleForum(), nullptr);
    EXPECT_TRUE(w->prompt.boxes().empty());
    // The tree was read before the first show took Tidewire's context; once taken, the
    // context's forum opens and its library is drawn open.
    EXPECT_TRUE(sampleForum()->isExpanded());
    ASSERT_NE(library(QStringLiteral("LIB(1)")), nullptr);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::OpenFolder);
    EXPECT_EQ(w->session().context().CurrentLogFile, lib1);

    const qsizetype treeKeyAsks = standin->received().count(comms::TreeKey);
    inspectorItem().trigger();
    EXPECT_FALSE(inspectorItem().isChecked());
    EXPECT_TRUE((*w)->findChild<QWidget*>(QStringLiteral("InspectorPanel"))->isHidden());
    EXPECT_EQ((*w)->width(), 500);
    inspectorItem().trigger();
    EXPECT_TRUE(inspectorItem().isChecked());
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ((*w)->width(), 680);
    // The tree is read once per run.
    EXPECT_EQ(standin->received().count(comms::TreeKey), treeKeyAsks);
}

TEST_F(MainInspector, StoredShownWithoutTidewireTheWindowOpensWithoutThePaneAfterTheBox)
{
    storeInspectorDisp(true);
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_EQ((*w)->width(), 500);
    EXPECT_FALSE(inspectorItem().isChecked());
    EXPECT_TRUE((*w)->findChild<QWidget*>(QStringLiteral("InspectorPanel"))->isHidden());
    EXPECT_EQ(w->session().objectTree().ObjectTreeRoot, nullptr);
    ASSERT_EQ(w->prompt.boxes().size(), 1u);
    EXPECT_EQ(w->prompt.boxes()[0].box, BoxKind::Information);
    EXPECT_EQ(w->prompt.boxes()[0].text, QStringLiteral("Tidewireが起動していません"));
}

TEST_F(MainInspector, OpeningThePaneAfterTheContextExpandsTheCurrentForumAndMarksItsLibrary)
{
    ASSERT_NO_FATAL_FAILURE(startStandin());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    EXPECT_TRUE((*w)->findChild<QWidget*>(QStringLiteral("InspectorPanel"))->isHidden());
    EXPECT_EQ((*w)->width(), 500);

    inspectorItem().trigger();
    EXPECT_EQ((*w)->width(), 680);
    ASSERT_NE(sampleForum(), nullptr);
    EXPECT_TRUE(sampleForum()->isExpanded());
    QTreeWidgetItem* current = library(QStringLiteral("LIB(1)"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(ObjectItem::image(current), SmallIcon::OpenFolder);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(2)"))), SmallIcon::ClosedFolder);
    EXPECT_EQ(w->session().objectTree().CurrentLibraryObject, ObjectItem::entry(current));
    // Building the tree opened nothing: the listing is the one the first show took.
    EXPECT_EQ(w->session().context().CurrentLogFile, lib1);
    EXPECT_TRUE(view().selectedItems().isEmpty());
}

TEST_F(MainInspector, ChoosingALibraryWritesTheOpenListingBackAndOpensTheChosenOne)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    const QByteArray secondBefore = readAll(lib2);
    ASSERT_TRUE(readAll(lib1).endsWith("\r\n\r\n"));

    QTreeWidgetItem* second = library(QStringLiteral("LIB(2)"));
    ASSERT_NE(second, nullptr);
    view().setCurrentItem(second);

    EXPECT_FALSE(readAll(lib1).endsWith("\r\n\r\n")); // written back when closed
    EXPECT_EQ(readAll(lib2), secondBefore);
    EXPECT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_EQ(w->session().context().CurrentLibraryNo, 2);
    EXPECT_GT(w->tray().rowCount(), 0);
    EXPECT_EQ(w->tray().trayModel().text(0, FileTrayModel::LibraryColumn), "2");
    EXPECT_EQ(w->statusText(0), QStringLiteral("サンプルフォーラム LIB 2 LIB(2)ドキュメント・資料"));
    EXPECT_EQ(ObjectItem::image(second), SmallIcon::OpenFolder);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::ClosedFolder);
    EXPECT_TRUE(view().hasFocus() || !(*w)->isActiveWindow());
    EXPECT_TRUE(w->prompt.boxes().empty());
}

TEST_F(MainInspector, ChoosingALibraryWhileTheReaderRunsOnlyBeeps)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    const int rows = w->tray().rowCount();
    w->restartReader(); // the explanation reader runs
    view().setCurrentItem(library(QStringLiteral("LIB(2)")));
    ASSERT_TRUE(w->session().readerRunning());
    ASSERT_NO_FATAL_FAILURE(waitForReader());

    EXPECT_EQ(w->prompt.beeps(), std::vector<BeepKind>{BeepKind::Default});
    EXPECT_TRUE(w->prompt.boxes().empty());
    EXPECT_EQ(w->session().context().CurrentLogFile, lib1);
    EXPECT_EQ(w->tray().rowCount(), rows);
    EXPECT_TRUE(readAll(lib1).endsWith("\r\n\r\n")); // not written back: still open
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::OpenFolder);
}

TEST_F(MainInspector, ChoosingALibraryAfterAFileFindListingEndsTheFileFindContext)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    ASSERT_TRUE(standin->control(QStringLiteral("context=filefind")));
    w->session().ActivateMessage();
    ASSERT_NO_FATAL_FAILURE(waitForReader());
    ASSERT_TRUE(w->session().context().IsFileFindContext);
    ASSERT_EQ(w->session().context().CurrentLogFile, findLog);
    // A file-find listing has no library of its own in the tree.
    EXPECT_EQ(w->session().objectTree().CurrentLibraryObject, nullptr);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::ClosedFolder);

    view().setCurrentItem(library(QStringLiteral("LIB(2)")));
    EXPECT_FALSE(w->session().context().IsFileFindContext);
    EXPECT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_FALSE(readAll(findLog).endsWith("\r\n\r\n")); // the file-find listing was written back
    EXPECT_EQ(w->statusText(0), QStringLiteral("サンプルフォーラム LIB 2 LIB(2)ドキュメント・資料"));
    EXPECT_TRUE(w->prompt.boxes().empty());
}

TEST_F(MainInspector, TheActivationMovesTheOpenFolderToTidewiresNewLibrary)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    ASSERT_TRUE(standin->control(QStringLiteral("context=FSAMPLE,2")));
    // Ignored while the explanation reader runs: the marks stay with the listing left open.
    w->restartReader();
    w->session().ActivateMessage();
    ASSERT_TRUE(w->session().readerRunning());
    ASSERT_NO_FATAL_FAILURE(waitForReader());
    ASSERT_EQ(w->session().context().CurrentLogFile, lib1);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::OpenFolder);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(2)"))), SmallIcon::ClosedFolder);

    w->session().ActivateMessage();
    ASSERT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(1)"))), SmallIcon::ClosedFolder);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(2)"))), SmallIcon::OpenFolder);
    EXPECT_EQ(w->session().objectTree().CurrentLibraryObject, ObjectItem::entry(library(QStringLiteral("LIB(2)"))));
}

TEST_F(MainInspector, TheSelectionFollowsTheActivationSoThatTheLibraryLeftBehindOpensOnAClick)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    const auto click = [&](QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        view().scrollToItem(item);
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().visualItemRect(item).center());
        ASSERT_NO_FATAL_FAILURE(waitForReader());
    };
    ASSERT_NO_FATAL_FAILURE(click(library(QStringLiteral("LIB(2)"))));
    ASSERT_EQ(w->session().context().CurrentLogFile, lib2);

    // Tidewire moves the listing back to library 1: the selection goes with it and opens nothing.
    ASSERT_TRUE(standin->control(QStringLiteral("context=FSAMPLE,1")));
    w->session().ActivateMessage();
    ASSERT_NO_FATAL_FAILURE(waitForReader());
    ASSERT_EQ(w->session().context().CurrentLogFile, lib1);
    EXPECT_EQ(view().selectedItems(), QList<QTreeWidgetItem*>({library(QStringLiteral("LIB(1)"))}));
    EXPECT_EQ(view().currentItem(), library(QStringLiteral("LIB(1)")));

    ASSERT_NO_FATAL_FAILURE(click(library(QStringLiteral("LIB(2)"))));
    EXPECT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(2)"))), SmallIcon::OpenFolder);

    // A file-find listing has no library in the tree: nothing stays selected.
    ASSERT_TRUE(standin->control(QStringLiteral("context=filefind")));
    w->session().ActivateMessage();
    ASSERT_NO_FATAL_FAILURE(waitForReader());
    ASSERT_EQ(w->session().context().CurrentLogFile, findLog);
    EXPECT_TRUE(view().selectedItems().isEmpty());
    ASSERT_NO_FATAL_FAILURE(click(library(QStringLiteral("LIB(2)"))));
    EXPECT_EQ(w->session().context().CurrentLogFile, lib2);

    // An activation that closes the listing without a new context leaves nothing selected
    // either: the library it closed opens again on a click.
    ASSERT_TRUE(standin->control(QStringLiteral("context.kind=5")));
    w->session().ActivateMessage();
    ASSERT_EQ(w->tray().rowCount(), 0);
    ASSERT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_TRUE(view().selectedItems().isEmpty());
    ASSERT_NO_FATAL_FAILURE(click(library(QStringLiteral("LIB(2)"))));
    EXPECT_GT(w->tray().rowCount(), 0);
    EXPECT_TRUE(w->prompt.boxes().empty());
}

TEST_F(MainInspector, AnActivationWhileAForumExpandsRunsOnceAfterTheExpansion)
{
    ASSERT_NO_FATAL_FAILURE(openWithPaneBesideStandin());
    QTreeWidgetItem* tools = find(QStringLiteral("ソフトウェア工房フォーラム"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(ObjectItem::hasPlaceholder(tools));
    // While the expansion waits for Tidewire's answer about a library, Tidewire moves to
    // another library and sends the activation, twice.
    ASSERT_TRUE(standin->control(QStringLiteral("on.1045=context=FSAMPLE,2")));
    ASSERT_TRUE(standin->control(QStringLiteral("on.1045=send=TQmapMain,1124")));
    ASSERT_TRUE(standin->control(QStringLiteral("on.1045=send=TQmapMain,1124")));
    QSignalSpy handled(&w->session(), &ListingSession::activationHandled);
    const qsizetype recordBefore = standin->recordLines().size();

    tools->setExpanded(true); // as a click on its expander does
    EXPECT_EQ(handled.count(), 0) << "the activation ran inside the expansion";
    EXPECT_FALSE(ObjectItem::hasPlaceholder(tools));
    ASSERT_GT(tools->childCount(), 1);
    EXPECT_EQ(w->session().context().CurrentLogFile, lib1);

    ASSERT_TRUE(handled.wait(10000));
    ASSERT_NO_FATAL_FAILURE(waitForReader());
    QTest::qWait(200);
    EXPECT_EQ(handled.count(), 1);
    EXPECT_EQ(w->session().context().CurrentLogFile, lib2);
    EXPECT_FALSE(readAll(lib1).endsWith("\r\n\r\n")); // written back by the activation
    EXPECT_EQ(ObjectItem::image(library(QStringLiteral("LIB(2)"))), SmallIcon::OpenFolder);

    // Tidewire's view: every query of the expansion, then one fetch of the context.
    QList<quint32> numbers;
    QStringList queries;
    for (const QByteArray& line : standin->recordLines().mid(recordBefore)) {
        const QList<QByteArray> cols = line.split('\t');
        numbers << cols.value(0).toUInt();
        if (numbers.last() == comms::LibraryLogPath)
            queries << QString::fromUtf8(cols.value(4));
    }
    numbers.removeAll(quint32(comms::StandinControl));
    EXPECT_GE(queries.size(), 4);
    for (const QString& query : queries)
        EXPECT_TRUE(query.startsWith(QStringLiteral("FTOOLS,"))) << query.toStdString();
    EXPECT_EQ(numbers.count(comms::ContextKind), 1);
    EXPECT_GT(numbers.indexOf(comms::ContextKind), numbers.lastIndexOf(comms::LibraryLogPath));
    EXPECT_TRUE(w->prompt.boxes().empty());
}

} // namespace
