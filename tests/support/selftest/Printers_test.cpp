// What a failing comparison shows of CP932 bytes: their hex beside their reading, on one line;
// and CP932 literals that refuse text CP932 cannot hold.
#include "support/Cp932Text.h"
#include "support/Printers.h"

#include <QList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using qm::test::sj;

TEST(TestPrinters, BytesShowTheirHexAndTheirCp932Reading)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* shown;
    };
    // The count in brackets is of bytes, not characters: ソフト has three characters and six bytes.
    // The lone 0x83 lacks its trail byte, so its reading is U+FFFD, spelled here as the UTF-8
    // bytes EF BF BD.
    const Case cases[] = {
        {"empty", QByteArray(), "bytes[0] \"\""},
        {"ascii", "A.LZH", "bytes[5] 41 2e 4c 5a 48 \"A.LZH\""},
        {"double-byte with a 0x5C trail", sj("ソフト"), "bytes[6] 83 5c 83 74 83 67 \"ソフト\""},
        {"half-width katakana", sj("ｿﾌﾄ"), "bytes[3] bf cc c4 \"ｿﾌﾄ\""},
        {"line end, tab, quote, backslash", QByteArray("a\r\n\t\"\\", 6),
         "bytes[6] 61 0d 0a 09 22 5c \"a\\r\\n\\t\\\"\\\\\""},
        {"other controls", QByteArray("\x01\x7f", 2), "bytes[2] 01 7f \"\\x01\\x7f\""},
        {"a lead byte cut off", QByteArray("\x83", 1), "bytes[1] 83 \"\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::PrintToString(c.bytes), c.shown) << c.label;
        // The view is a type of its own to gtest, so it could print differently from the array it
        // looks at.
        EXPECT_EQ(testing::PrintToString(QByteArrayView(c.bytes)), c.shown) << c.label;
    }
    // Inside a container the elements keep the same form.
    EXPECT_EQ(testing::PrintToString(QList<QByteArray>{"A", sj("表")}), "{ bytes[1] 41 \"A\", bytes[2] 95 5c \"表\" }");
}

TEST(TestPrinters, Cp932LiteralsTakeUtf8AndUtf16AndRefuseWhatCp932CannotHold)
{
    EXPECT_EQ(sj("表示"), QByteArray("\x95\x5C\x8E\xA6"));
    EXPECT_EQ(sj(u"表示"), QByteArray("\x95\x5C\x8E\xA6"));
    EXPECT_EQ(sj(QStringLiteral("表示")), QByteArray("\x95\x5C\x8E\xA6"));
    // sj reports the failure itself without ending the test; the macro catches it and passes only
    // for a single nonfatal failure that holds this text.
    EXPECT_NONFATAL_FAILURE(sj("😀"), "no CP932 for");
}
