/*
 * Checks the text of script entries built from a record, without settings or files. A comment line
 * comes first, then either the forum form with *GO and *LIB or the file-find form with *FILEFIND,
 * chosen by the bool argument. ScriptEntryBytes turns the finished lines into what is written to
 * the script.
 */
#include "pad/ScriptEntry.h"

#include "PadTestSupport.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::padRecord;
using test::sj;

// The line is 55 bytes long: "/===", the kilobytes right-aligned in 5 places, "K ", the name in 40
// bytes and " ===".
TEST(ScriptEntry, CommentLineHoldsWholeKilobytesAndAFortyByteNameField)
{
    struct Case {
        qint32 size;
        const char* name; // UTF-8
        const char* line; // UTF-8, converted to CP932
    };
    // Sizes are rounded down: 1023 gives 0K and 123456 gives 120K. In the double-byte case 39
    // digits leave one byte, too few for the character, so a blank fills it and the field stays 40
    // bytes wide. The last size is the largest that still fits five digits.
    const Case cases[] = {
        {1023, "A", "/===    0K A                                        ==="},
        {1024, "A", "/===    1K A                                        ==="},
        {123456, "LHA255.EXE LHA Ver2.55", "/===  120K LHA255.EXE LHA Ver2.55                   ==="},
        // exactly 40 bytes fill the field, more are cut
        {0, "0123456789012345678901234567890123456789", "/===    0K 0123456789012345678901234567890123456789 ==="},
        {0, "0123456789012345678901234567890123456789XYZ", "/===    0K 0123456789012345678901234567890123456789 ==="},
        // a double-byte character that would straddle byte 40 is left out whole
        {0, "012345678901234567890123456789012345678あ", "/===    0K 012345678901234567890123456789012345678  ==="},
        {2047 * 1024, "B", "/=== 2047K B                                        ==="},
        {99999 * 1024 + 1023, "C", "/===99999K C                                        ==="},
    };
    // Both sides are CP932, so the field is measured in the script's bytes and not in characters.
    for (const Case& c : cases)
        EXPECT_EQ(ScriptCommentLine(padRecord(1, c.size, c.name)), sj(c.line)) << c.size << ' ' << c.name;
}

TEST(ScriptEntry, ForumDownloadOfTheExampleRecordGivesItsSevenLines)
{
    const DataRecord r = padRecord(152, 123456, "LHA255.EXE LHA Ver2.55", "FSAMPLE", 3);
    // The forum form takes 152 from the record; the list number 7 and the title must not appear.
    const Reservation entry = DownloadScriptEntry(r, 7, "LHA255.EXE ", false, "ignored");
    // Each line gets a CR LF, also the empty last one, so a download ends with a blank line.
    EXPECT_EQ(ScriptEntryBytes(entry),
              QByteArray("/===  120K LHA255.EXE LHA Ver2.55                   ===\r\n"
                         "*GO FSAMPLE\r\n"
                         "*LIB 3\r\n"
                         "*DOWN PROT:BPL\r\n"
                         "152\r\n"
                         "LHA255.EXE \r\n"
                         "\r\n"));
}

TEST(ScriptEntry, TheFourFormsLineByLine)
{
    const DataRecord r = padRecord(152, 2048, "TOOL.LZH tool", "FTOOLS", 12);
    const QByteArray comment = "/===    2K TOOL.LZH tool                            ===";
    const QByteArray title = sj("ツール検索");

    EXPECT_EQ(DownloadScriptEntry(r, 40, "TOOL.LZH ", false, title),
              Reservation({comment, "*GO FTOOLS", "*LIB 12", "*DOWN PROT:BPL", "152", "TOOL.LZH ", ""}));
    // The file-find form writes the number passed in, 40, in place of the record's 152, and is one
    // line shorter because *FILEFIND replaces *GO and *LIB.
    EXPECT_EQ(DownloadScriptEntry(r, 40, "TOOL.LZH ", true, title),
              Reservation({comment, "*FILEFIND " + title, "*DOWN PROT:BPL", "40", "TOOL.LZH ", ""}));
    // An explanation ends at its *EXPL line, with no file name and no blank line after it.
    EXPECT_EQ(ExplanationScriptEntry(r, 152, false, title),
              Reservation({comment, "*GO FTOOLS", "*LIB 12", "*EXPL 152"}));
    EXPECT_EQ(ExplanationScriptEntry(r, 152, true, title), Reservation({comment, "*FILEFIND " + title, "*EXPL 152"}));
}

TEST(ScriptEntry, ARecordWithoutForumStillGetsItsForumForm)
{
    // A file-find item whose explanation was not read: no forum, library 0.
    const DataRecord r = padRecord(9, 10, "X.LZH", "", 0);
    // Missing forum data does not shorten the entry: "*GO " keeps its blank and the library is
    // written as 0, so the lines stay at their places.
    const Reservation entry = DownloadScriptEntry(r, 9, "X.LZH", false, {});
    ASSERT_EQ(entry.size(), 7);
    EXPECT_EQ(entry[1], QByteArray("*GO "));
    EXPECT_EQ(entry[2], QByteArray("*LIB 0"));
}

} // namespace
} // namespace qm
