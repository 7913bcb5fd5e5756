/*
 * Checks how the explanation file belonging to a listing is found and how a record's text is cut
 * out of it. ExplanationPathFor turns the listing's path into that of the .lfd file, and
 * LoadExplanation then returns the bytes between the record's ExplStart and ExplEnd with a status.
 * The tests write small files into a temporary folder that goes away with the fixture. The bytes
 * are compared as they are in the file, without conversion to Unicode.
 */
#include "core/ExplanationFile.h"

#include "ExplanationTestData.h"
#include "platform/Errors.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

TEST(ExplanationPath, ReplacesTheLastExtensionOfTheFileName)
{
    EXPECT_EQ(replaceExtension(QStringLiteral("/log/FGAME/LIB03.LOG"), QStringLiteral(".lfd")),
              QStringLiteral("/log/FGAME/LIB03.lfd"));
    // Only the part after the last dot of the file name goes; the dot in the folder name a.b must
    // not be taken for an extension, as the next case without one shows.
    EXPECT_EQ(replaceExtension(QStringLiteral("/log/a.b/LIB.x.LOG"), QStringLiteral(".lfd")),
              QStringLiteral("/log/a.b/LIB.x.lfd"));
    EXPECT_EQ(replaceExtension(QStringLiteral("/log/a.b/LIB"), QStringLiteral(".lfd")),
              QStringLiteral("/log/a.b/LIB.lfd"));
    EXPECT_EQ(replaceExtension(QStringLiteral("LIB."), QStringLiteral(".lfd")), QStringLiteral("LIB.lfd"));
}

class ExplanationPathCase : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }
    void touch(const QString& name) const { writeFile(at(name), "x"); }
    QTemporaryDir dir;
};

// Adds files one at a time to show the order of choice: .lfd wins over .LFD, and .LFD over a mixed
// spelling such as .LfD. The steps need a file system that tells the cases apart.
TEST_F(ExplanationPathCase, FindsTheExistingFileInAnyCase)
{
    const QString log = at(QStringLiteral("LIB03.LOG"));
    EXPECT_EQ(ExplanationPathFor(log), at(QStringLiteral("LIB03.lfd"))); // none yet
    touch(QStringLiteral("LIB03.LfD"));
    EXPECT_EQ(ExplanationPathFor(log), at(QStringLiteral("LIB03.LfD")));
    touch(QStringLiteral("LIB03.LFD"));
    EXPECT_EQ(ExplanationPathFor(log), at(QStringLiteral("LIB03.LFD")));
    touch(QStringLiteral("LIB03.lfd"));
    EXPECT_EQ(ExplanationPathFor(log), at(QStringLiteral("LIB03.lfd")));
}

TEST_F(ExplanationPathCase, NameBeforeTheExtensionKeepsItsCase)
{
    touch(QStringLiteral("lib03.lfd"));
    touch(QStringLiteral("LIB03X.lfd"));
    QDir(dir.path()).mkdir(QStringLiteral("LIB03.LFD")); // a folder is not the file
    // Neither neighbour matches: one differs in the case of its base name, the other has a longer
    // one. The result is therefore the default name, which the next check shows not to exist.
    EXPECT_EQ(ExplanationPathFor(at(QStringLiteral("LIB03.LOG"))), at(QStringLiteral("LIB03.lfd")));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("LIB03.lfd"))));
}

// Taken as a wildcard pattern, [1] would stand for the single character 1 and the file would not
// be found, so the name has to be compared literally.
TEST_F(ExplanationPathCase, ListingNameWithPatternCharacters)
{
    touch(QStringLiteral("L[1]*?.Lfd"));
    EXPECT_EQ(ExplanationPathFor(at(QStringLiteral("L[1]*?.LOG"))), at(QStringLiteral("L[1]*?.Lfd")));
}

class ExplanationLoadTest : public ::testing::Test {
protected:
    QString log() const { return dir.filePath(QStringLiteral("LIB.LOG")); }
    QString lfd() const { return dir.filePath(QStringLiteral("LIB.lfd")); }
    QTemporaryDir dir;
};

