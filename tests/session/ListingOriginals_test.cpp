// The capture kept before the write-back first changes it: once per listing, in the user's
// state folder, never replaced, and no write-back without it.
#include "ListingFiles.h"
#include "SessionUnderTest.h"

#include "platform/Errors.h"
#include "platform/RecordingPrompt.h"
#include "platform/WorkerPool.h"
#include "session/ListingOriginals.h"
#include "session/ListingSession.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

using namespace qm;
using namespace qm::test;

namespace {

using Session = SessionUnderTest;

// A capture in a layout the write-back does not keep: a quoted line, a blank line, and a
// marked item ("*").
QString capture(const QString& name)
{
    // Three items, 3, 2 and 1, in four lines. Closing the listing writes other bytes than these
    // even when no record was touched, which is what makes a session keep the original.
    return writeListing(name,
                        {cp932::fromUnicode(u"＞") + listingLine(3, "THREE.LZH"), "",
                         listingLine(2, QStringLiteral("二番.LZH"), 100, 1, true), listingLine(1, "ONE.LZH")});
}

// The order of the members matters: env is initialised from home, so home must come first. Tests
// create this before their session, so that the variable still points into the sandbox when the
// listing is closed.
struct StateHome {
    QString home = sandboxDir() + QStringLiteral("/state");
    ScopedEnv env{"XDG_STATE_HOME", home.toLocal8Bit()};
    QString originals() const { return home + QStringLiteral("/quillmap/originals"); }
};

// The mask removes the file type and keeps the permission bits together with set-user-ID,
// set-group-ID and sticky, so a comparison with 0700 also rules those out.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

} // namespace

TEST(ListingOriginals, TheFirstChangingWriteBackKeepsTheCaptureOnceAndNeverReplacesIt)
{
    const StateHome state;
    const QString path = capture(QStringLiteral("logs/FSAMPLE/LIB03.LOG"));
    const QByteArray captured = readAll(path);
    // A time far in the past, set before the session opens the log. The kept file can have it only
    // if it was carried over from the capture; a plain copy would bear the time of the test run.
    const struct utimbuf old {
        1000000000, 1000000000
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &old), 0);

    Session s;
    // A failed ASSERT inside open() only leaves open() itself. The macro makes this test stop too,
    // instead of going on with a listing that is not open.
    ASSERT_NO_FATAL_FAILURE(s.open(path, "FSAMPLE", 3));
    // The marked item's explanation is read: its "*" is not written back.
    s.session.table().at(2)->State = State::MarkedExplOther;
    s.session.closeListing();
    const QByteArray written = readAll(path);
    // Without a difference nothing would have been kept, and the checks below would say nothing
    // about the first change.
    ASSERT_NE(written, captured);
    EXPECT_FALSE(written.contains('*'));

    const QString kept = state.originals() + QStringLiteral("/FSAMPLE-3-LIB03.LOG");
    EXPECT_EQ(readAll(kept), captured);
    EXPECT_EQ(QFileInfo(kept).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(modeOf(state.originals()), mode_t(0700));
    // Only the bits for group and others are checked; what the owner may do with the file is left
    // open.
    EXPECT_EQ(modeOf(kept) & 077, mode_t(0)); // the user's own
    // Hidden files are listed as well, so a temporary file left behind by the copying would show
    // up here.
    EXPECT_EQ(QDir(state.originals()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});

    // A later write-back that changes the listing again leaves the first capture as it was.
    ASSERT_NO_FATAL_FAILURE(s.open(path, "FSAMPLE", 3));
    // Marking item 1 makes this write-back differ from the last one, so the session has a reason
    // to keep an original again and must decide against it.
    s.session.table().at(1)->State = State::Marked;
    s.session.closeListing();
    EXPECT_NE(readAll(path), written);
    EXPECT_EQ(readAll(kept), captured);
    EXPECT_EQ(QDir(state.originals()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});
}

TEST(ListingOriginals, AWriteBackOfTheSameBytesKeepsNothing)
{
    const StateHome state;
    const QString path =
        writeListing(QStringLiteral("logs/FSAMPLE/LIB01.LOG"), {listingLine(2, "TWO.LZH"), listingLine(1, "ONE.LZH")});
    const QByteArray captured = readAll(path);
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.open(path, "FSAMPLE", 1));
    s.session.closeListing();
    EXPECT_EQ(readAll(path), captured);
    // Not even the folder is created when the bytes stay the same.
    EXPECT_FALSE(QFileInfo::exists(state.originals()));
}

