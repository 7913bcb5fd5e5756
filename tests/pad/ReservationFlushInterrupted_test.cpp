// The flush stopped from outside: killed at any moment, or cut off by a file-size limit or a
// full disk. The script is always the old one or the old one followed by every new entry.
#include "PadTestSupport.h"

#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

namespace qm {
namespace {

constexpr int StartTimeoutMs = 60000;

class ReservationFlushInterrupted : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Entries of an earlier flush that Tidewire has not run yet.
        for (int i = 0; i < 40; ++i)
            old_ += "/=== earlier entry " + QByteArray::number(i) + " ===\r\n*GO FOLD\r\n*EXPL " + QByteArray::number(i)
                + "\r\n";
        test::writeBytes(script(), old_);
    }

    QString script() const { return folder_.path() + QStringLiteral("/QMAP.PAD"); }

    // Starts the child flushing `count` reservations and waits until it is about to flush.
    void start(QProcess& child, int count, const QStringList& options = {})
    {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(test::programPath(QStringLiteral("qm-flush-child")),
                    options + QStringList{script(), QString::number(count)});
        ASSERT_TRUE(child.waitForStarted(StartTimeoutMs));
        while (!child.canReadLine())
            ASSERT_TRUE(child.waitForReadyRead(StartTimeoutMs)) << "the child never got ready";
        ASSERT_EQ(child.readLine(), QByteArray("ready\n"));
    }

    // How far the flush has gone: the bytes of the new file beside the script while it is
    // written, the script's size once it has been replaced.
    qint64 flushed() const
    {
        qint64 beside = 0;
        const QFileInfoList files = QDir(folder_.path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            if (file.fileName() != QStringLiteral("QMAP.PAD"))
                beside += file.size();
        }
        const qint64 now = QFileInfo(script()).size();
        return beside > 0 ? beside : (now > old_.size() ? now : 0);
    }

    // Waits until the flush has written `target` bytes (or the child has ended).
    void waitUntilFlushed(QProcess& child, qint64 target) const
    {
        const QDeadlineTimer deadline(StartTimeoutMs);
        while (flushed() < target && !child.waitForFinished(0)) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the flush never wrote " << target << " bytes";
                return;
            }
            std::this_thread::yield();
        }
    }

    // The child's whole output once it has ended.
    static QByteArray finish(QProcess& child)
    {
        EXPECT_TRUE(child.waitForFinished(StartTimeoutMs));
        return child.readAllStandardOutput();
    }

    QTemporaryDir folder_;
    QByteArray old_;
};

TEST_F(ReservationFlushInterrupted, AKillAtAnyMomentLeavesTheOldScriptOrEveryNewEntry)
{
    int kills = 0;
    for (const int count : {20, 500, 6000}) {
        // One flush to its end: the whole result.
        test::writeBytes(script(), old_);
        QProcess whole;
        start(whole, count);
        ASSERT_EQ(finish(whole), "written " + QByteArray::number(count) + "\n");
        const QByteArray expected = test::fileBytes(script());
        ASSERT_TRUE(expected.startsWith(old_));
        ASSERT_EQ(expected.count("*DOWN PROT:BPL"), count);

        int old = 0;
        int complete = 0;
        for (int round = 0; round < 35; ++round, ++kills) {
            // A new file the last kill left beside the script would read as this flush's.
            for (const QFileInfo& file : QDir(folder_.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
                if (file.fileName() != QStringLiteral("QMAP.PAD"))
                    QFile::remove(file.filePath());
            }
            test::writeBytes(script(), old_);
            QProcess child;
            start(child, count);
            // Anywhere from the start of the flush to past its end: once it has written a
            // chosen number of bytes, 0 (before it wrote any) up to the whole file (after the
            // rename).
            waitUntilFlushed(child, QRandomGenerator::global()->bounded(qint64(expected.size()) + 1));
            child.kill();
            finish(child);
            const QByteArray now = test::fileBytes(script());
            if (now == old_)
                ++old;
            else if (now == expected)
                ++complete;
            else
                ADD_FAILURE() << count << " reservations, kill " << round << ": a script of " << now.size()
                              << " bytes, neither the old " << old_.size() << " nor the whole " << expected.size()
                              << "; it ends " << now.right(60).toStdString();
        }
        std::printf("%d reservations: %d kills left the old script, %d the whole\n", count, old, complete);
    }
    EXPECT_GE(kills, 100);
}

TEST_F(ReservationFlushInterrupted, AFileSizeLimitFailsTheFlushWithAJapaneseReasonAndKeepsTheOldScript)
{
    // The limit falls inside the new entries: about half of them would fit.
    QProcess child;
    start(child, 500, {QStringLiteral("--fsize-limit"), QString::number(old_.size() + 500 * 40)});
    const QString out = QString::fromUtf8(finish(child));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("failed\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QDir::toNativeSeparators(script()))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(": ファイルが大きすぎます\n予約はそのまま残っています")))
        << out.toStdString();
    EXPECT_EQ(test::fileBytes(script()), old_);
    // Nothing is left beside the script.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("QMAP.PAD")});
}

TEST_F(ReservationFlushInterrupted, AShortWriteOnAFullDiskSaysTheDiskIsFull)
{
    QProcess child;
    start(child, 500, {QStringLiteral("--full-disk")});
    const QString out = QString::fromUtf8(finish(child));
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77)
        GTEST_SKIP() << "no private mount of a small file system here";
    EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(": ディスクの空き容量が足りません\n予約はそのまま残っています")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Unknown error"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("script old\n"))) << out.toStdString();
}

} // namespace
} // namespace qm
