/*
 * Checks how a forum's library list file becomes child objects in the tree. ExpandForumObject
 * reads the list, and for each line that parses it asks Tidewire for the log path under
 * "GO,number"; a child is added and reported through the callback only if that log exists. The
 * fixture supplies the folder, forum and context, while each case writes its own list and decides
 * what the peer answers. The list and logs must be written before the call, and the peer must be
 * listening by then.
 */
#include "TidewireFixture.h"
#include "comms/LibraryList.h"
#include "comms/ObjectTree.h"
#include "support/Printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Standin;

// A log folder in the sandbox with forum FGAL's library list and some listing logs.
class ExpandForum : public testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed, since paths are joined to this folder without adding a
        // separator.
        logFolder = test::sandboxDir() + QStringLiteral("/logs/");
        QDir().mkpath(logFolder + QStringLiteral("FGAL"));
        forum.Name = "FGAL forum";
        forum.Go = "FGAL";
        // Serves as both folder and file name: the base is logs/FGAL/FGAL, and the list is that
        // name with "#" appended.
        forum.LogFile = "FGAL";
        context.CurrentForumName = "FGAL";
        context.CurrentLibraryNo = 5;
    }
    QString write(const QString& relative, const QByteArray& bytes)
    {
        return test::writeSandboxFile(QStringLiteral("logs/") + relative, bytes);
    }
    QByteArray manifest(const QByteArray& libraries) const
    {
        return "[tidewire]\ntreeKey = Tree\n[libraries]\n" + libraries;
    }

    QString logFolder;
    ObjectTree tree;
    InspectorObject forum;
    ListingContext context;
    std::vector<std::pair<InspectorObject*, bool>> added;
    // Keeps the order in which children are reported, along with the flag that marks the library
    // the context currently shows.
    LibraryAdded record = [this](InspectorObject& e, bool current) { added.emplace_back(&e, current); };
};

TEST_F(ExpandForum, LibrariesWithAnExistingLogBecomeChildren)
{
    const QString lib1 = write(QStringLiteral("FGAL/L1.LOG"), "x");
    const QString lib5 = write(QStringLiteral("FGAL/L5.LOG"), "x");
    write(QStringLiteral("FGAL/FGAL#"),
          "\x83\x89\x83\x43\x83\x75\x83\x89\x83\x8a\r\n" // a heading line
          "* 1 96/01/02 Title one\r\n"
          "2 a/b Title two\r\n"   // Tidewire knows no log
          "3 x/y Missing log\r\n" // log path does not exist
          "not a library line\r\n"
          "5 zz/Five\r\n");
    Standin standin(manifest("FGAL,1 = " + lib1.toUtf8() + "\nFGAL,3 = " + logFolder.toUtf8()
                             + "FGAL/none.log\nFGAL,5 = " + lib5.toUtf8() + "\n"));
    ASSERT_TRUE(standin.start());

    // Four of the six lines parse and are asked about. Library 2 has no answer and library 3 names
    // a file that does not exist, which leaves 1 and 5.
    EXPECT_EQ(ExpandForumObject(tree, forum, logFolder, context, record), 2);
    EXPECT_EQ(standin.queries(), (QStringList{"FGAL,1", "FGAL,2", "FGAL,3", "FGAL,5"}));
    ASSERT_EQ(added.size(), 2u);
    InspectorObject* one = added[0].first;
    InspectorObject* five = added[1].first;
    EXPECT_FALSE(added[0].second);
    EXPECT_TRUE(added[1].second);
    EXPECT_EQ(forum.FirstChild, one);
    EXPECT_EQ(one->Name.toByteArray(), QByteArray("LIB(1)Title one"));
    EXPECT_EQ(one->Go.toByteArray(), QByteArray("FGAL"));
    EXPECT_EQ(one->Kind, ObjectKind::Library);
    EXPECT_EQ(one->LibraryNo.toByteArray(), QByteArray("1"));
    // A child gets the forum's log base here, not the path that Tidewire answered; that path only
    // decides whether the child is added.
    EXPECT_EQ(one->LogFile.toByteArray(), (logFolder + QStringLiteral("FGAL/FGAL")).toUtf8());
    EXPECT_EQ(one->Parent, &forum);
    EXPECT_EQ(one->Prev, nullptr);
    EXPECT_EQ(one->Next, five);
    EXPECT_EQ(five->Prev, one);
    EXPECT_EQ(five->Next, nullptr);
    EXPECT_EQ(five->FirstChild, nullptr);
    EXPECT_EQ(five->Name.toByteArray(), QByteArray("LIB(5)Five"));
    EXPECT_EQ(five->LibraryNo.toByteArray(), QByteArray("5"));
}