TEST(ListingOriginals, NamesKeepTheGoWordAndLibraryAndStayInTheFolder)
{
    struct Row {
        QByteArray forum;
        qint32 library;
        QString log;
        QString expected;
    };
    // Letters, digits, "-" and "_" of the GO word stay, and each other character becomes "_":
    // "../.." gives five of them, so no path separator is left to lead out of the folder.
    // Replacement goes by character, not by byte: the two full-width letters take four bytes in
    // CP932 but give "__". An empty GO word becomes a single "_", so the name does not start with
    // the hyphen.
    const Row rows[] = {
        {"FSAMPLE", 3, QStringLiteral("/a/FSAMPLE/LIB03.LOG"), QStringLiteral("FSAMPLE-3-LIB03.LOG")},
        {"FGAME_2-X", 12, QStringLiteral("LIB12.LOG"), QStringLiteral("FGAME_2-X-12-LIB12.LOG")},
        {"../..", 1, QStringLiteral("/a/LIB01.LOG"), QStringLiteral("_____-1-LIB01.LOG")},
        {"", 0, QStringLiteral("/a/find.log"), QStringLiteral("_-0-find.log")},
        {sj("ＦＳ"), 2, QStringLiteral("/a/LIB02.LOG"), QStringLiteral("__-2-LIB02.LOG")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(originalFileName(row.forum, row.library, row.log), row.expected) << row.forum.toStdString();
}

TEST(ListingOriginals, AnOriginalAlreadyThereIsNeverReplaced)
{
    const StateHome state;
    const QString path = capture(QStringLiteral("logs/FSAMPLE/LIB04.LOG"));
    ASSERT_TRUE(QDir().mkpath(state.originals()));
    const QString kept = state.originals() + QStringLiteral("/FSAMPLE-4-LIB04.LOG");
    {
        QFile first(kept);
        ASSERT_TRUE(first.open(QIODevice::WriteOnly));
        first.write("first capture");
    }
    // Called directly, without a session. A name already taken is no error: the result is empty
    // and the file there keeps its bytes.
    EXPECT_EQ(keepOriginalListing(path, "other bytes", "FSAMPLE", 4), std::nullopt);
    EXPECT_EQ(readAll(kept), QByteArray("first capture"));
}

TEST(ListingOriginals, ACaptureOfTheSameNameElsewhereIsKeptBesideTheFirst)
{
    const StateHome state;
    // Two copies of a log folder: the same GO word, library and log name, different captures.
    const QString first = capture(QStringLiteral("old-pc/FSAMPLE/LIB06.LOG"));
    const QString second =
        writeListing(QStringLiteral("new-pc/FSAMPLE/LIB06.LOG"),
                     {"", listingLine(4, "FOUR.LZH"), cp932::fromUnicode(u"＞") + listingLine(3, "THREE.LZH")});
    const QByteArray firstCaptured = readAll(first);
    const QByteArray secondCaptured = readAll(second);
    ASSERT_NE(firstCaptured, secondCaptured);
    // Tried on a file in the same sandbox that holds the state folder, before any original is
    // kept. Where extended attributes are refused, a kept file cannot be matched to its capture,
    // so the rest of the test has nothing to stand on.
    if (::setxattr(QFile::encodeName(first).constData(), "user.quillmap.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no extended attributes here: a kept original cannot record its capture";

    const QString kept = state.originals() + QStringLiteral("/FSAMPLE-6-LIB06.LOG");
    const QString keptBeside = state.originals() + QStringLiteral("/FSAMPLE-6-LIB06-2.LOG");
    for (int round = 0; round < 2; ++round) { // the second round writes back again: nothing new kept
        for (const QString& path : {first, second}) {
            Session s;
            ASSERT_NO_FATAL_FAILURE(s.open(path, "FSAMPLE", 6));
            // Item 3 is in both captures. It gains its mark in the first round and loses it in the
            // second, so every write-back changes the file and each round asks anew whether an
            // original must be kept.
            s.session.table().at(3)->State = round == 0 ? State::Marked : State::Listed;
            s.session.closeListing();
        }
        EXPECT_EQ(readAll(kept), firstCaptured) << "round " << round;
        EXPECT_EQ(readAll(keptBeside), secondCaptured) << "round " << round;
        QStringList names = QDir(state.originals()).entryList(QDir::Files | QDir::Hidden);
        // Sorted by character, "LIB06-2.LOG" comes before "LIB06.LOG" because "-" is lower than
        // ".", hence the order expected below.
        names.sort();
        EXPECT_EQ(names, (QStringList{QFileInfo(keptBeside).fileName(), QFileInfo(kept).fileName()}))
            << "round " << round;
    }
}

// No folder can be made below a plain file, so keeping the capture must fail. The log's layout
// alone makes the write-back differ, so no record has to be changed to get there. The error must
// come before the log is touched, and the listing stays open, so its table is not lost with the
// failed close.
TEST(ListingOriginals, ACaptureThatCannotBeKeptIsNotWrittenOver)
{
    // A file stands where the state folder would be.
    const QString blocker = writeSandboxFile(QStringLiteral("blocked-state"), "x");
    const ScopedEnv env("XDG_STATE_HOME", blocker.toLocal8Bit());
    const QString path = capture(QStringLiteral("logs/FSAMPLE/LIB05.LOG"));
    const QByteArray captured = readAll(path);
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.open(path, "FSAMPLE", 5));
    EXPECT_THROW(s.session.closeListing(), FileError);
    EXPECT_EQ(readAll(path), captured);
    EXPECT_TRUE(s.session.listingOpen());
}
