// Copying and moving a file into a folder without replacing anything there, and deleting it.
#include "pad/FileTransfer.h"

#include "support/TempFolderTest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qm {
namespace {

// Starts each test with one source file in download/ and an empty target/ beside it. They are
// separate folders because a transfer into the file's own folder would collide with the file
// itself.
class FileTransferTest : public test::TempFolderTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on half a
        // folder tree.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("download")));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("target")));
        source_ = writeFile(QStringLiteral("download/TOOL.LZH"), "archive bytes");
    }
    QString target() const { return path(QStringLiteral("target")); }
    // Hidden and system entries are listed too, so a leftover temporary file with a leading dot
    // would show. Subfolders are not listed.
    QStringList targetEntries() const { return QDir(target()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QString source_;
};

TEST_F(FileTransferTest, CopyKeepsTheSourceAndItsPermissionsAndTimes)
{
    // 0640 differs from the 0644 a new file gets under the common umask 022, and from the 0600
    // usual for temporary files, so equal permissions mean they were carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(source_).constData(), 0640), 0);
    // A time far in the past cannot be mistaken for the moment of copying, and whole seconds leave
    // no fraction to be rounded away.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(870000000);
    {
        // setFileTime() needs an open file; the block closes it again before the copy starts.
        QFile f(source_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const TransferResult r = copyFileNoReplace(source_, target());
    EXPECT_EQ(r.outcome, TransferOutcome::Done);
    EXPECT_EQ(r.target, target() + QStringLiteral("/TOOL.LZH"));
    EXPECT_EQ(readFile(r.target), "archive bytes");
    EXPECT_EQ(readFile(source_), "archive bytes");
    EXPECT_EQ(QFileInfo(r.target).permissions(), QFileInfo(source_).permissions());
    EXPECT_EQ(QFileInfo(r.target).lastModified(), modified);
    EXPECT_EQ(targetEntries(), QStringList{QStringLiteral("TOOL.LZH")}); // no temporary file left
}

TEST_F(FileTransferTest, AnExistingTargetStopsCopyAndMoveWithNothingCopied)
{
    // The content differs from the source, so an overwrite would be noticed.
    const QString taken = writeFile(QStringLiteral("target/TOOL.LZH"), "someone else's");
    // Both rounds share one source file: the refused copy has to leave it in place for the move.
    for (const bool move : {false, true}) {
        const TransferResult r = move ? moveFileNoReplace(source_, target()) : copyFileNoReplace(source_, target());
        EXPECT_EQ(r.outcome, TransferOutcome::TargetExists) << move;
        EXPECT_EQ(readFile(taken), "someone else's") << move;
        EXPECT_EQ(readFile(source_), "archive bytes") << move;
        EXPECT_EQ(targetEntries(), QStringList{QStringLiteral("TOOL.LZH")}) << move;
    }
    // The file's own folder holds its name already.
    EXPECT_EQ(copyFileNoReplace(source_, path(QStringLiteral("download"))).outcome, TransferOutcome::TargetExists);
}

TEST_F(FileTransferTest, MoveWithinOneFileSystemRenames)
{
    // The inode number has to be read before the move, since the source path is gone afterwards.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(source_).constData(), &before), 0);
    // The folder has a trailing slash here and none in the copy test; both forms are accepted.
    const TransferResult r = moveFileNoReplace(source_, target() + u'/');
    ASSERT_EQ(r.outcome, TransferOutcome::Done);
    EXPECT_FALSE(QFileInfo::exists(source_));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(r.target).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not a copy
}

TEST_F(FileTransferTest, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/qm-transfer-XXXXXX"));
    struct stat here {};
    struct stat there {};
    // Equal device numbers mean a single file system, where a rename would do and the
    // copy-and-remove path would go untested.
    if (!other.isValid() || ::stat(QFile::encodeName(dir_.path()).constData(), &here) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const TransferResult r = moveFileNoReplace(source_, other.path());
    ASSERT_EQ(r.outcome, TransferOutcome::Done);
    EXPECT_EQ(readFile(other.path() + QStringLiteral("/TOOL.LZH")), "archive bytes");
    EXPECT_FALSE(QFileInfo::exists(source_));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TOOL.LZH")});
}

TEST_F(FileTransferTest, FailuresSayWhatFailedAndLeaveTheFolderAlone)
{
    EXPECT_EQ(copyFileNoReplace(path(QStringLiteral("download/GONE.LZH")), target()).outcome,
              TransferOutcome::CopyFailed);
    // A missing source counts as CopyFailed for a move too, even where a rename would have been
    // enough.
    EXPECT_EQ(moveFileNoReplace(path(QStringLiteral("download/GONE.LZH")), target()).outcome,
              TransferOutcome::CopyFailed);
    EXPECT_EQ(copyFileNoReplace(source_, path(QStringLiteral("no-such-folder"))).outcome, TransferOutcome::CopyFailed);
    // A folder is not a file to copy.
    EXPECT_EQ(copyFileNoReplace(path(QStringLiteral("download")), target()).outcome, TransferOutcome::CopyFailed);
    // One check covers all the failures above, as the folder began empty and any leftover file
    // would still be there.
    EXPECT_TRUE(targetEntries().isEmpty());
}

TEST_F(FileTransferTest, DeleteRemovesTheFileAndRefusesAFolder)
{
    // Zero means success. The second call returns nonzero because the file is gone: deleting a
    // missing file counts as a failure.
    EXPECT_EQ(deleteFile(source_), 0);
    EXPECT_FALSE(QFileInfo::exists(source_));
    EXPECT_NE(deleteFile(source_), 0);
    // The folder is empty, so a call such as the C library's remove() would delete it; deleteFile
    // has to refuse folders itself.
    EXPECT_NE(deleteFile(target()), 0);
    EXPECT_TRUE(QFileInfo(target()).isDir());
}

} // namespace
} // namespace qm
