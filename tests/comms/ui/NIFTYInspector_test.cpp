#include "../TidewireFixture.h"
#include "comms/CommsContext.h"
#include "comms/ObjectTree.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "support/Printers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Standin;

QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList list;
    for (int i = 0; i < item->childCount(); ++i)
        list << item->child(i)->text(0);
    return list;
}

QStringList topTexts(const QTreeWidget& view)
{
    QStringList list;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        list << view.topLevelItem(i)->text(0);
    return list;
}

// The stand-in serves a small tree:
//   NIFTY-Serve (root)
//     Hidden (Kind 2, not shown)
//       Shown group (Kind 11: shown at the top level, its parent having no item)
//         Other forum (FOTHER, no library list)
//     FGAL forum (FGAL; a registry child that is never shown; libraries 1, 2, 5)
class Inspector : public testing::Test {
protected:
    void SetUp() override
    {
        logFolder = test::sandboxDir() + QStringLiteral("/logs/");
        QDir().mkpath(logFolder + QStringLiteral("FGAL"));
        lib1 = write(QStringLiteral("FGAL/L1.LOG"));
        lib2 = write(QStringLiteral("FGAL/L2.LOG"));
        lib5 = write(QStringLiteral("FGAL/L5.LOG"));
        forumLog = write(QStringLiteral("FGAL/FORUM.LOG"));
        test::writeSandboxFile(QStringLiteral("logs/FGAL/FGAL#"),
                               "* 1 96/01/02 One\r\n2 96/01/03 Two\r\n5 96/01/04 Five\r\n");
        host.folder = logFolder;
    }

    QString write(const QString& relative) { return test::writeSandboxFile(QStringLiteral("logs/") + relative, "x"); }

    QByteArray manifest(const QByteArray& extraEntries = {}) const
    {
        return "[folders]\nLogFolder = " + logFolder.toUtf8()
            + "\n"
              "[tidewire]\ntreeKey = NIFTY\\Tree\n"
              "[entry root]\nname = NIFTY-Serve\nkind = 11\n"
              "[entry hidden]\nname = Hidden\nkind = 2\nparent = root\n"
              "[entry shown]\nname = Shown group\nkind = 11\nparent = hidden\n"
              "[entry other]\nname = Other forum\nkind = 0\ngo = FOTHER\nlogfile = FOTHER\nparent = shown\n"
              "[entry fgal]\nname = FGAL forum\nkind = 0\ngo = FGAL\nlogfile = FGAL\nparent = root\n"
              "[entry fgalchild]\nname = Registry child\nkind = 0\ngo = CHILD\nparent = fgal\n"
            + extraEntries + "[libraries]\nFGAL,1 = " + lib1.toUtf8() + "\nFGAL,2 = " + lib2.toUtf8()
            + "\nFGAL,5 = " + lib5.toUtf8() + "\nFOTHER, = " + forumLog.toUtf8() + "\n";
    }

    // Serves the tree (with `extraEntries`) from the stand-in and loads it into the view.
    void serveAndLoad(const QByteArray& extraEntries = {})
    {
        standin = std::make_unique<Standin>(manifest(extraEntries));
        ASSERT_TRUE(standin->start());
        ASSERT_TRUE(view.LoadInspector());
    }

    QTreeWidgetItem* rootItem() const { return view.topLevelItem(0); }
    QTreeWidgetItem* fgalItem() const { return rootItem()->child(0); }
    QTreeWidgetItem* libraryItem(int row) const { return fgalItem()->child(row); }

    QString logFolder, lib1, lib2, lib5, forumLog;
    std::unique_ptr<Standin> standin;
    test::RecordingHost host;
    ObjectTree tree;
    NIFTYInspector view{tree, host};
};

