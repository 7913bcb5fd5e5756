#include "platform/BlockLineReader.h"
#include "platform/TextFile.h"
#include "support/Printers.h"
#include "support/TempFolderTest.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

using namespace qm;

namespace {

constexpr qint64 Whole = std::numeric_limits<qint64>::max();

using Line = std::tuple<qint64, QByteArray, qint64>; // start, bytes, position after it

std::vector<Line> textReaderLines(const QString& path)
{
    TextReader in(path);
    std::vector<Line> lines;
    for (;;) {
        const qint64 start = in.TextPosition();
        QByteArrayView line;
        if (!in.readLineView(line))
            return lines;
        lines.emplace_back(start, line.toByteArray(), in.TextPosition());
    }
}

std::vector<Line> blockLines(const QString& path, qsizetype blockSize, qint64 limit = Whole)
{
    BlockLineReader in(path, limit, blockSize);
    std::vector<Line> lines;
    QByteArrayView line;
    qint64 start = -1;
    while (in.readLine(line, start))
        lines.emplace_back(start, line.toByteArray(), in.position());
    return lines;
}

// Lines of random length (some far longer than a block) with every kind of line end, and the
// bytes the filter looks for placed at line starts and inside lines.
QByteArray mixedText(int seed, int lines)
{
    QRandomGenerator gen{quint32(seed)};
    static const QByteArray ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    static const char pieces[] = "\x83\x66\x8D\x80\x8F\x88 abc\x81\x40\x83\x5C";
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        const int length = gen.bounded(10) == 0 ? gen.bounded(400) : gen.bounded(40);
        for (int j = 0; j < length; ++j)
            out.append(pieces[gen.bounded(int(sizeof pieces) - 1)]);
        out.append(ends[gen.bounded(5)]);
    }
    if (seed % 2)
        out.append("\x83"
                   "last line without an end");
    return out;
}

class BlockLineReaderTest : public qm::test::TempFolderTest {};

TEST_F(BlockLineReaderTest, GivesTheTextReadersLinesAndOffsetsWhateverTheBlockSize)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"one line without an end", "abc"},
        {"lone CR at the end", "abc\r"},
        {"CR LF at the end", "abc\r\n"},
        {"empty lines of every kind", "\r\n\n\r\r\n\r\r\n\n"},
        {"CR then LF as two ends", "a\n\rb"},
        {"random 1", mixedText(1, 300)},
        {"random 2", mixedText(2, 300)},
        {"random 3", mixedText(3, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = writeFile(QStringLiteral("t.txt"), c.bytes);
        const auto expected = textReaderLines(p);
        for (const qsizetype block : {qsizetype(16), qsizetype(17), qsizetype(31), qsizetype(64), qsizetype(100),
                                      qsizetype(4096), BlockLineReader::DefaultBlockSize}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(blockLines(p, block), expected);
        }
    }
}

// The filter passes over lines but gives each line that starts with one of its bytes exactly
// as reading every line would.
TEST_F(BlockLineReaderTest, PassesOverToTheLinesStartingWithTheBytesAsked)
{
    const LineStartBytes starts{{0x83, 0x8D, 0x8F, 0x83}};
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const QString p = writeFile(QStringLiteral("t.txt"), mixedText(seed, 400));
        std::vector<Line> expected;
        for (const Line& l : textReaderLines(p)) {
            const QByteArray& bytes = std::get<1>(l);
            if (!bytes.isEmpty() && (uchar(bytes[0]) == 0x83 || uchar(bytes[0]) == 0x8D || uchar(bytes[0]) == 0x8F))
                expected.push_back(l);
        }
        ASSERT_GT(expected.size(), 10u);
        for (const qsizetype block :
             {qsizetype(16), qsizetype(33), qsizetype(64), qsizetype(1000), BlockLineReader::DefaultBlockSize}) {
            SCOPED_TRACE(block);
            BlockLineReader in(p, Whole, block);
            std::vector<Line> got;
            QByteArrayView line;
            qint64 start = -1;
            while (in.readLineStartingWith(starts, line, start))
                got.emplace_back(start, line.toByteArray(), in.position());
            EXPECT_EQ(got, expected);
        }
    }
}