TEST_F(ExpandForum, CurrentLibraryNeedsTheForumsGoWordToo)
{
    const QString lib5 = write(QStringLiteral("FGAL/L5.LOG"), "x");
    write(QStringLiteral("FGAL/FGAL#"), "5 a/b Five\r\n");
    Standin standin(manifest("FGAL,5 = " + lib5.toUtf8() + "\n"));
    ASSERT_TRUE(standin.start());
    // The number 5 still matches the context, so the differing go word alone must keep the flag
    // false.
    context.CurrentForumName = "OTHER";
    EXPECT_EQ(ExpandForumObject(tree, forum, logFolder, context, record), 1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_FALSE(added[0].second);
}

TEST_F(ExpandForum, WithoutALibraryListNothingIsAskedOrAdded)
{
    Standin standin(manifest(""));
    ASSERT_TRUE(standin.start());
    EXPECT_EQ(ExpandForumObject(tree, forum, logFolder, context, record), 0);
    EXPECT_EQ(forum.FirstChild, nullptr);
    EXPECT_TRUE(standin.queries().isEmpty());
}

TEST_F(ExpandForum, TidewireAbsentStopsReading)
{
    write(QStringLiteral("FGAL/FGAL#"), "1 a/b One\r\n2 a/b Two\r\n");
    EXPECT_EQ(ExpandForumObject(tree, forum, logFolder, context, record), 0);
    // The tree is checked as well as the count, so no unattached object may be left behind.
    EXPECT_EQ(tree.size(), 0);
}

TEST_F(ExpandForum, TidewireClosingMidwayKeepsWhatWasAdded)
{
    const QString lib = write(QStringLiteral("FGAL/L.LOG"), "x");
    write(QStringLiteral("FGAL/FGAL#"), "1 a/b One\r\n2 a/b Two\r\n3 a/b Three\r\n");
    test::FakeTidewire tidewire;
    // All three libraries point to one existing log, so nothing but the closed window can cut the
    // expansion short.
    for (const char* q : {"FGAL,1", "FGAL,2", "FGAL,3"})
        tidewire.setLibrary(q, lib);
    // Closes during the second query. The loss ends the loop without undoing the children already
    // linked.
    tidewire.onMessage = [&](const BusMessage&) {
        if (tidewire.queries().size() == 2)
            tidewire.close();
    };
    ASSERT_TRUE(tidewire.listen());
    const int n = ExpandForumObject(tree, forum, logFolder, context, record);
    // The second answer may or may not have left before the window closed; the third query
    // is never made.
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2);
    EXPECT_EQ(tidewire.queries().size(), 2);
    EXPECT_EQ(forum.FirstChild->Name.toByteArray(), QByteArray("LIB(1)One"));
}

TEST_F(ExpandForum, BinaryListFileIsReadSafely)
{
    // Noise from a fixed formula, so each run reads the same bytes.
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + i / 13) & 0xFF));
    // The length is given because the literal contains a NUL, which would otherwise end it early:
    // 2 + 11 + 2 + 3 + 2 = 20 bytes.
    bytes.append("\r\n7 a/b Seven\r\n\xff\xfe\x00\r\n", 20);
    write(QStringLiteral("FGAL/FGAL#"), bytes);
    const QString lib = write(QStringLiteral("FGAL/L7.LOG"), "x");
    Standin standin(manifest("FGAL,7 = " + lib.toUtf8() + "\n"));
    ASSERT_TRUE(standin.start());
    ExpandForumObject(tree, forum, logFolder, context, record);
    // Noise could happen to parse as a library line too, so the case fixes the last child and its
    // query but no totals.
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back().first->Name.toByteArray(), QByteArray("LIB(7)Seven"));
    EXPECT_TRUE(standin.queries().contains(QStringLiteral("FGAL,7")));
}

// Sixty libraries, one query each, against the real stand-in. The time is recorded for the
// report, not asserted.
TEST_F(ExpandForum, SixtyLibraries)
{
    // Built in step, so each listed number has an answer and an existing log, and all 60 must
    // become children.
    QByteArray list, libraries;
    for (int n = 1; n <= 60; ++n) {
        const QString log = write(QStringLiteral("FGAL/L%1.LOG").arg(n), "x");
        list += QByteArray::number(n) + " 96/01/02 Library " + QByteArray::number(n) + "\r\n";
        libraries += "FGAL," + QByteArray::number(n) + " = " + log.toUtf8() + "\n";
    }
    write(QStringLiteral("FGAL/FGAL#"), list);
    Standin standin(manifest(libraries));
    ASSERT_TRUE(standin.start());
    QElapsedTimer timer;
    timer.start();
    const int n = ExpandForumObject(tree, forum, logFolder, context, record);
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(n, 60);
    RecordProperty("expand_60_ms", int(ms));
    std::printf("expanding 60 libraries took %lld ms\n", static_cast<long long>(ms));
}

} // namespace
} // namespace qm
