/*
 * Checks on a real folder how AtomicTextFile swaps a file's content: the new bytes go to a hidden
 * sibling, which takes the target's place on commit. A typical test prepares a target, runs the
 * replace() helper, then compares the folder's names, the content or the mode bits with what
 * should be left. Some tests also plant leftovers or hold a second writer open, because a
 * replacement sweeps stale siblings too. The checks use POSIX calls directly, and two tests are
 * skipped depending on whether the process runs as root.
 */
#include "platform/SiblingTempFile.h"
#include "platform/TextFile.h"
#include "support/Printers.h"
#include "support/TempFolderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

class AtomicTextFileTest : public qm::test::TempFolderTest {
protected:
    // Every name in the folder, hidden ones and links included.
    QStringList entries() const
    {
        // Hidden brings in the dot names of temporary files, and System brings in links whose
        // target is gone. Sorting by name puts '.' before 'L', so a temporary file comes ahead of
        // LIB01.LOG and a test may index the list.
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static void replace(const QString& p, const QByteArray& content)
    {
        AtomicTextFile file(p);
        file.write(content);
        file.commit();
    }

    static mode_t modeOf(const QString& p)
    {
        struct stat st {};
        // lstat describes the name itself, so a link would give its own mode and not its target's.
        // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0);
        return st.st_mode & 07777;
    }

    // The reason at the end of the message of the FileError that `run` throws.
    static QString errorOf(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const FileError& e) {
            return e.text();
        }
        // Empty when nothing was thrown, so a caller's endsWith() check on a reason fails then
        // too.
        return {};
    }
};

const QRegularExpression TempOfLib01(QStringLiteral("^\\.LIB01\\.LOG\\.qmtmp-[A-Za-z0-9]{6}$"));

} // namespace

TEST_F(AtomicTextFileTest, TemporaryFileIsHiddenBesideTheTargetUnderARecognisableName)
{
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    {
        AtomicTextFile file(p);
        file.writeLine("new");
        const QStringList during = entries();
        // An ASSERT, because the next lines index both entries.
        ASSERT_EQ(during.size(), 2) << during.join(u' ').toStdString();
        EXPECT_EQ(during[1], QStringLiteral("LIB01.LOG"));
        EXPECT_TRUE(TempOfLib01.match(during[0]).hasMatch()) << during[0].toStdString();
        // The pattern above pins the literal form of the name; this asks the program's own
        // predicate about the same name, so the two cannot drift apart unnoticed.
        EXPECT_TRUE(siblingtemp::isTempNameOf(QFile::encodeName(during[0]), "LIB01.LOG"));
        file.commit();
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("LIB01.LOG")});
    EXPECT_EQ(readFile(p), QByteArray("new\r\n"));
}

TEST_F(AtomicTextFileTest, CommitRemovesStaleTemporaryFilesOfItsTargetOnly)
{
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    const QString elsewhere = QDir(dir_.path()).filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The link's target lies in a subfolder, so its content at the end shows whether the sweep
    // reached through the link.
    const QString linkedFile = writeFile(QStringLiteral("sub/precious"), "keep");

    enum class Kind { File, Link, Folder };
    struct Row {
        const char* name;
        Kind kind;
        bool removed;
    };
    // The link and the folder carry valid six-character tails (Link01, Fold01), so only their type
    // can spare them. The other kept rows are plain files that miss the name pattern.
    const Row rows[] = {
        {".LIB01.LOG.qmtmp-Ab3dE9", Kind::File, true}, // left by a killed write-back
        {".LIB01.LOG.qmtmp-zzzzzz", Kind::File, true},
        {".LIB01.LOG.qmtmp-Ab3dE", Kind::File, false},   // tail too short
        {".LIB01.LOG.qmtmp-Ab3dE90", Kind::File, false}, // tail too long
        {".LIB01.LOG.qmtmp-Ab-dE9", Kind::File, false},  // not a letter or digit
        {"LIB01.LOG.qmtmp-Ab3dE9", Kind::File, false},   // not hidden
        {".LIB02.LOG.qmtmp-Ab3dE9", Kind::File, false},  // another listing's
        {".LIB01.LOG.qmtmp-Ab3dE9.bak", Kind::File, false},
        {".lib01.log.qmtmp-Ab3dE9", Kind::File, false}, // names are case-sensitive here
        {"LIB01.LOG.IwDtwW", Kind::File, false},        // not a name of ours
        {".LIB01.LOG.qmtmp-Link01", Kind::Link, false}, // a link is never followed nor removed
        {".LIB01.LOG.qmtmp-Fold01", Kind::Folder, false},
    };
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        switch (row.kind) {
        case Kind::File: writeFile(name, "a complete copy\r\n"); break;
        case Kind::Link: ASSERT_TRUE(QFile::link(linkedFile, path(name))); break;
        case Kind::Folder: ASSERT_TRUE(QDir().mkpath(path(name))); break;
        }
    }

    replace(p, "new\r\n");
    EXPECT_EQ(readFile(p), QByteArray("new\r\n"));
    const QStringList left = entries();
    // Checks both directions: a stale file that stays fails, and so does a lookalike that goes.
    for (const auto& row : rows)
        EXPECT_EQ(left.contains(QString::fromLatin1(row.name)), !row.removed) << row.name;
    EXPECT_EQ(readFile(linkedFile), QByteArray("keep"));
}

TEST_F(AtomicTextFileTest, TemporaryFileOfAWriterStillAtWorkIsKept)
{
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    // Must be open before the quick writer starts, so that its temporary file is there to be
    // swept.
    AtomicTextFile slow(p);
    slow.writeLine("from the slow writer");
    replace(p, "from the quick writer\r\n"); // sweeps while the slow one still writes
    // The target and the slow writer's temporary file; the quick writer's own has already become
    // the target.
    EXPECT_EQ(entries().size(), 2);
    slow.commit();
    // The last commit wins with its whole content, whichever writer started first.
    EXPECT_EQ(readFile(p), QByteArray("from the slow writer\r\n"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("LIB01.LOG")});
}

