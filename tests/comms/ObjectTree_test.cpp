#include "TidewireFixture.h"
#include "comms/ObjectTree.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::TreeRow;
using test::writeTree;

TEST(ObjectTree, ReadsEntriesAndResolvesLinks)
{
    writeTree("Tree",
              {
                  {"NIFTY", "", 0x0B, "", -1, 1},
                  {"Group", "", 11, "", 0, 2},
                  {"Forum A", "FA", 0, "FA", 1, -1, -1, 3},
                  {"Forum B", "FB", 0, "FB", 1, -1, 2, -1},
              });
    ObjectTree tree;
    tree.ReadObjectTree("Tree");
    ASSERT_EQ(tree.size(), 4);
    InspectorObject& root = tree.entry(0);
    EXPECT_EQ(tree.ObjectTreeRoot, &root);
    EXPECT_EQ(root.Kind, 11);
    EXPECT_EQ(root.FirstChild, &tree.entry(1));
    EXPECT_EQ(tree.entry(1).Parent, &root);
    EXPECT_EQ(tree.entry(1).FirstChild, &tree.entry(2));
    EXPECT_EQ(tree.entry(2).Next, &tree.entry(3));
    EXPECT_EQ(tree.entry(3).Prev, &tree.entry(2));
    EXPECT_EQ(tree.entry(3).Next, nullptr);
    EXPECT_EQ(tree.entry(2).Go.toByteArray(), QByteArray("FA"));
    EXPECT_EQ(tree.entry(2).LogFile.toByteArray(), QByteArray("FA"));
    EXPECT_TRUE(tree.entry(2).LibraryNo.isEmpty());
    EXPECT_EQ(tree.entry(2).TreeItem, nullptr);
    EXPECT_EQ(tree.CurrentLibraryObject, nullptr);
}

TEST(ObjectTree, TextsAreCutToTheirCapacityAndKindToItsLowByte)
{
    // A CP932 name, so the cut is a plain byte cut even inside a character.
    QByteArray longName;
    for (int i = 0; i < 80; ++i)
        longName += "\x83\x41"; // ア
    writeTree("T", {{longName, QByteArray(30, 'G'), 0x104, QByteArray(300, 'L')}});
    ObjectTree tree;
    tree.ReadObjectTree("T");
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.entry(0).Name.toByteArray(), longName.left(100));
    EXPECT_EQ(tree.entry(0).Go.toByteArray(), QByteArray(20, 'G'));
    EXPECT_EQ(tree.entry(0).LogFile.toByteArray(), QByteArray(255, 'L'));
    EXPECT_EQ(tree.entry(0).Kind, 4);
}

TEST(ObjectTree, LinksToMissingEntriesGiveNone)
{
    writeTree("T",
              {
                  {"root", "", 11, "", -1, 99, -7, 2},
                  {"orphan", "", 0, "", -5, 10000, 2, 1},
              });
    ObjectTree tree;
    tree.ReadObjectTree("T");
    ASSERT_EQ(tree.size(), 2);
    const InspectorObject& root = tree.entry(0);
    EXPECT_EQ(root.FirstChild, nullptr);
    EXPECT_EQ(root.Prev, nullptr);
    EXPECT_EQ(root.Next, nullptr);
    // A parent that is not an entry is none, but does not make the entry a root.
    EXPECT_EQ(tree.entry(1).Parent, nullptr);
    EXPECT_EQ(tree.ObjectTreeRoot, &root);
    EXPECT_EQ(tree.entry(1).FirstChild, nullptr);
    EXPECT_EQ(tree.entry(1).Prev, nullptr);
    EXPECT_EQ(tree.entry(1).Next, &tree.entry(1)); // a self-link is an entry read
}

TEST(ObjectTree, LastRootReadWins)
{
    writeTree("T", {{"first"}, {"second"}, {"child", "", 0, "", 0}});
    ObjectTree tree;
    tree.ReadObjectTree("T");
    EXPECT_EQ(tree.ObjectTreeRoot, &tree.entry(1));
}

TEST(ObjectTree, NoEntriesNoRoot)
{
    ObjectTree tree;
    tree.ReadObjectTree("Missing");
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.ObjectTreeRoot, nullptr);

    writeTree("T", {{"a", "", 0, "", 0}}, -3);
    tree.ReadObjectTree("T");
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.ObjectTreeRoot, nullptr);
}

