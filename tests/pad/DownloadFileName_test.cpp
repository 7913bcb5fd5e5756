#include "pad/DownloadFileName.h"

#include "support/Cp932Text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::sj;

struct NameCase {
    const char* dataName; // UTF-8, converted to CP932
    const char* fileName;
};

TEST(DownloadFileName, DerivesTheFileNameFromTheDataName)
{
    const NameCase cases[] = {
        {"LHA255.EXE LHA Ver2.55", "LHA255.EXE "},
        {"  ABC .LZH  text", "ABC.LZH "},
        {"SAMPLE.LZH", "SAMPLE.LZH"},
        {"ABCDEFGHIJKLM.LZH xyz", "ABCDEFGHIJKLM.LZH "},
        {"ZIPTOOL/ツール集", "ZIPTOOL"},
        {"C:TOOL.LZH", "CTOOL.LZH"},
        {"README.DOCXXX abc", "README.DOCXXX "},
        // a full-width slash ends the name; after a cut at "/" it cuts again
        {"圧縮／解凍ツール", "圧縮"},
        {"ＡＢ／Ｃ/D", "ＡＢ"},
        {"", ""},
        {"...", "..."},
        {":::", ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(DataNameToFileName(sj(c.dataName)), sj(c.fileName)) << c.dataName;
}

TEST(DownloadFileName, FullWidthSlashIsFoundOnlyAtCharacterStarts)
{
    // "ー" is 81 5B; a trail 0x81 followed by "^" must not read as "／" (81 5E).
    const QByteArray name = QByteArray("\x88\x81^ABC", 5); // "亜"-row lead 0x88, trail 0x81, then "^ABC"
    EXPECT_EQ(DataNameToFileName(name), name);
}

} // namespace
} // namespace qm
