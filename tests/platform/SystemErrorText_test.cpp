/*
 * Checks that errno values turn into the Japanese wording a user reads, or into the system's own
 * text where no wording is set. The first two tests pass errno values straight to systemErrorText.
 * The others provoke real failures and compare what fileErrorText or a thrown FileError says with
 * systemErrorText for the expected errno, so the wording itself is spelled out once, in
 * JapaneseCases. Tests that need a special device or a non-root user skip themselves where that is
 * lacking.
 */
#include "platform/SystemErrorText.h"
#include "platform/TextFile.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace qm;

namespace {

struct Case {
    int errnum;
    const char* text;
};

// The common file errors, in the words a user of this program reads.
const Case JapaneseCases[] = {
    {ENOENT, "ファイルまたはフォルダが見つかりません"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "この操作は許可されていません"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの使用量の上限を超えました"},
    {EISDIR, "ファイルではなくフォルダです"},
    {ENOTDIR, "パスの途中にフォルダでないものがあります"},
    {EFBIG, "ファイルが大きすぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
};

// Hands back the text of a FileError and lets other exceptions through to the test. If run()
// returns normally the result is a null string, so a comparison with a non-empty message also
// fails when nothing was thrown.
QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const FileError& e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(SystemErrorText, CommonFileErrorsReadInJapanese)
{
    for (const auto& c : JapaneseCases)
        EXPECT_EQ(systemErrorText(c.errnum), QString::fromUtf8(c.text)) << c.errnum;
}

TEST(SystemErrorText, OtherErrorsKeepTheSystemText)
{
    for (const int errnum : {EIO, EBUSY, ETXTBSY, EXDEV}) {
        EXPECT_EQ(systemErrorText(errnum), qt_error_string(errnum)) << errnum;
        // Two empty strings would pass the comparison above, so the text must also be non-empty.
        EXPECT_FALSE(systemErrorText(errnum).isEmpty()) << errnum;
    }
}

TEST(SystemErrorText, FailedFileOperationsGiveTheJapaneseText)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Row {
        const char* name;
        QString path;
        QIODevice::OpenMode mode;
        int errnum;
    };
    // The folder "gone" is not created, and QFile does not create parent folders, so even opening
    // for writing fails with ENOENT.
    const Row rows[] = {
        {"missing file", dir.filePath(QStringLiteral("missing.log")), QIODevice::ReadOnly, ENOENT},
        {"missing folder", dir.filePath(QStringLiteral("gone/new.log")), QIODevice::WriteOnly, ENOENT},
        // Opening a folder for reading succeeds in the system; Qt refuses it in words of its own.
        {"folder opened for reading", folder, QIODevice::ReadOnly, EISDIR},
        {"folder opened for writing", folder, QIODevice::WriteOnly, EISDIR},
    };
    for (const auto& row : rows) {
        QFile file(row.path);
        ASSERT_FALSE(file.open(row.mode)) << row.name;
        EXPECT_EQ(fileErrorText(file), systemErrorText(row.errnum)) << row.name;
    }
}

TEST(SystemErrorText, AFullDiskReadsInJapanese)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered makes write() reach the device at once and return -1; with Qt's buffer the byte
    // would be accepted and the error would appear at a later flush.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(full.write("x", 1), -1);
    EXPECT_EQ(fileErrorText(full), systemErrorText(ENOSPC));

    // The 8 bytes of this line may stay in the writer until close(), so close() runs inside the
    // lambda, where messageOf can catch the error whichever call throws it.
    const QString message = messageOf([] {
        TextWriter writer(QStringLiteral("/dev/full"), TextWriter::Mode::Truncate);
        writer.writeLine("a line");
        writer.close();
    });
    EXPECT_TRUE(message.endsWith(systemErrorText(ENOSPC))) << message.toStdString();
}

TEST(SystemErrorText, AReadOnlyFileReadsInJapanese)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file, so a read-only file cannot be refused";
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("read-only.log"));
    {
        // The scope closes the file before its write permission is taken away.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner));
    QFile file(p);
    ASSERT_FALSE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(fileErrorText(file), systemErrorText(EACCES));
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(SystemErrorText, FileErrorsOfTheReaderAndWriterEndInJapanese)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.log"));
    const QString reading = messageOf([&] { TextReader reader(missing); });
    EXPECT_EQ(reading, FileError::cannotOpen(missing, systemErrorText(ENOENT)).text());
    const QString folder = dir.path();
    EXPECT_EQ(messageOf([&] { TextReader reader(folder); }),
              FileError::cannotOpen(folder, systemErrorText(EISDIR)).text());
    const QString nowhere = dir.filePath(QStringLiteral("gone/out.log"));
    EXPECT_EQ(messageOf([&] { TextWriter writer(nowhere, TextWriter::Mode::Append); }),
              FileError::cannotOpen(nowhere, systemErrorText(ENOENT)).text());
}
