/*
 * Checks the walk over library entries and the search range built from it, on a small tree linked
 * by hand. The first tests call NextLibraryObject with a callback that swaps one forum's
 * placeholder for a real library. The later ones add sandbox logs and a Standin that answers log
 * queries from a manifest, then call BuildSearchRange and compare both the range and the queries
 * asked. A Standin has to be started before the build, otherwise the range comes back empty and
 * `lost` is set.
 */
#include "../comms/TidewireFixture.h"
#include "comms/ObjectTree.h"
#include "search/SearchRangeBuilder.h"
#include "support/Printers.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Standin;

// A tree made by hand:
//   root (grouping)
//     group (grouping)
//       F1 (forum): L1, L2
//       F2 (forum): L3
//     F3 (forum, libraries unread: only the placeholder)
//     other (Kind 2, holds library L9)
//     F4 (forum, no libraries)
class RangeTree : public testing::Test {
protected:
    void SetUp() override
    {
        root = entry("root", ObjectKind::Group);
        group = entry("group", ObjectKind::Group);
        f1 = entry("F1", ObjectKind::Forum, "F1");
        l1 = library(f1, 1);
        l2 = library(f1, 2);
        f2 = entry("F2", ObjectKind::Forum, "F2");
        l3 = library(f2, 3);
        f3 = entry("F3", ObjectKind::Forum, "F3");
        placeholder = entry("", ObjectKind::Library);
        other = entry("other", 2);
        l9 = library(other, 9);
        f4 = entry("F4", ObjectKind::Forum, "F4");
        children(root, {group, f3, other, f4});
        children(group, {f1, f2});
        children(f1, {l1, l2});
        children(f2, {l3});
        children(f3, {placeholder});
        children(other, {l9});
    }

    // The entry is created in `tree` but linked to nothing here; children() sets the links.
    InspectorObject* entry(const char* name, quint8 kind, const char* go = "")
    {
        InspectorObject& e = tree.create();
        e.Name = QByteArrayView(name);
        e.Kind = kind;
        e.Go = QByteArrayView(go);
        return &e;
    }
    // The GO word comes from the forum, so L9 under "other", which has none, is queried as ",9".
    // Number 3 gives the name LIB(3). The new entry is not linked below the forum.
    InspectorObject* library(InspectorObject* forum, int number)
    {
        InspectorObject* e = entry("", ObjectKind::Library, forum->Go.toByteArray().constData());
        e->Name = QByteArray("LIB(") + QByteArray::number(number) + ")";
        e->LibraryNo = QByteArray::number(number);
        return e;
    }
    // Links the list in order: {f1, f2} makes F1 the parent's FirstChild, F1's Next F2 and F2's
    // Prev F1. The last entry's Next is left as it was.
    static void children(InspectorObject* parent, std::initializer_list<InspectorObject*> list)
    {
        InspectorObject* prev = nullptr;
        for (InspectorObject* c : list) {
            c->Parent = parent;
            c->Prev = prev;
            if (prev)
                prev->Next = c;
            else
                parent->FirstChild = c;
            prev = c;
        }
    }
    // Every library the walk yields below `w`, in order.
    std::vector<InspectorObject*> walk(InspectorObject* w)
    {
        std::vector<InspectorObject*> found;
        // NextLibraryObject looks past the entry it is given, so a library used as the subtree has
        // to be taken here or it would be missed.
        InspectorObject* a = w->Kind == ObjectKind::Library ? w : NextLibraryObject(w, w, expand);
        // The cap ends a walk that keeps yielding libraries; a result of 50 entries means it did
        // not end by itself.
        for (; a && found.size() < 50; a = NextLibraryObject(w, a, expand))
            found.push_back(a);
        return found;
    }

    ObjectTree tree;
    InspectorObject *root, *group, *f1, *l1, *l2, *f2, *l3, *f3, *placeholder, *other, *l9, *f4;
    // Stays null until the walk expands F3, so tests also read it as the sign that F3 was reached.
    InspectorObject* f3Library = nullptr;
    std::vector<InspectorObject*> expanded;
    // Reads F3's libraries the first time the walk reaches it, as a view's expansion would.
    ExpandUnreadForum expand = [this](InspectorObject& e) {
        expanded.push_back(&e);
        // True once only: after the swap F3's first child is library 7, and a later call just
        // records the entry.
        if (&e == f3 && f3->FirstChild == placeholder) {
            f3->FirstChild = nullptr;
            f3Library = library(f3, 7);
            children(f3, {f3Library});
        }
    };
};

TEST_F(RangeTree, TheWalkYieldsLibrariesInTreeOrderExpandingForumsOnTheWay)
{
    const std::vector<InspectorObject*> found = walk(root);
    ASSERT_NE(f3Library, nullptr);
    // F3's new library is fourth and the placeholder is absent, so the walk must read a forum's
    // children after the expansion, not before.
    EXPECT_EQ(found, (std::vector<InspectorObject*>{l1, l2, l3, f3Library, l9}));
    // The walk offered each entry with children for expansion before descending into it.
    EXPECT_NE(std::find(expanded.begin(), expanded.end(), f3), expanded.end());
    EXPECT_NE(std::find(expanded.begin(), expanded.end(), root), expanded.end());
}

TEST_F(RangeTree, TheWalkStaysInsideItsSubtree)
{
    // After L3 the walk climbs from F2 to the group and must stop there, not go on to the group's
    // sibling F3.
    EXPECT_EQ(walk(group), (std::vector<InspectorObject*>{l1, l2, l3}));
    EXPECT_EQ(walk(f1), (std::vector<InspectorObject*>{l1, l2}));
    EXPECT_EQ(walk(f2), (std::vector<InspectorObject*>{l3}));
    // A library given as the subtree yields just itself.
    EXPECT_EQ(walk(l2), (std::vector<InspectorObject*>{l2}));
    EXPECT_EQ(NextLibraryObject(l2, l2, expand), nullptr);
    EXPECT_TRUE(walk(f4).empty());
    EXPECT_EQ(f3Library, nullptr); // nothing outside the subtrees was expanded
}

