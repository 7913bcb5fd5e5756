// tidewire-standin writes Tidewire's settings and object tree as the manifest says.
#include "support/Printers.h"
#include "support/StandinProcess.h"
#include <QElapsedTimer>

#include "platform/Registry.h"

#include <csignal>

using namespace qm;
using namespace qm::test;

namespace {

const QString Env = QStringLiteral("Env");

// The section names (root, pc, ...) serve only as targets for parent=. In the registry the entries
// become 0 root, 1 pc, 2 fsample, 3 ftools and 4 hobby, so inserting or moving one shifts the
// indexes the tests expect.
const QByteArray TreeManifest = "[folders]\n"
                                "LogFolder=/archive/log/\n"
                                "UploadFolder=/archive/up/\n"
                                "DownloadFolder=/archive/down/\n"
                                "PAD=PAD\n"
                                "\n"
                                "[tidewire]\n"
                                "treeKey=NIFTY\\Inspector\n"
                                "\n"
                                "[entry root]\n"
                                "kind=11\n"
                                "name=NIFTY-Serve\n"
                                "[entry pc]\n"
                                "kind=11\n"
                                "name=パソコン\n"
                                "parent=root\n"
                                "[entry fsample]\n"
                                "kind=0\n"
                                "name=サンプルフォーラム\n"
                                "go=FSAMPLE\n"
                                "logfile=FSAMPLE\n"
                                "parent=pc\n"
                                "[entry ftools]\n"
                                "kind=0\n"
                                "name=ソフト表\n"
                                "go=FTOOLS\n"
                                "logfile=FTOOLS\n"
                                "parent=pc\n"
                                "[entry hobby]\n"
                                "kind=11\n"
                                "name=趣味\n"
                                "parent=root\n";

// The expected values of one tree node, filled by position, so the member order matters to the
// braced lists below. The four links are node indexes, and a {} string compares equal to an empty
// one.
struct Entry {
    QString name, go, logFile;
    int kind, parent, firstChild, prev, next;
};

void expectEntry(const Registry& reg, int i, const Entry& e)
{
    SCOPED_TRACE(i);
    // The backslash in the manifest's treeKey separates key levels, which Registry paths write as
    // a slash.
    const QString key = QStringLiteral("NIFTY/Inspector/NIFObj/NIFObj%1").arg(i);
    EXPECT_EQ(reg.readString(key, QStringLiteral("Name")), e.name);
    EXPECT_EQ(reg.readString(key, QStringLiteral("Go")), e.go);
    EXPECT_EQ(reg.readString(key, QStringLiteral("LogFile")), e.logFile);
    // -99 stands for a missing value. With -1 as the default, a link that was never written would
    // pass for "no link".
    EXPECT_EQ(reg.readInteger(key, QStringLiteral("Kind"), -99), e.kind);
    EXPECT_EQ(reg.readInteger(key, QStringLiteral("Parent"), -99), e.parent);
    EXPECT_EQ(reg.readInteger(key, QStringLiteral("FirstChild"), -99), e.firstChild);
    EXPECT_EQ(reg.readInteger(key, QStringLiteral("Prev"), -99), e.prev);
    EXPECT_EQ(reg.readInteger(key, QStringLiteral("Next"), -99), e.next);
}

} // namespace

TEST(StandinSettings, WritesFoldersAndKeepsOtherValues)
{
    Registry reg(comms::TidewireProduct);
    // Both values are seeded before the start. Qmap is not among the settings the manifest
    // controls and must survive; Editor is one of them but left out of this manifest, so the stale
    // value must go.
    reg.writeString(Env, QStringLiteral("Qmap"), QStringLiteral("/usr/bin/quillmap"));
    reg.writeString(Env, QStringLiteral("Editor"), QStringLiteral("stale-editor"));
    Standin s;
    ASSERT_TRUE(s.startWith(TreeManifest));
    EXPECT_EQ(reg.readString(Env, QStringLiteral("LogFolder")), QStringLiteral("/archive/log/"));
    EXPECT_EQ(reg.readString(Env, QStringLiteral("UploadFolder")), QStringLiteral("/archive/up/"));
    EXPECT_EQ(reg.readString(Env, QStringLiteral("DownloadFolder")), QStringLiteral("/archive/down/"));
    EXPECT_EQ(reg.readString(Env, QStringLiteral("PAD")), QStringLiteral("PAD"));
    EXPECT_FALSE(reg.valueExists(Env, QStringLiteral("Editor"))) << "a value the manifest leaves out is absent";
    // This one was never seeded: a setting left out must not be created as an empty value either.
    EXPECT_FALSE(reg.valueExists(Env, QStringLiteral("EditorOpt")));
    EXPECT_EQ(reg.readString(Env, QStringLiteral("Qmap")), QStringLiteral("/usr/bin/quillmap"))
        << "values Tidewire does not manage stay";
}