TEST_F(Inspector, ShowsTheTreeWithPlaceholdersAndImages)
{
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    EXPECT_EQ(view.objectName(), QStringLiteral("NIFTYInspector"));

    // The Kind 2 entry is not shown; its Kind 11 child is, at the top level.
    EXPECT_EQ(topTexts(view), (QStringList{"NIFTY-Serve", "Shown group"}));
    EXPECT_EQ(ObjectItem::image(rootItem()), SmallIcon::Face);
    EXPECT_EQ(ObjectItem::image(view.topLevelItem(1)), SmallIcon::Box);
    // A forum shows only a placeholder, never its registry children.
    EXPECT_EQ(childTexts(rootItem()), QStringList{"FGAL forum"});
    EXPECT_EQ(childTexts(fgalItem()), QStringList{""});
    EXPECT_EQ(ObjectItem::image(fgalItem()), SmallIcon::House);
    EXPECT_EQ(childTexts(view.topLevelItem(1)), QStringList{"Other forum"});
    EXPECT_FALSE(fgalItem()->isExpanded());
    EXPECT_EQ(ObjectItem::entry(fgalItem())->TreeItem, fgalItem());
    // Filling opened nothing and asked for no library yet.
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(standin->received(), (QList<quint32>{comms::TreeKey, comms::TreeReadNotice}));
    EXPECT_TRUE(host.prompts.events().empty());
}

TEST_F(Inspector, CurrentForumIsExpandedAndCurrentLibraryMarked)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());

    EXPECT_TRUE(fgalItem()->isExpanded());
    EXPECT_TRUE(rootItem()->isExpanded());
    EXPECT_FALSE(view.topLevelItem(1)->isExpanded());
    EXPECT_EQ(childTexts(fgalItem()), (QStringList{"LIB(1)One", "LIB(2)Two", "LIB(5)Five"}));
    EXPECT_EQ(ObjectItem::image(libraryItem(0)), SmallIcon::ClosedFolder);
    EXPECT_EQ(ObjectItem::image(libraryItem(1)), SmallIcon::ClosedFolder);
    EXPECT_EQ(ObjectItem::image(libraryItem(2)), SmallIcon::OpenFolder);
    EXPECT_EQ(libraryItem(2)->icon(0).cacheKey(), SmallIcon::icon(SmallIcon::OpenFolder).cacheKey());
    ASSERT_NE(tree.CurrentLibraryObject, nullptr);
    EXPECT_EQ(tree.CurrentLibraryObject->TreeItem, libraryItem(2));
    EXPECT_EQ(ObjectItem::entry(libraryItem(2)), tree.CurrentLibraryObject);
    EXPECT_EQ(standin->queries(), (QStringList{"FGAL,1", "FGAL,2", "FGAL,5"}));
    EXPECT_TRUE(host.calls.isEmpty()); // expanding opened nothing
}

TEST_F(Inspector, ExpandingLoadsLibrariesOnce)
{
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    fgalItem()->setExpanded(true);
    EXPECT_EQ(childTexts(fgalItem()), (QStringList{"LIB(1)One", "LIB(2)Two", "LIB(5)Five"}));
    EXPECT_EQ(tree.CurrentLibraryObject, nullptr);
    fgalItem()->setExpanded(false);
    fgalItem()->setExpanded(true);
    EXPECT_EQ(standin->queries().size(), 3);

    // A forum without a library list loses its placeholder and so its expand button.
    QTreeWidgetItem* other = view.topLevelItem(1)->child(0);
    other->setExpanded(true);
    EXPECT_EQ(other->childCount(), 0);
    EXPECT_EQ(ObjectItem::entry(other)->FirstChild, nullptr);
}

TEST_F(Inspector, TidewireNotRunning)
{
    bool followedUp = false;
    EXPECT_FALSE(view.LoadInspector([&] { followedUp = true; }));
    EXPECT_FALSE(followedUp);
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(tree.ObjectTreeRoot, nullptr);
    ASSERT_EQ(host.prompts.boxes().size(), 1u);
    EXPECT_EQ(host.prompts.boxes()[0].box, BoxKind::Information);
    EXPECT_EQ(host.prompts.boxes()[0].text, QStringLiteral("Tidewireが起動していません"));
    EXPECT_EQ(host.prompts.beeps(), std::vector<BeepKind>{BeepKind::Information});
}

