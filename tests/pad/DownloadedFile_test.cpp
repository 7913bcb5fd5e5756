// Finding an item's downloaded file in the download folder.
#include "pad/DownloadedFile.h"

#include "support/Cp932Text.h"
#include "support/TempFolderTest.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::sj;

// Gives the folder with its separator, while dir_.path() is the same folder without one; the
// lookup has to accept both.
class DownloadedFileTest : public test::TempFolderTest {
protected:
    QString folder() const { return dir_.path() + u'/'; }
};

TEST_F(DownloadedFileTest, FindsTheFileUnderTheDerivedName)
{
    // The blank at the end belongs to the name: "LHA255.EXE LHA Ver2.55" is cut after the blank
    // that follows the extension.
    writeFile(QStringLiteral("LHA255.EXE "), "archive");
    writeFile(QStringLiteral("圧縮"), "archive");
    EXPECT_EQ(downloadedFilePath(folder(), sj("LHA255.EXE LHA Ver2.55")), folder() + QStringLiteral("LHA255.EXE "));
    EXPECT_EQ(downloadedFilePath(folder(), sj("圧縮／解凍ツール")), folder() + QStringLiteral("圧縮"));
    // A folder setting without its separator is joined with one.
    EXPECT_EQ(downloadedFilePath(dir_.path(), sj("圧縮／解凍ツール")), folder() + QStringLiteral("圧縮"));
}

TEST_F(DownloadedFileTest, NoFileNoFolderOrNoUsableNameFindsNothing)
{
    // A folder under the wanted name must not count as a downloaded file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("FOLDER.LZH")));
    writeFile(QStringLiteral("OTHER.LZH"), "x");
    const struct {
        const char* why;
        QString folder;
        QByteArray dataName;
    } cases[] = {
        {"no such file", folder(), sj("ABSENT.LZH")},
        {"a folder of that name", folder(), sj("FOLDER.LZH")},
        {"no download folder set", QString(), sj("OTHER.LZH")},
        {"an empty derived name", folder(), sj(":::")},
        {"the folder itself", folder(), sj(".")},
        {"the parent folder", folder(), sj("..")},
        {"a name that would leave the folder", folder(), QByteArray("..\\OTHER.LZH")},
        {"not CP932", folder(), QByteArray("\x81", 1)},
    };
    // ":::" loses its colons and leaves an empty name, which joined to the folder would give the
    // folder itself. A lone 0x81 is a lead byte without its trail and cannot be decoded. The
    // result is nullopt in these cases, not an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(downloadedFilePath(c.folder, c.dataName), std::nullopt) << c.why;
}

} // namespace
} // namespace qm
