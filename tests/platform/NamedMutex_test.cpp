/*
 * Checks a mutex that is known by name across processes and stands for its holder being alive. A
 * held name has a socket file in the window bus's endpoint folder, and the tests probe it from
 * this process while BusPeer children hold it, stop or die. Each child must report READY before it
 * is probed, since it takes the name in its own time.
 */
#include "platform/BusPeer.h"
#include "platform/NamedMutex.h"
#include "platform/WindowBus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::BusPeer;

TEST(NamedMutex, ExistsExactlyWhileHeld)
{
    const QString name = QStringLiteral("hQuillmap");
    EXPECT_FALSE(NamedMutex::exists(name));
    NamedMutex mutex;
    EXPECT_FALSE(mutex.isHeld());
    ASSERT_TRUE(mutex.create(name));
    EXPECT_TRUE(mutex.isHeld());
    EXPECT_TRUE(NamedMutex::exists(name));
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hOther")));

    NamedMutex second;
    EXPECT_FALSE(second.create(name));
    EXPECT_FALSE(second.isHeld());

    mutex.close();
    EXPECT_FALSE(mutex.isHeld());
    EXPECT_FALSE(NamedMutex::exists(name));
    // An object whose create() failed can be used again once the name is free.
    EXPECT_TRUE(second.create(name));
}

TEST(NamedMutex, MutexAndWindowOfTheSameNameAreApart)
{
    NamedMutex mutex;
    ASSERT_TRUE(mutex.create(QStringLiteral("TSame")));
    EXPECT_FALSE(WindowBus::endpointExists(QStringLiteral("TSame")));
    WindowEndpoint window(QStringLiteral("TSame"));
    EXPECT_TRUE(window.listen());
}

TEST(NamedMutex, ProgramsStartedByTheHolderDoNotHoldIt)
{
    NamedMutex mutex;
    ASSERT_TRUE(mutex.create(QStringLiteral("hQuillmap")));
    // Started while the mutex is held, so a socket descriptor inherited by the child would keep
    // the name taken after close().
    BusPeer child({QStringLiteral("serve"), QStringLiteral("TChild")});
    ASSERT_FALSE(child.waitLine("READY").isEmpty());
    mutex.close();
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hQuillmap")));

    // The holder dies and leaves its socket file; a program it started lives on.
    BusPeer holder({QStringLiteral("mutex"), QStringLiteral("hTest"), QStringLiteral("--child")});
    // The line carries one word after CHILD, the process id of the program that the holder
    // started.
    const auto words = holder.waitWords("CHILD");
    ASSERT_EQ(words.size(), 1);
    const pid_t grandchild = pid_t(words[0].toLongLong());
    ASSERT_EQ(holder.waitLine("READY"), "READY");
    holder.killHard();
    QElapsedTimer t;
    t.start();
    while (!WindowBus::endpointExists(QStringLiteral("TGrandchild")) && t.elapsed() < 10000)
        QThread::msleep(20);
    // Shows that the grandchild is running at the moment the name is tested; without it the next
    // check would prove nothing.
    ASSERT_TRUE(WindowBus::findWindow(QStringLiteral("TGrandchild")));
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hTest")));
    ::kill(grandchild, SIGKILL);
}

TEST(NamedMutex, HolderInAnotherProcessThenKilled)
{
    BusPeer holder({QStringLiteral("mutex"), QStringLiteral("hTest")});
    ASSERT_EQ(holder.waitLine("READY"), "READY");
    EXPECT_TRUE(NamedMutex::exists(QStringLiteral("hTest")));
    NamedMutex mine;
    EXPECT_FALSE(mine.create(QStringLiteral("hTest")));

    holder.killHard();
    // The file outlives a killed holder, so exists() cannot go by the file alone, and create() has
    // to take over a name whose file is still there.
    EXPECT_TRUE(QFileInfo::exists(WindowBus::endpointFolder() + QStringLiteral("/mutex.hTest")));
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hTest")));
    EXPECT_TRUE(mine.create(QStringLiteral("hTest")));
    EXPECT_TRUE(NamedMutex::exists(QStringLiteral("hTest")));

    BusPeer late({QStringLiteral("mutex"), QStringLiteral("hTest")});
    EXPECT_EQ(late.waitLine("TAKEN"), "TAKEN");
}

TEST(NamedMutex, StoppedHolderStillHoldsIt)
{
    BusPeer holder({QStringLiteral("mutex"), QStringLiteral("hTDWAutoBrowse")});
    ASSERT_EQ(holder.waitLine("READY"), "READY");
    // SIGSTOP leaves the process and its socket in place, but it can no longer accept connections.
    holder.stop();
    // Polled as the browsing watch does, long past the listener's backlog: never waits, never
    // changes its mind.
    QElapsedTimer t;
    t.start();
    int seen = 0;
    for (int i = 0; i < 300; ++i)
        seen += NamedMutex::exists(QStringLiteral("hTDWAutoBrowse")) ? 1 : 0;
    EXPECT_EQ(seen, 300);
    EXPECT_LT(t.elapsed(), 5000);
    NamedMutex mine;
    EXPECT_FALSE(mine.create(QStringLiteral("hTDWAutoBrowse")));
    // Sends SIGCONT before SIGKILL and waits for the end, so the name is tested only after the
    // process is gone.
    holder.killHard();
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hTDWAutoBrowse")));
}

TEST(NamedMutex, ReleasingLeavesAFileThatIsNotItsOwn)
{
    // Someone deletes the holder's socket file and another holder takes the free name; the
    // first one's release must not end the second one's mutex.
    NamedMutex first;
    ASSERT_TRUE(first.create(QStringLiteral("hTest")));
    ASSERT_TRUE(QFile::remove(WindowBus::endpointFolder() + QStringLiteral("/mutex.hTest")));
    NamedMutex second;
    ASSERT_TRUE(second.create(QStringLiteral("hTest")));
    // The path now leads to the second holder's socket, so this release must not remove it.
    first.close();
    EXPECT_TRUE(NamedMutex::exists(QStringLiteral("hTest")));
    second.close();
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("hTest")));
}