TEST_F(AtomicTextFileTest, TemporaryFileOfAWriterThatDiedGoes)
{
    // A writer that dies leaves its file unlocked, as closing it without removing it does.
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    const siblingtemp::Created left = siblingtemp::create(p, 0600);
    ASSERT_GE(left.fd, 0);
    ASSERT_EQ(::write(left.fd, "copy\r\n", 6), 6);
    ::close(left.fd);
    // Shows that the leftover was there before the sweep, so its absence afterwards means
    // something.
    ASSERT_TRUE(QFileInfo::exists(left.path));
    replace(p, "new\r\n");
    EXPECT_FALSE(QFileInfo::exists(left.path));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("LIB01.LOG")});
}

TEST_F(AtomicTextFileTest, NewFileKeepsTheOldPermissions)
{
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0666)}) {
        // chmod is not subject to the umask, so the old file really has 0666 in the last round. A
        // new file created with 0666 under a umask of 022 and left at that would have 0644 and
        // fail.
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        replace(p, "new\r\n");
        EXPECT_EQ(modeOf(p), mode) << std::oct << mode;
    }
    // A new file gets what the umask leaves of 0666, as any file the user makes.
    const mode_t mask = ::umask(022);
    // With the umask at 022, 0666 & ~022 gives 0644. The umask belongs to the whole process, so it
    // is put back right after this call.
    replace(path(QStringLiteral("NEW.LOG")), "x\r\n");
    ::umask(mask);
    EXPECT_EQ(modeOf(path(QStringLiteral("NEW.LOG"))), mode_t(0644));
}

TEST_F(AtomicTextFileTest, NewFileKeepsTheOldOwnerAndGroup)
{
    // Only root may give a file to another user; anyone may keep its group among their own.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the old file to another user";
    const QString p = writeFile(QStringLiteral("QMAP.PAD"), "old\r\n");
    // The ids need no matching accounts, since the file system stores plain numbers.
    ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    replace(p, "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, uid_t(4321));
    EXPECT_EQ(st.st_gid, gid_t(8765));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(readFile(p), QByteArray("new\r\n"));
}

TEST_F(AtomicTextFileTest, ALinkedTargetIsReplacedWhereTheLinkPoints)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    const QString real = writeFile(QStringLiteral("real/LIB01.LOG"), "old\r\n");
    const QString link = path(QStringLiteral("LIB01.LOG"));
    ASSERT_TRUE(QFile::link(real, link));
    // The leftover lies beside the real file, not beside the link, so the sweep has to work in the
    // folder the link leads to.
    writeFile(QStringLiteral("real/.LIB01.LOG.qmtmp-Ab3dE9"), "stale");
    replace(link, "new\r\n");
    // A rename onto the link's own path would have put an ordinary file in its place and left the
    // real one old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("LIB01.LOG")});
}

TEST_F(AtomicTextFileTest, FailuresNameTheListingWithAJapaneseReason)
{
    const QString blocker = writeFile(QStringLiteral("not-a-folder"), "x");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a-folder"))));
    struct Row {
        const char* name;
        QString target;
        const char* reason;
    };
    const Row rows[] = {
        {"missing folder", path(QStringLiteral("gone/LIB01.LOG")), "ファイルまたはフォルダが見つかりません"},
        {"a folder in place of the listing", path(QStringLiteral("a-folder")), "ファイルではなくフォルダです"},
        {"a file in place of a folder", blocker + QStringLiteral("/LIB01.LOG"),
         "パスの途中にフォルダでないものがあります"},
    };
    for (const auto& row : rows) {
        // Opening alone has to fail: nothing is written or committed here.
        const QString message = errorOf([&] { AtomicTextFile file(row.target); });
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(row.target)))
            << row.name << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(row.reason))) << row.name << ": " << message.toStdString();
    }
    EXPECT_EQ(readFile(blocker), QByteArray("x"));
}

TEST_F(AtomicTextFileTest, AReadOnlyListingIsRefusedWithAJapaneseReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file, so a read-only listing cannot be refused";
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    // Renaming over a file needs write permission on the folder, not on the file, so the rename
    // alone would succeed. The refusal has to come from looking at the listing's own permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0444), 0);
    const QString message = errorOf([&] { replace(p, "new\r\n"); });
    EXPECT_TRUE(message.endsWith(QStringLiteral("アクセスが拒否されました"))) << message.toStdString();
    EXPECT_EQ(readFile(p), QByteArray("old\r\n"));
    ::chmod(QFile::encodeName(p).constData(), 0644);
}

TEST_F(AtomicTextFileTest, AWriteThatTheSystemRefusesGivesAJapaneseReason)
{
    // A file-size limit makes the system refuse the new file partway (EFBIG).
    const QString p = writeFile(QStringLiteral("LIB01.LOG"), "old\r\n");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns
    // an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit drops, so an unprivileged process may raise it again. The content is
    // 102400 bytes against a limit of 65536, so it cannot fit.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // errorOf() catches the FileError, so the lines that restore the limit and the signal handler
    // still run.
    const QString message = errorOf([&] { replace(p, QByteArray(100 * 1024, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(p))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("ファイルが大きすぎます"))) << message.toStdString();
    EXPECT_EQ(readFile(p), QByteArray("old\r\n"));
    // The partly written temporary file must be gone as well, not just kept away from the target.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("LIB01.LOG")});
}