TEST_F(ExplanationLoadTest, GivesExactlyTheRecordsBytes)
{
    // Bytes that do not survive a round trip through Unicode (NEC-selected IBM extensions)
    // and a lone CR come back untouched.
    const QByteArray block =
        sj(u"データ名：A.LZH\r\n1\r\n") + QByteArray("\xED\x40\xEE\xFC\xFA\x40 \r x\r\n") + sj(PromptDownload) + "\r\n";
    const QByteArray file = "before\r\n" + block + sj(u"：1\r\n") + "after";
    writeFile(lfd(), file);
    DataRecord r;
    // The text "before" and its CR LF take 8 bytes, so the block starts at offset 8.
    r.ExplStart = 8;
    r.ExplEnd = 8 + static_cast<qint32>(block.size());
    const ExplanationText t = LoadExplanation(log(), r);
    EXPECT_EQ(t.status, ExplanationLoad::Loaded);
    EXPECT_EQ(t.bytes, block);
}

TEST_F(ExplanationLoadTest, ReadsARangeOverOneHundredThousandBytesWhole)
{
    QByteArray big;
    for (int i = 0; big.size() < 300000; ++i)
        big += QByteArray::number(i) + "\r\n";
    writeFile(lfd(), "head\r\n" + big + "tail");
    DataRecord r;
    r.ExplStart = 6;
    r.ExplEnd = 6 + static_cast<qint32>(big.size());
    EXPECT_EQ(LoadExplanation(log(), r).bytes, big);
}

// A range to read from a ten-byte file and the bytes expected back.
struct RangeCase {
    const char* label;
    qint32 start;
    qint32 end;
    QByteArray bytes; // of "0123456789"
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class ExplanationRanges : public ExplanationLoadTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ExplanationRanges, ReadWhatIsThere)
{
    writeFile(lfd(), "0123456789");
    const ExplanationText t = readExplanationRange(lfd(), GetParam().start, GetParam().end);
    EXPECT_EQ(t.status, ExplanationLoad::Loaded);
    EXPECT_EQ(t.bytes, GetParam().bytes);
}

// A range that is empty, reversed or starts below zero gives no bytes but still counts as loaded,
// and so does the -1, -1 of a record without an explanation. An end past the file is cut back: 7
// to 500 gives "789". A negative start is not moved up to 0, so -5 to 3 gives nothing.
INSTANTIATE_TEST_SUITE_P(Table, ExplanationRanges,
                         ::testing::Values(RangeCase{"none", -1, -1, ""}, RangeCase{"empty", 4, 4, ""},
                                           RangeCase{"reversed", 6, 3, ""}, RangeCase{"negative_start", -5, 3, ""},
                                           RangeCase{"whole", 0, 10, "0123456789"}, RangeCase{"middle", 2, 5, "234"},
                                           RangeCase{"past_the_end", 7, 500, "789"},
                                           RangeCase{"beyond_the_end", 20, 30, ""},
                                           RangeCase{"largest_offsets", INT32_MAX - 1, INT32_MAX, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExplanationLoadTest, MissingFileLeavesTheViewerAlone)
{
    DataRecord r;
    r.ExplStart = 0;
    r.ExplEnd = 4;
    // A missing file has a status of its own, apart from one that exists but cannot be opened.
    EXPECT_EQ(LoadExplanation(log(), r).status, ExplanationLoad::NoFile);
}

TEST_F(ExplanationLoadTest, FindsTheUpperCaseName)
{
    writeFile(dir.filePath(QStringLiteral("LIB.LFD")), "abcdef");
    DataRecord r;
    r.ExplStart = 1;
    r.ExplEnd = 3;
    EXPECT_EQ(LoadExplanation(log(), r).bytes, QByteArray("bc"));
}

TEST_F(ExplanationLoadTest, UnreadableFileAsksForTheBeep)
{
    writeFile(lfd(), "abcdef");
    QFile::setPermissions(lfd(), QFileDevice::WriteOwner);
    // Some accounts may read a file whatever its permissions say. The probe finds that out first,
    // because the failure to open could not be brought about then.
    QFile probe(lfd());
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    DataRecord r;
    r.ExplStart = 0;
    r.ExplEnd = 3;
    const ExplanationText t = LoadExplanation(log(), r);
    EXPECT_EQ(t.status, ExplanationLoad::CannotOpen);
    EXPECT_TRUE(t.bytes.isEmpty());
}

} // namespace
