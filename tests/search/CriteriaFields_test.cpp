/*
 * Checks how texts from search fields are trimmed, cut, scaled and parsed into criteria. The tests
 * that build criteria fill the fields, build, and look at which optional of the result is set
 * before reading through it. Bad numbers meet two policies: a reference count falls back to no
 * test, while a date part or file size refuses the whole build and names the field. The last test
 * covers the integer parser by itself.
 */
#include "search/CriteriaFields.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CriteriaFields, UntouchedFieldsGiveNoTestAtAll)
{
    const CriteriaBuild built = BuildSearchCriteria(CriteriaFields{});
    ASSERT_TRUE(built.criteria);
    EXPECT_FALSE(built.invalidField);
    const SearchCriteria& c = *built.criteria;
    EXPECT_TRUE(c.Substring.isEmpty());
    EXPECT_TRUE(c.UploaderId.isEmpty());
    EXPECT_EQ(c.Date, QByteArray(NoDateCriterion));
    EXPECT_TRUE(c.DateOnOrAfter);
    // A limit of 0 stands for no test; the direction flag keeps its at-least default all the same.
    EXPECT_EQ(c.RefCountLimit, 0);
    EXPECT_TRUE(c.RefCountAtLeast);
    EXPECT_EQ(c.SizeLimit, 0);
    EXPECT_TRUE(c.SizeAtLeast);
    EXPECT_FALSE(c.CaseSensitive || c.UseRegex || c.Fuzzy || c.Narrow);
}

TEST(CriteriaFields, EveryFieldReachesItsCriterion)
{
    // The before and at-most flags arrive inverted, as a false DateOnOrAfter, RefCountAtLeast or
    // SizeAtLeast. The month and day gain a leading zero, the id is cut to eight bytes, and 100 KB
    // becomes 102400 bytes.
    CriteriaFields f;
    f.substring = QStringLiteral("画像");
    f.caseSensitive = true;
    f.useRegex = true;
    f.fuzzy = true;
    f.uploaderId = QStringLiteral("GCA01234XYZ");
    f.year = QStringLiteral("2005");
    f.month = QStringLiteral("3");
    f.day = QStringLiteral("7");
    f.dateBefore = true;
    f.refCount = QStringLiteral(" 12 ");
    f.refAtMost = true;
    f.fileSizeKb = QStringLiteral("100");
    f.sizeAtMost = true;
    f.narrow = true;

    const CriteriaBuild built = BuildSearchCriteria(f);
    ASSERT_TRUE(built.criteria);
    const SearchCriteria& c = *built.criteria;
    EXPECT_EQ(c.Substring, QByteArray("\x89\xe6\x91\x9c")); // CP932 of the two characters
    EXPECT_TRUE(c.CaseSensitive);
    EXPECT_TRUE(c.UseRegex);
    EXPECT_TRUE(c.Fuzzy);
    EXPECT_EQ(c.UploaderId, QByteArray("GCA01234"));
    EXPECT_EQ(c.Date, QByteArray("2005/03/07"));
    EXPECT_FALSE(c.DateOnOrAfter);
    EXPECT_EQ(c.RefCountLimit, 12);
    EXPECT_FALSE(c.RefCountAtLeast);
    EXPECT_EQ(c.SizeLimit, 100 * 1024);
    EXPECT_FALSE(c.SizeAtLeast);
    EXPECT_TRUE(c.Narrow);
}

TEST(CriteriaFields, LongTextsAreCutToTheirWidth)
{
    CriteriaFields f;
    f.substring = QString(200, QChar(u'あ'));                         // 400 bytes of CP932
    f.explanation = QStringLiteral("a") + QString(200, QChar(u'表')); // 401 bytes
    f.uploaderId = QStringLiteral("ABCDEFGあ");                       // the last character would not fit whole
    f.year = QStringLiteral("123456");                                // a date wider than its 10 bytes
    const CriteriaBuild built = BuildSearchCriteria(f);
    ASSERT_TRUE(built.criteria);
    // No half character at the end.
    EXPECT_EQ(built.criteria->Substring.size(), MaxSubstringBytes - 1);
    // This limit is odd, so the one-byte "a" followed by two-byte characters fills it exactly, and
    // the last 表 stays whole with its 0x5C trail byte.
    EXPECT_EQ(built.criteria->ExplanationText.size(), MaxExplanationTextBytes);
    EXPECT_TRUE(built.criteria->ExplanationText.endsWith("\x95\x5c"));
    // Seven bytes plus a two-byte character make nine, one over the width of eight, so the
    // character is dropped and not split.
    EXPECT_EQ(built.criteria->UploaderId, QByteArray("ABCDEFG"));
    // The untouched month comes out as 12, and the cut after ten bytes loses the day.
    EXPECT_EQ(built.criteria->Date, QByteArray("123456/12/"));
}

TEST(CriteriaFields, AReferenceCountThatIsNoNumberMeansNoTest)
{
    // The last text is all digits but exceeds 32 bits, and it is treated like "abc". The result
    // equals that of an untouched field, so the criteria do not show that the input was bad.
    for (const char* text : {"abc", "", "1.5", "99999999999"}) {
        CriteriaFields f;
        f.refCount = QString::fromLatin1(text);
        const CriteriaBuild built = BuildSearchCriteria(f);
        ASSERT_TRUE(built.criteria) << text;
        EXPECT_EQ(built.criteria->RefCountLimit, 0) << text;
    }
}

TEST(CriteriaFields, AFieldTheCriteriaNeedRefusesTheWhole)
{
    struct Case {
        QString year, month, day, size;
        CriteriaField invalid;
    };
    // The fields are checked in the order year, month, day, size, which decides the name when two
    // are bad. 3000000 KB would be 3,072,000,000 bytes, above the signed maximum of 2,147,483,647.
    const Case cases[] = {
        {"abc", "12", "31", "0", CriteriaField::Year},
        {"", "12", "31", "0", CriteriaField::Year},
        {"2005", "３", "31", "0", CriteriaField::Month}, // a full-width digit
        {"2005", "3", "7.5", "0", CriteriaField::Day},
        {"2005", "3", "7", "1e3", CriteriaField::FileSize},
        // Its bytes would not fit 32 bits.
        {"2005", "3", "7", "3000000", CriteriaField::FileSize},
        // The first in the order the criteria are built is named.
        {"x", "3", "7", "y", CriteriaField::Year},
        {"2005", "3", "x", "y", CriteriaField::Day},
    };
    for (const Case& c : cases) {
        CriteriaFields f;
        f.year = c.year;
        f.month = c.month;
        f.day = c.day;
        f.fileSizeKb = c.size;
        const CriteriaBuild built = BuildSearchCriteria(f);
        EXPECT_FALSE(built.criteria) << c.year.toStdString() << " " << c.size.toStdString();
        // This has to be an ASSERT because the next line dereferences the optional; a failure ends
        // the test and skips the remaining cases.
        ASSERT_TRUE(built.invalidField);
        EXPECT_EQ(*built.invalidField, c.invalid) << c.year.toStdString() << " " << c.size.toStdString();
        EXPECT_FALSE(criteriaFieldName(c.invalid).isEmpty());
    }
}

TEST(CriteriaFields, NumbersAreDecimalWithinThirtyTwoBits)
{
    // Outer spaces, a sign and leading zeros are accepted, but the whole text must be one number:
    // "1 2" and "1,000" give nothing, not 1. One past the maximum is refused and does not wrap.
    const std::pair<const char*, std::optional<qint32>> cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(fieldInteger(QString::fromLatin1(text)), expected) << text;
}

} // namespace
} // namespace qm