TEST(StandinSettings, WritesTheObjectTreeWithLinks)
{
    Registry reg(comms::TidewireProduct);
    // Index 9 lies beyond the five new entries, so it would survive a writer that merely overwrote
    // nodes 0 to 4.
    reg.writeString(QStringLiteral("NIFTY/Inspector/NIFObj/NIFObj9"), QStringLiteral("Name"), QStringLiteral("old"));
    Standin s;
    ASSERT_TRUE(s.startWith(TreeManifest));
    EXPECT_EQ(reg.readInteger(QStringLiteral("NIFTY/Inspector/NIFObj"), QStringLiteral("Count"), -1), 5);
    expectEntry(reg, 0, {QStringLiteral("NIFTY-Serve"), {}, {}, 11, -1, 1, -1, -1});
    // Next is 4, not 2: the nodes between are this folder's own children, and Prev and Next join
    // only nodes with the same parent. Node 4 points back with Prev 1.
    expectEntry(reg, 1, {QStringLiteral("パソコン"), {}, {}, 11, 0, 2, -1, 4});
    expectEntry(
        reg, 2,
        {QStringLiteral("サンプルフォーラム"), QStringLiteral("FSAMPLE"), QStringLiteral("FSAMPLE"), 0, 1, -1, -1, 3});
    expectEntry(reg, 3,
                {QStringLiteral("ソフト表"), QStringLiteral("FTOOLS"), QStringLiteral("FTOOLS"), 0, 1, -1, 2, -1});
    expectEntry(reg, 4, {QStringLiteral("趣味"), {}, {}, 11, 0, -1, 1, -1});
    EXPECT_FALSE(reg.keyExists(QStringLiteral("NIFTY/Inspector/NIFObj/NIFObj9"))) << "an earlier tree is replaced";
    // Read as raw bytes to pin the stored encoding to CP932. Both ソ (83 5C) and 表 (95 5C) end in
    // the byte of a backslash, which must not be escaped or taken for a separator.
    EXPECT_EQ(reg.readBytes(QStringLiteral("NIFTY/Inspector/NIFObj/NIFObj3"), QStringLiteral("Name")),
              QByteArray("\x83\x5C\x83\x74\x83\x67\x95\x5C"));
}

TEST(StandinSettings, RawLinksAndCountAreWrittenAsTheyStand)
{
    // A tree no sound Tidewire writes: a cycle, a link to itself, a count beyond the entries.
    Standin s;
    // Entry a is node 0 and b is node 1. A link.* setting replaces the computed link with the
    // given index: a would have no sibling, as b is its child, yet its Next becomes 1, and b's
    // FirstChild becomes b itself.
    ASSERT_TRUE(s.startWith("[tidewire]\ntreeKey=T\n[tree]\ncount=10001\n"
                            "[entry a]\nkind=11\nlink.next=1\n"
                            "[entry b]\nkind=0\nparent=a\nlink.next=0\nlink.firstChild=1\n"));
    Registry reg(comms::TidewireProduct);
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj"), QStringLiteral("Count"), -1), 10001);
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj/NIFObj0"), QStringLiteral("Next"), -9), 1);
    // No link.firstChild is given for a, so this 1 is still computed from b's parent=a; a raw link
    // overrides just the link it names.
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj/NIFObj0"), QStringLiteral("FirstChild"), -9), 1);
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj/NIFObj1"), QStringLiteral("Parent"), -9), 0);
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj/NIFObj1"), QStringLiteral("Next"), -9), 0);
    EXPECT_EQ(reg.readInteger(QStringLiteral("T/NIFObj/NIFObj1"), QStringLiteral("FirstChild"), -9), 1);
}

TEST(StandinSettings, NoTreeKeyWritesNoTree)
{
    Standin s;
    ASSERT_TRUE(s.startWith("[tidewire]\ntreeKey=\n[entry a]\nkind=11\n"));
    const auto a = s.send(comms::TreeKey);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, 0);
    Registry reg(comms::TidewireProduct);
    // The entry in the manifest is dropped, not stored under some default key, which leaves Env as
    // the sole top-level key.
    EXPECT_EQ(reg.subkeys(), QStringList{Env});
}

TEST(StandinSettings, HangupRereadsTheManifest)
{
    Standin s;
    const QString path = writeSandboxFile(QStringLiteral("m.ini"), TreeManifest + "[context]\nforum=FSAMPLE\n");
    ASSERT_TRUE(s.start(path));
    EXPECT_EQ(s.text(comms::ForumGo), QByteArray("FSAMPLE"));

    QByteArray changed = TreeManifest;
    // replace() does nothing when the text is not found, so these strings have to stay in step
    // with TreeManifest.
    changed.replace("treeKey=NIFTY\\Inspector", "treeKey=Other");
    changed.replace("LogFolder=/archive/log/", "LogFolder=/elsewhere/");
    writeSandboxFile(QStringLiteral("m.ini"), changed + "[context]\nforum=FTOOLS\n");
    ::kill(pid_t(s.pid()), SIGHUP);
    QElapsedTimer t;
    t.start();
    // The signal returns before the manifest has been read again, so old answers may still come
    // for a while. The loop ends on the new forum or after 10 seconds, and the check after it
    // decides which it was.
    while (s.text(comms::ForumGo) != QByteArray("FTOOLS") && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(s.text(comms::ForumGo), QByteArray("FTOOLS"));
    EXPECT_EQ(s.text(comms::TreeKey), QByteArray("Other"));
    Registry reg(comms::TidewireProduct);
    // Read without further waiting: the registry must already be rewritten once the new forum is
    // answered.
    EXPECT_EQ(reg.readString(Env, QStringLiteral("LogFolder")), QStringLiteral("/elsewhere/"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Other/NIFObj"), QStringLiteral("Count"), -1), 5);
    EXPECT_FALSE(reg.keyExists(QStringLiteral("NIFTY/Inspector"))) << "the old tree key is gone";

    // A manifest that no longer parses changes nothing.
    writeSandboxFile(QStringLiteral("m.ini"), "[context]\nnonsense=1\n");
    QString reply;
    // Unlike the signal, the control command brings back a reply, so no polling is needed. The
    // unknown setting is on the second line of the file, below the section header, and the reply
    // has to name that line.
    EXPECT_FALSE(s.control(QStringLiteral("reload"), &reply));
    EXPECT_TRUE(reply.contains(QStringLiteral("line 2"))) << reply.toStdString();
    EXPECT_EQ(s.text(comms::ForumGo), QByteArray("FTOOLS"));
    EXPECT_EQ(s.stop(), 0);
}