TEST_F(Inspector, NoRootGivesAnEmptyTreeAndNoMessage)
{
    Standin served("[tidewire]\ntreeKey = Empty\n");
    ASSERT_TRUE(served.start());
    bool followedUp = false;
    EXPECT_TRUE(view.LoadInspector([&] { followedUp = true; }));
    EXPECT_TRUE(followedUp);
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(tree.ObjectTreeRoot, nullptr);
    EXPECT_TRUE(host.prompts.events().empty());
}

TEST_F(Inspector, SelectingALibraryOpensItsListing)
{
    host.context.IsFileFindContext = true; // a file-find listing is open
    host.open = true;
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    ASSERT_EQ(fgalItem()->childCount(), 3);

    view.setCurrentItem(libraryItem(0));
    EXPECT_EQ(host.calls, (QStringList{"close", "clearStatus", "show", "closeViewer", "open " + lib1}));
    EXPECT_FALSE(host.context.IsFileFindContext);
    EXPECT_EQ(host.context.CurrentLogFile, lib1);
    EXPECT_EQ(host.context.CurrentForumTitle, QByteArray("FGAL forum"));
    EXPECT_EQ(host.context.CurrentLibraryTitle, QByteArray("LIB(1)One"));
    EXPECT_EQ(host.context.CurrentForumName, QByteArray("FGAL"));
    EXPECT_EQ(host.context.CurrentLibraryNo, 1);
    EXPECT_EQ(tree.CurrentLibraryObject, ObjectItem::entry(libraryItem(0)));
    EXPECT_EQ(ObjectItem::image(libraryItem(0)), SmallIcon::OpenFolder);
    EXPECT_EQ(ObjectItem::image(libraryItem(2)), SmallIcon::ClosedFolder);
    EXPECT_EQ(standin->queries().last(), QStringLiteral("FGAL,1"));
}

TEST_F(Inspector, RightClickSelectsAndOpensKeyboardFocusDoesNot)
{
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Taking the focus makes the first item current without selecting it: nothing opens.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&view, &focus);
    EXPECT_EQ(view.currentItem(), rootItem());
    EXPECT_TRUE(view.selectedItems().isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());

    const QRect rect = view.visualItemRect(libraryItem(1));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, rect.center());
    EXPECT_EQ(host.calls, (QStringList{"show", "closeViewer", "open " + lib2}));
    EXPECT_EQ(host.context.CurrentLibraryNo, 2);
}

TEST_F(Inspector, SelectingWhileTheReaderRunsOnlyBeeps)
{
    host.open = true;
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    const qsizetype asked = standin->queries().size();
    host.reader = true;
    view.setCurrentItem(libraryItem(0));
    EXPECT_EQ(view.currentItem(), libraryItem(0)); // the selection has moved all the same
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.open);
    EXPECT_EQ(host.prompts.beeps(), std::vector<BeepKind>{BeepKind::Default});
    EXPECT_TRUE(host.prompts.boxes().empty());
    EXPECT_EQ(host.context.CurrentLibraryNo, 5);
    EXPECT_EQ(ObjectItem::image(libraryItem(2)), SmallIcon::OpenFolder);
    EXPECT_EQ(standin->queries().size(), asked);
}

// Tidewire gone after the tree was read: choosing a library opens nothing, and says why.
TEST_F(Inspector, SelectingWithTidewireGoneSaysSo)
{
    host.open = true;
    host.context.CurrentForumName = "FGAL";
    host.context.CurrentLibraryNo = 5;
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    standin.reset();
    view.setCurrentItem(libraryItem(0));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.open);
    EXPECT_EQ(host.prompts.boxTexts(), QStringList{QStringLiteral("Tidewireが起動していません")});
    EXPECT_EQ(host.context.CurrentLibraryNo, 5);
    EXPECT_EQ(ObjectItem::image(libraryItem(2)), SmallIcon::OpenFolder);
}