// Filtered and plain reads mixed, as the explanation reader does: the plain read after a
// filtered one goes on with the very next line.
TEST_F(BlockLineReaderTest, AReadAfterPassingOverGoesOnWithTheNextLine)
{
    const QString p = writeFile(QStringLiteral("t.txt"),
                                "xx\r\nxx\r\n\x8D"
                                "A\r\nnext\rxx\n\x8F"
                                "B");
    for (const qsizetype block : {16, 4096}) {
        BlockLineReader in(p, Whole, block);
        const LineStartBytes starts{{0x8D, 0x8F, 0x8D, 0x8D}};
        QByteArrayView line;
        qint64 start = -1;
        ASSERT_TRUE(in.readLineStartingWith(starts, line, start));
        EXPECT_EQ(line,
                  QByteArrayView("\x8D"
                                 "A"));
        EXPECT_EQ(start, 8);
        ASSERT_TRUE(in.readLine(line, start));
        EXPECT_EQ(line, QByteArrayView("next"));
        EXPECT_EQ(start, 12);
        ASSERT_TRUE(in.readLineStartingWith(starts, line, start));
        EXPECT_EQ(line,
                  QByteArrayView("\x8F"
                                 "B"));
        EXPECT_EQ(in.position(), 22);
        EXPECT_FALSE(in.readLineStartingWith(starts, line, start));
        EXPECT_FALSE(in.readLine(line, start));
    }
}

// It reads up to the limit and no further than the size at opening: bytes appended later, or a
// line cut by the limit, end where the reading ends.
TEST_F(BlockLineReaderTest, EndsAtTheLimitAndAtTheSizeWhenOpened)
{
    const QString p = writeFile(QStringLiteral("t.txt"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(blockLines(p, 16, 7), (std::vector<Line>{{0, "one", 5}, {5, "tw", 7}}));

    BlockLineReader in(p, Whole, 16);
    EXPECT_EQ(in.fileSize(), 17);
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write("four\r\n"), 6);
    }
    int lines = 0;
    QByteArrayView line;
    qint64 start = -1;
    while (in.readLine(line, start))
        ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(in.position(), 17);
}

// To the end: what is appended while reading is read, and a file whose size says 0 (as the
// kernel's own files do) is read as TextReader reads it, a read failure included.
TEST_F(BlockLineReaderTest, ToTheEndReadsPastTheSizeWhenOpened)
{
    const QString p = writeFile(QStringLiteral("t.txt"), "one\r\ntwo\r\nthree\r\n");
    BlockLineReader in(p, BlockLineReader::ToTheEnd, 16);
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write("four\r\nfive"), 10);
    }
    std::vector<QByteArray> lines;
    QByteArrayView line;
    qint64 start = -1;
    while (in.readLine(line, start))
        lines.push_back(line.toByteArray());
    EXPECT_EQ(lines, (std::vector<QByteArray>{"one", "two", "three", "four", "five"}));
    EXPECT_EQ(in.position(), 27);

    const QString sizeless = QStringLiteral("/proc/self/cmdline");
    ASSERT_EQ(QFile(sizeless).size(), 0);
    const auto expected = textReaderLines(sizeless);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(blockLines(sizeless, 64, BlockLineReader::ToTheEnd), expected);
    EXPECT_THROW(blockLines(QStringLiteral("/proc/self/mem"), 64, BlockLineReader::ToTheEnd), FileError);
}

// A file that shrinks under the reader ends where it now ends; nothing is invented.
TEST_F(BlockLineReaderTest, AFileCutWhileReadEndsWhereItEnds)
{
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    const QString p = writeFile(QStringLiteral("t.txt"), bytes);
    BlockLineReader in(p, Whole, 64);
    QByteArrayView line;
    qint64 start = -1;
    ASSERT_TRUE(in.readLine(line, start));
    ASSERT_TRUE(QFile::resize(p, 200));
    qint64 last = 0;
    while (in.readLine(line, start))
        last = in.position();
    EXPECT_EQ(last, 200);
}

TEST_F(BlockLineReaderTest, AMissingFileThrowsWithItsName)
{
    try {
        BlockLineReader in(path(QStringLiteral("none.lfd")), Whole);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("none.lfd"))) << e.text().toStdString();
    }
}

} // namespace