TEST_F(RangeTree, LinksThatFormACycleEndTheWalk)
{
    f4->Next = group; // back to an earlier sibling
    f4->FirstChild = f4;
    const std::vector<InspectorObject*> found = walk(root);
    // No exact length is expected, since libraries may come up again before the walk ends; only
    // the first five are fixed.
    EXPECT_LT(found.size(), 50u);
    EXPECT_EQ(std::vector<InspectorObject*>(found.begin(), found.begin() + 5),
              (std::vector<InspectorObject*>{l1, l2, l3, f3Library, l9}));
    l3->Parent = l3; // a parent link to itself
    // Without a sibling the walk has to climb, and L3's parent is L3 again, so it can never arrive
    // at F2, the top of the subtree.
    l3->Next = nullptr;
    EXPECT_EQ(NextLibraryObject(f2, l3, expand), nullptr);
}

class RangeBuild : public RangeTree {
protected:
    void SetUp() override
    {
        RangeTree::SetUp();
        logs = test::sandboxDir() + QStringLiteral("/logs/");
        QDir().mkpath(logs);
        log1 = test::writeSandboxFile(QStringLiteral("logs/L1.LOG"), "x");
        log3 = test::writeSandboxFile(QStringLiteral("logs/L3.LOG"), "x");
        log9 = test::writeSandboxFile(QStringLiteral("logs/L9.LOG"), "x");
    }
    // F1,2 has no log, F3,7 names a file that does not exist.
    QByteArray manifest() const
    {
        // A key is the GO word and the library number joined by a comma, the same text that
        // standin.queries() reports.
        return "[tidewire]\ntreeKey = Tree\n[libraries]\nF1,1 = " + log1.toUtf8() + "\nF1,2 =\nF2,3 = " + log3.toUtf8()
            + "\nF3,7 = " + logs.toUtf8() + "missing.LOG\n" + ",9 = " + log9.toUtf8() + "\n";
    }
    QString logs, log1, log3, log9;
};

// Keeps the order of the range, so comparing the result checks the order as well.
QStringList paths(const SearchRange& range)
{
    QStringList list;
    for (const RangeEntry& e : range)
        list << e.logPath;
    return list;
}

TEST_F(RangeBuild, EachItemGivesItsLibrariesThatHaveALog)
{
    Standin standin(manifest());
    ASSERT_TRUE(standin.start());
    // Starts as the opposite of the expected value, which shows that the build writes it.
    bool lost = true;
    const SearchRange range = BuildSearchRange({group, l9, f3}, expand, &lost);
    EXPECT_EQ(paths(range), (QStringList{log1, log3, log9}));
    EXPECT_FALSE(lost) << "libraries without a log are no loss of Tidewire";
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range[0].goWord, QByteArray("F1"));
    EXPECT_EQ(range[0].libraryNo, 1);
    EXPECT_EQ(range[1].goWord, QByteArray("F2"));
    EXPECT_EQ(range[1].libraryNo, 3);
    EXPECT_EQ(range[2].goWord, QByteArray(""));
    EXPECT_EQ(range[2].libraryNo, 9);
    // Five libraries are asked for and three stay: F1,2 has an empty answer and F3,7 a missing
    // file. The order is that of the picked items, so ",9" comes before "F3,7".
    EXPECT_EQ(standin.queries(), (QStringList{"F1,1", "F1,2", "F2,3", ",9", "F3,7"}));
}

TEST_F(RangeBuild, ALibraryMetAgainIsAskedForAndSearchedOnce)
{
    Standin standin(manifest());
    ASSERT_TRUE(standin.start());
    // A second entry for F1's library 1, as a forum read anew gives.
    InspectorObject* again = library(f1, 1);
    // Library 1 is met three times: as itself, below F1, and as `again`, a different object. A
    // single query for it shows that repeats are not told by the object's address and are dropped
    // before asking.
    const SearchRange range = BuildSearchRange({l1, f1, again}, expand);
    EXPECT_EQ(paths(range), QStringList{log1});
    EXPECT_EQ(standin.queries(), (QStringList{"F1,1", "F1,2"}));
}

TEST_F(RangeBuild, WithoutTidewireTheRangeIsEmpty)
{
    bool lost = false;
    EXPECT_TRUE(BuildSearchRange({root}, expand, &lost).empty());
    EXPECT_TRUE(lost) << "an empty range for want of Tidewire is not an empty pick";
    // `lost` is still true from the call above, so this also checks that the build resets it.
    EXPECT_TRUE(BuildSearchRange({}, expand, &lost).empty());
    EXPECT_FALSE(lost) << "nothing was to be asked";
}

TEST_F(RangeBuild, TidewireGoingAwayKeepsWhatWasFound)
{
    Standin standin(manifest());
    ASSERT_TRUE(standin.start());
    // The second query finds Tidewire gone before it answers.
    ASSERT_TRUE(standin.control(QStringLiteral("on.1045=scriptName=x")));
    ASSERT_TRUE(standin.control(QStringLiteral("on.1045=quit")));
    bool lost = false;
    const SearchRange range = BuildSearchRange({root}, expand, &lost);
    // Only F1,1 was answered before the end; its log stays in the range, and `lost` tells that the
    // range is incomplete.
    EXPECT_EQ(paths(range), QStringList{log1});
    EXPECT_TRUE(lost);
}

} // namespace
} // namespace qm