TEST_F(Inspector, SelectionTidewireHasNoLogForChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    host.open = true;
    view.setCurrentItem(rootItem()); // Tidewire answers ",": nothing
    fgalItem()->setExpanded(true);
    ASSERT_TRUE(standin->control(QStringLiteral("library.FGAL,2=") + logFolder + QStringLiteral("gone.log")));
    view.setCurrentItem(libraryItem(1)); // a path that does not exist
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.open);
    EXPECT_EQ(tree.CurrentLibraryObject, nullptr);
}

TEST_F(Inspector, NonLibraryEntryWithALogOpensLikeALibrary)
{
    ASSERT_NO_FATAL_FAILURE(serveAndLoad());
    host.context.CurrentLibraryNo = 9;
    QTreeWidgetItem* other = view.topLevelItem(1)->child(0);
    view.setCurrentItem(other);
    EXPECT_EQ(host.calls, (QStringList{"show", "closeViewer", "open " + forumLog}));
    EXPECT_EQ(host.context.CurrentForumName, QByteArray("FOTHER"));
    EXPECT_EQ(host.context.CurrentLibraryNo, 0); // it has no number
    EXPECT_EQ(host.context.CurrentForumTitle, QByteArray("Shown group"));
    EXPECT_EQ(ObjectItem::image(other), SmallIcon::OpenFolder);
    // The forum is found and expanded, with its ancestors.
    EXPECT_TRUE(view.topLevelItem(1)->isExpanded());

    // Choosing a library next gives the forum its own image back.
    fgalItem()->setExpanded(true);
    view.setCurrentItem(libraryItem(0));
    EXPECT_EQ(ObjectItem::image(other), SmallIcon::House);
}

// Links that form cycles and point at their own entry: every entry is shown once, filling ends,
// and the tree is freed once (the sanitizers watch).
TEST_F(Inspector, CyclicLinksAreShownOnce)
{
    ASSERT_NO_FATAL_FAILURE(serveAndLoad("[entry loop]\nname = Loop\nkind = 11\nparent = root\n"
                                         "link.firstChild = 6\nlink.next = 0\n"));
    EXPECT_EQ(childTexts(rootItem()), (QStringList{"FGAL forum", "Loop"}));
    EXPECT_EQ(rootItem()->child(1)->childCount(), 0);
    view.freeObjectTree();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(tree.size(), 0);
}

// Parents that name each other: expanding the current forum's ancestors ends all the same.
TEST_F(Inspector, ParentCycleAboveTheCurrentForum)
{
    host.context.CurrentForumName = "CUR";
    ASSERT_NO_FATAL_FAILURE(
        serveAndLoad("[entry pa]\nname = PA\nkind = 11\nparent = root\nlink.parent = 7\n"
                     "[entry pb]\nname = PB\nkind = 11\nparent = pa\nlink.parent = 6\n"
                     "[entry cur]\nname = Current forum\nkind = 0\ngo = CUR\nlogfile = CUR\nparent = pb\n"));
    // PA's parent PB has no item yet when PA is added: PA goes to the top level.
    ASSERT_EQ(topTexts(view), (QStringList{"NIFTY-Serve", "Shown group", "PA"}));
    QTreeWidgetItem* pa = view.topLevelItem(2);
    ASSERT_EQ(childTexts(pa), QStringList{"PB"});
    QTreeWidgetItem* current = pa->child(0)->child(0);
    EXPECT_EQ(current->text(0), QStringLiteral("Current forum"));
    EXPECT_EQ(current->childCount(), 0); // expanded: it has no library list
    EXPECT_TRUE(pa->child(0)->isExpanded());
    EXPECT_TRUE(pa->isExpanded());
    EXPECT_FALSE(rootItem()->isExpanded()); // never reached through the cycle
}

