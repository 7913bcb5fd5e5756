// The recovery file of a listing that cannot be written back at a termination: its folder,
// its name, its content.
#include "ListingFiles.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include "core/ListingFile.h"
#include "platform/Errors.h"
#include "session/ListingRescue.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

TEST(ListingRescue, TheRecoveryFolderHonoursAnAbsoluteXdgStateHome)
{
    // std::nullopt means the variable is not set and an empty QByteArray means it is set to
    // nothing. The two reach the code differently but have to end in the same fallback below the
    // home folder.
    struct Case {
        const char* name;
        std::optional<QByteArray> value;
        QString expected;
    };
    const QString home = QDir::homePath();
    const Case cases[] = {
        {"set", QByteArray("/var/tmp/qm-state"), QStringLiteral("/var/tmp/qm-state/quillmap")},
        {"set with a trailing slash", QByteArray("/var/tmp/qm-state/"), QStringLiteral("/var/tmp/qm-state/quillmap")},
        {"unset", std::nullopt, home + QStringLiteral("/.local/state/quillmap")},
        {"empty", QByteArray(""), home + QStringLiteral("/.local/state/quillmap")},
        {"relative, which the convention ignores", QByteArray("state"),
         home + QStringLiteral("/.local/state/quillmap")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object lives for one pass of the loop, so a row does not inherit the value of the
        // row before. recoveryFolder() takes no argument, so the variable has to be in place
        // before the call.
        const ScopedEnv state("XDG_STATE_HOME", c.value);
        EXPECT_EQ(recoveryFolder(), c.expected);
    }
}

TEST(ListingRescue, TheRecoveryFileIsNamedAfterTheLogAndTheTimeAndNeverReplacesOne)
{
    const QString folder = sandboxDir() + QStringLiteral("/names");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A fixed time makes the name predictable: 20 December 2026, 15:30:00 becomes 20261220-153000.
    // Only the last part of the log's path goes into the name, not the FSAMPLE folder.
    const QDateTime when(QDate(2026, 12, 20), QTime(15, 30, 0));
    const QString first = recoveryFilePath(folder, QStringLiteral("/logs/FSAMPLE/LIB01.LOG"), when);
    EXPECT_EQ(first, folder + QStringLiteral("/LIB01.LOG.20261220-153000.recovered"));
    // An empty file is enough to make the first name taken. The same log at the same second then
    // has to get -2 after the time, before the ending, so that the earlier file survives.
    QFile taken(first);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(recoveryFilePath(folder, QStringLiteral("/logs/FSAMPLE/LIB01.LOG"), when),
              folder + QStringLiteral("/LIB01.LOG.20261220-153000-2.recovered"));
}

TEST(ListingRescue, WritingTheRecoveryFileMakesAPrivateFolderAndWritesTheListing)
{
    // The test makes neither fresh nor state itself, so writeRecoveryFile() has to create the
    // whole chain down to quillmap.
    const QString state = sandboxDir() + QStringLiteral("/fresh/state");
    const ScopedEnv stateHome("XDG_STATE_HOME", state.toLocal8Bit());
    // The records are numbered 3 and 1, so MaxDataNo() gives 3, the highest number, although there
    // are two records. The blank line between them is there to be dropped from the recovered
    // content.
    const QString log = writeListing(QStringLiteral("rescue/LIB03.LOG"),
                                     {listingLine(3, "THREE.LZH"), "", listingLine(1, QStringLiteral("ワン.LZH"))});
    DataTable table;
    ASSERT_FALSE(ReadListing(log, table, {}).formatError);
    ASSERT_EQ(table.MaxDataNo(), 3);

    const QString kept = writeRecoveryFile(log, table, false, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(kept, state + QStringLiteral("/quillmap/LIB03.LOG.20260102-030405.recovered"));
    // The bytes are compared whole: the order of the listing is kept, CR LF ends both records, and
    // the Japanese name has to come back unchanged.
    EXPECT_EQ(readAll(kept),
              listingLine(3, "THREE.LZH") + "\r\n" + listingLine(1, QStringLiteral("ワン.LZH")) + "\r\n");
    // The state folder did not exist either, so it must come out as private as the quillmap folder
    // in it.
    for (const QString& folder : {state, state + QStringLiteral("/quillmap")}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask removes the file type and keeps the permission bits with setuid, setgid and
        // sticky. A folder made with the common umask of 022 would show 0755 here and fail.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

TEST(ListingRescue, ARecoveryFolderThatCannotBeMadeThrowsAFileError)
{
    // A file stands where the folder would be.
    const QString blocker = sandboxDir() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path is absolute, so it is honoured and the folder wanted is blocker/quillmap, which
    // cannot be made below a regular file.
    const ScopedEnv stateHome("XDG_STATE_HOME", blocker.toLocal8Bit());
    const QString log = writeListing(QStringLiteral("rescue/LIB04.LOG"), {listingLine(4, "FOUR.LZH")});
    DataTable table;
    ASSERT_FALSE(ReadListing(log, table, {}).formatError);
    EXPECT_THROW(writeRecoveryFile(log, table, false), FileError);
}