TEST(ObjectTree, CountAboveTheTableReadsTheTableOnly)
{
    // Entries the store does not hold read with their defaults; Parent -1 makes each a root
    // candidate, so the last slot read is the root.
    writeTree("T", {{"root", "", 11, "", -1, 1}, {"child", "", 0, "", 0, -1, -1, 10000}}, 20000);
    ObjectTree tree;
    tree.ReadObjectTree("T");
    ASSERT_EQ(tree.size(), MaxObjectEntries);
    EXPECT_EQ(tree.ObjectTreeRoot, &tree.entry(MaxObjectEntries - 1));
    EXPECT_EQ(tree.entry(0).FirstChild, &tree.entry(1));
    EXPECT_EQ(tree.entry(1).Next, nullptr); // slot 10000 does not exist
}

TEST(ObjectTree, TreeKeyAsTidewireNamesIt)
{
    EXPECT_EQ(TreeKeyPath("NIFTY\\Tree\\"), QStringLiteral("NIFTY/Tree"));
    EXPECT_EQ(TreeKeyPath("\\Tree"), QStringLiteral("Tree"));
    writeTree("NIFTY/Tree", {{"root"}});
    ObjectTree tree;
    tree.ReadObjectTree("NIFTY\\Tree");
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.ObjectTreeRoot->Name.toByteArray(), QByteArray("root"));
}

TEST(ObjectTree, ReadingAgainReplacesTheTree)
{
    writeTree("T", {{"root", "", 11, "", -1, 1}, {"f", "F", 0, "", 0}});
    ObjectTree tree;
    tree.ReadObjectTree("T");
    tree.CurrentLibraryObject = &tree.entry(1);
    tree.create();
    tree.ReadObjectTree("T");
    EXPECT_EQ(tree.size(), 2);
    EXPECT_EQ(tree.CurrentLibraryObject, nullptr);
    tree.FreeObjectTree();
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.ObjectTreeRoot, nullptr);
}

// Links that form cycles: 0 -> 1 -> 2 -> back to 0 through FirstChild and Next, 3 its own
// child and sibling. Built, searched and freed once each (the sanitizers watch the release).
TEST(ObjectTree, CyclesAndSelfLinksAreSearchedAndFreedOnce)
{
    writeTree("T",
              {
                  {"root", "", 11, "", -1, 1, -1, 0},
                  {"g", "", 11, "", 0, 2, -1, 3},
                  {"f", "FF", 0, "", 1, 0, -1, 1},
                  {"self", "SS", 0, "", 3, 3, 3, 3},
              });
    ObjectTree tree;
    tree.ReadObjectTree("T");
    ASSERT_EQ(tree.size(), 4);
    EXPECT_EQ(FindObject(tree.ObjectTreeRoot, {}, ObjectKind::Forum, "SS"), &tree.entry(3));
    EXPECT_EQ(FindObject(tree.ObjectTreeRoot, {}, ObjectKind::Forum, "missing"), nullptr);
    EXPECT_EQ(FindObject(&tree.entry(3), "nothing", ObjectKind::Any, {}), nullptr);
    tree.FreeObjectTree();
    EXPECT_EQ(tree.size(), 0);
}

TEST(FindObject, DepthFirstFromStartIncludingLaterSiblings)
{
    //  root
    //   ├ g1 ─ f1 (GO "X")
    //   └ f2 (GO "X"), f3 (GO "Y")
    writeTree("T",
              {
                  {"root", "", 11, "", -1, 1},
                  {"g1", "", 11, "", 0, 2, -1, 3},
                  {"f1", "X", 0, "", 1},
                  {"f2", "X", 0, "", 0, -1, 1, 4},
                  {"f3", "Y", 0, "", 0, -1, 3},
              });
    ObjectTree tree;
    tree.ReadObjectTree("T");
    InspectorObject* root = tree.ObjectTreeRoot;
    EXPECT_EQ(FindObject(root, {}, 0, "X"), &tree.entry(2));
    EXPECT_EQ(FindObject(root, "f2", 0, "X"), &tree.entry(3));
    EXPECT_EQ(FindObject(root, {}, 0, "Y"), &tree.entry(4));
    EXPECT_EQ(FindObject(root, {}, ObjectKind::Any, {}), root);
    EXPECT_EQ(FindObject(root, {}, ObjectKind::Group, {}), root);
    EXPECT_EQ(FindObject(root, {}, ObjectKind::Library, {}), nullptr);
    // From f2: f2 itself, then its later sibling f3; never back up to g1's subtree.
    EXPECT_EQ(FindObject(&tree.entry(3), {}, 0, "Y"), &tree.entry(4));
    EXPECT_EQ(FindObject(&tree.entry(3), "f1", ObjectKind::Any, {}), nullptr);
    EXPECT_EQ(FindObject(nullptr, {}, ObjectKind::Any, {}), nullptr);
    // Byte comparison: no case folding.
    EXPECT_EQ(FindObject(root, {}, 0, "x"), nullptr);
}

} // namespace
} // namespace qm