// A thousand forums open at once: their libraries load only when expanded. Timed for the
// report, not asserted.
TEST_F(Inspector, ThousandForums)
{
    Standin served("[tidewire]\ntreeKey = Big\n");
    ASSERT_TRUE(served.start());
    // Written in one rewrite after the stand-in wrote its (empty) tree.
    std::vector<test::TreeRow> rows{{"NIFTY-Serve", "", 11, "", -1, 1}};
    const int forums = 1000;
    for (int i = 1; i <= forums; ++i) {
        const QByteArray go = "F" + QByteArray::number(i);
        rows.push_back({"Forum " + QByteArray::number(i), go, 0, go, 0, -1, i - 1, i < forums ? i + 1 : -1});
    }
    test::writeTree(QStringLiteral("Big"), rows);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(view.LoadInspector());
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(rootItem()->childCount(), 1000);
    EXPECT_EQ(childTexts(rootItem()->child(999)), QStringList{""});
    EXPECT_TRUE(served.queries().isEmpty());
    RecordProperty("load_1000_forums_ms", int(ms));
    std::printf("loading 1000 forums took %lld ms\n", static_cast<long long>(ms));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// The sample archive as the demo serves it: the context taken from Tidewire, then the tree.
TEST(InspectorOnSampleArchive, ShowsTheArchivesTreeWithTheCurrentLibrary)
{
    const QString archive = test::makeSampleArchive();
    ASSERT_FALSE(::testing::Test::HasFailure());
    QFile manifest(archive + QStringLiteral("/manifest.ini"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    Standin standin(manifest.readAll());
    ASSERT_TRUE(standin.start());

    test::RecordingHost host;
    host.folder = archive + QStringLiteral("/log/");
    ASSERT_TRUE(FetchCommsContext(host.context, host.prompts));
    ObjectTree tree;
    NIFTYInspector view(tree, host);
    ASSERT_TRUE(view.LoadInspector());

    const auto texts = [](const QTreeWidgetItem* item) {
        QStringList list;
        for (int i = 0; i < item->childCount(); ++i)
            list << item->child(i)->text(0);
        return list;
    };
    // The patio (Kind 2) and the mail entry (Kind 5) are not shown; the patio's Kind 11 child is.
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(1)->text(0), QStringLiteral("研究会"));
    QTreeWidgetItem* root = view.topLevelItem(0);
    EXPECT_EQ(texts(root), (QStringList{QStringLiteral("パソコン・ソフトウェア"), QStringLiteral("趣味・娯楽")}));
    QTreeWidgetItem* software = root->child(0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(software->isExpanded());
    QTreeWidgetItem* sample = software->child(0);
    EXPECT_EQ(sample->text(0), QStringLiteral("サンプルフォーラム"));
    EXPECT_TRUE(sample->isExpanded());

    // Library 4 has no log, library 5's log names no file, the line of 12 has no "/".
    QStringList numbers;
    for (const QString& label : texts(sample))
        numbers << label.section(u')', 0, 0) + u')';
    EXPECT_EQ(numbers, (QStringList{"LIB(1)", "LIB(2)", "LIB(3)", "LIB(11)"}));
    EXPECT_EQ(ObjectItem::image(sample->child(0)), SmallIcon::OpenFolder);
    EXPECT_EQ(ObjectItem::image(sample->child(1)), SmallIcon::ClosedFolder);
    EXPECT_EQ(tree.CurrentLibraryObject, ObjectItem::entry(sample->child(0)));
    // The other forums wait for their first expansion.
    EXPECT_EQ(texts(software->child(1)), QStringList{""});
    EXPECT_TRUE(host.prompts.events().empty());
}

} // namespace
} // namespace qm
