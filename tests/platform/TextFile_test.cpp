/*
 * Runs the line reader and the plain and atomic writers against real files and compares bytes and
 * positions exactly. The reader tests build the file content beside the expected lines, in places
 * with their start offsets, then read it back through readLine, readLineView or both. The writer
 * tests go the other way: they count what should be on disk and compare it with the file. Failure
 * tests check that a FileError names the path and that an old file survives an atomic write that
 * did not complete.
 */
#include "platform/TextFile.h"
#include "support/Printers.h"
#include "support/TempFolderTest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace qm;

namespace {

class TextFileTest : public qm::test::TempFolderTest {
protected:
    // Hidden files are listed too, so a temporary file left beside the target shows up whether or
    // not its name starts with a dot.
    QStringList folderEntries() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

enum class ReadMode { Copy, View };

// The next line through readLine or readLineView; both must give the same lines.
bool nextLine(TextReader& reader, QByteArray& line, ReadMode mode)
{
    if (mode == ReadMode::Copy)
        return reader.readLine(line);
    QByteArrayView view;
    const bool got = reader.readLineView(view);
    // A view may point into the reader's buffer, which a later read can refill, so the bytes are
    // copied here.
    line = view.toByteArray();
    return got;
}

QList<QByteArray> readAll(const QString& p, ReadMode mode = ReadMode::Copy)
{
    TextReader reader(p);
    QList<QByteArray> lines;
    QByteArray line;
    while (nextLine(reader, line, mode))
        lines.append(line);
    return lines;
}

// A line of `n` bytes of varied CP932 content (double-byte characters, 0x5C trail bytes).
QByteArray makeLine(qsizetype n, int seed)
{
    // The literal is cut into pieces because a hex escape swallows every hex digit after it:
    // \x5Cabc would be read as one oversized escape. The joined 23 bytes hold no CR or LF, so a
    // line end comes from the caller alone.
    static const QByteArray pattern = "\x83\x5C\x95\x5C"
                                      "abc \xB1\xB2 \x82\xA0"
                                      "0123456789";
    QByteArray line;
    line.reserve(n);
    // seed picks the starting byte: 0 begins with 0x83, 1 with its trail byte 0x5C, and 23 wraps
    // round to the same bytes as 0. Neighbouring seeds give different lines even at equal length.
    for (qsizetype i = 0; i < n; ++i)
        line.append(pattern[(i + seed) % pattern.size()]);
    return line;
}

} // namespace

TEST_F(TextFileTest, SplitsLinesAtCrLfLoneLfAndLoneCr)
{
    // A pair counts as one end just in the order CR LF: "a\n\rb" has an empty line between LF and
    // CR, and in "a\r\r\n" the first CR ends "a" and the pair ends an empty line. A line end at
    // the end of the file opens no further line. The NUL row passes an explicit size because the
    // plain char pointer constructor would stop at the NUL.
    const struct {
        const char* name;
        QByteArray content;
        QList<QByteArray> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"crlf lines", "a\r\nbb\r\n", {"a", "bb"}},
        {"lone lf", "a\nbb\n", {"a", "bb"}},
        {"mixed ends", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"last line without end", "a\r\nlast", {"a", "last"}},
        {"empty lines", "\r\n\r\n\n", {"", "", ""}},
        {"lone cr lines", "a\rbb\r", {"a", "bb"}},
        {"lone cr inside a crlf file", "a\rb\r\n", {"a", "b"}},
        {"cr at end of file", "a\r", {"a"}},
        {"cr then crlf", "a\r\r\n", {"a", ""}},
        {"lf then cr", "a\n\rb", {"a", "", "b"}},
        {"empty cr lines", "\r\r", {"", ""}},
        {"every kind", "a\r\nb\rc\nd\r\n\re", {"a", "b", "c", "d", "", "e"}},
        {"trail byte 5C before line end", "\x83\x5C\r\n\x95\x5C", {"\x83\x5C", "\x95\x5C"}},
        {"NUL inside a line", QByteArray("a\0b\r\n", 5), {QByteArray("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = writeFile(QStringLiteral("t.txt"), c.content);
        EXPECT_EQ(readAll(p, ReadMode::Copy), c.lines);
        EXPECT_EQ(readAll(p, ReadMode::View), c.lines);
    }
}

TEST_F(TextFileTest, PositionsAndSeeksAreExactAcrossBufferBoundaries)
{
    // Lines whose ends fall just before, on and after every 8,192-byte boundary, with the CR
    // of a CR LF as the last byte of a buffer and the LF as the first byte of the next.
    QList<QByteArray> lines;
    QList<qint64> starts;
    QByteArray content;
    QRandomGenerator rng(932);
    auto add = [&](const QByteArray& line, const char* end) {
        // An empty line ended by LF after a lone CR would make that CR part of a CR LF.
        if (line.isEmpty() && end[0] == '\n' && content.endsWith('\r'))
            end = "\r";
        starts.append(content.size());
        lines.append(line);
        content += line;
        content += end;
    };
    static const char* const shortEnds[] = {"\r\n", "\n", "\r"};
    for (int i = 0; content.size() < 8 * TextBufferSize; ++i) {
        // Bytes left up to the next boundary, from 1 to TextBufferSize; standing on a boundary
        // gives a whole buffer, not 0. The first pass has 8,192, so case 0 writes 8,191 bytes, its
        // CR lands at offset 8,191 and its LF at 8,192.
        const qsizetype toBoundary = TextBufferSize - content.size() % TextBufferSize;
        switch (i % 7) {
        case 0: add(makeLine(toBoundary - 1, i), "\r\n"); break; // CR last in buffer
        case 1: add(makeLine(toBoundary - 2, i), "\r\n"); break; // CR LF end the buffer
        case 2: add(makeLine(toBoundary, i), "\n"); break;       // LF first in next buffer
        case 3: add(makeLine(rng.bounded(0, 300), i), "\r"); break;
        case 4: add(makeLine(toBoundary - 1, i), "\r"); break;                         // lone CR last in buffer
        case 5: add(makeLine(toBoundary, i), "\r"); break;                             // lone CR first in next buffer
        default: add(makeLine(TextBufferSize + rng.bounded(0, 50), i), "\r\n"); break; // longer than a buffer
        }
        add(makeLine(rng.bounded(0, 40), i), shortEnds[i % 3]);
    }
    add(makeLine(100, 7), ""); // no line end
    const QString p = writeFile(QStringLiteral("straddle.txt"), content);

    for (const ReadMode mode : {ReadMode::Copy, ReadMode::View}) {
        SCOPED_TRACE(mode == ReadMode::Copy ? "readLine" : "readLineView");
        TextReader reader(p);
        EXPECT_EQ(reader.size(), content.size());
        QByteArray line;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(reader.TextPosition(), starts[i]) << "line " << i;
            ASSERT_TRUE(nextLine(reader, line, mode));
            ASSERT_EQ(line, lines[i]) << "line " << i;
        }
        EXPECT_EQ(reader.TextPosition(), content.size());
        EXPECT_TRUE(reader.atEnd());
        EXPECT_FALSE(nextLine(reader, line, mode));
        EXPECT_TRUE(line.isEmpty());

        // Seek to each line start in a shuffled order: the next read starts exactly there.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < lines.size(); ++i)
            order.append(i);
        std::shuffle(order.begin(), order.end(), rng);
        for (qsizetype i : order) {
            reader.SeekText(starts[i]);
            ASSERT_EQ(reader.TextPosition(), starts[i]);
            ASSERT_TRUE(nextLine(reader, line, mode));
            ASSERT_EQ(line, lines[i]) << "line " << i;
            if (i + 1 < lines.size()) {
                ASSERT_EQ(reader.TextPosition(), starts[i + 1]);
            }
        }
        // Seeking into the middle of a line reads its remainder; between CR and LF, an empty line.
        reader.SeekText(starts[3] + 5);
        ASSERT_TRUE(nextLine(reader, line, mode));
        EXPECT_EQ(line, lines[3].mid(5));
        reader.SeekText(starts[1] - 1); // the LF of line 0
        ASSERT_TRUE(nextLine(reader, line, mode));
        EXPECT_EQ(line, QByteArray());
        EXPECT_EQ(reader.TextPosition(), starts[1]);
    }
}

TEST_F(TextFileTest, LineLongerThanManyBuffersComesBackWhole)
{
    const QByteArray huge = makeLine(6 * 1024 * 1024 + 3, 1);
    const QByteArray content = "head\r\n" + huge + "\r\ntail";
    const QString p = writeFile(QStringLiteral("huge.txt"), content);
    TextReader reader(p);
    QByteArray line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QByteArray("head"));
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line.size(), huge.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of six megabytes.
    EXPECT_TRUE(line == huge);
    EXPECT_EQ(reader.TextPosition(), 6 + huge.size() + 2);
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QByteArray("tail"));
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(TextFileTest, ReadLineReusesTheCallersBufferButNeverASharedOne)
{
    const QString p = writeFile(QStringLiteral("r.txt"), "a long first line\r\nshort\r\nthird\r\n");
    TextReader reader(p);
    QByteArray line;
    ASSERT_TRUE(reader.readLine(line));
    // Taken with constData(), which never detaches, so the pointer can be compared after the next
    // read. The first line is 17 bytes and the next 5, so the old storage is large enough.
    const char* storage = line.constData();
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QByteArray("short"));
    EXPECT_EQ(line.constData(), storage); // no allocation for a line that fits
    const QByteArray kept = line;         // shares the bytes now
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QByteArray("third"));
    EXPECT_EQ(kept, QByteArray("short"));
}

TEST_F(TextFileTest, LineViewsPointIntoTheBufferOrAWholeLongLine)
{
    // A line inside one buffer, one crossing the buffer end with its CR last in the buffer,
    // one of three buffers, and a last line without a line end.
    const QByteArray first = makeLine(100, 1);
    // With a buffer of 8,192 this is 8,086 pattern bytes plus "xyz", 8,089 in all. After the 102
    // bytes of the first line and its end, the CR falls on offset 8,191 and the LF opens the next
    // buffer. The reader must look past the buffer to pair them, while the view still covers the
    // whole line.
    const QByteArray straddling = makeLine(TextBufferSize - first.size() - 2 - 1 - 3, 2) + "xyz";
    const QByteArray longLine = makeLine(3 * TextBufferSize, 3);
    const QByteArray content = first + "\r\n" + straddling + "\r\n" + longLine + "\nend";
    ASSERT_EQ(first.size() + 2 + straddling.size(), TextBufferSize - 1); // where the CR lies
    const QString p = writeFile(QStringLiteral("v.txt"), content);
    TextReader reader(p);
    QByteArrayView view;
    ASSERT_TRUE(reader.readLineView(view));
    EXPECT_EQ(view, first);
    ASSERT_TRUE(reader.readLineView(view));
    EXPECT_EQ(view, straddling);
    ASSERT_TRUE(reader.readLineView(view));
    EXPECT_TRUE(view == longLine);
    EXPECT_EQ(reader.TextPosition(), content.size() - 3);
    ASSERT_TRUE(reader.readLineView(view));
    EXPECT_EQ(view, QByteArrayView("end"));
    EXPECT_FALSE(reader.readLineView(view));
    EXPECT_TRUE(view.isEmpty());
}

// A file still being written: the reader takes only the bytes the supply allows, in steps
// that end anywhere (inside a CR LF, inside a line, past a buffer), and ends where it says.
TEST_F(TextFileTest, SupplyLimitsWhatIsRead)
{
    QByteArray content;
    QList<QByteArray> lines;
    static const char* const ends[] = {"\r\n", "\r", "\n", "\r"};
    for (int i = 0; content.size() < 3 * TextBufferSize; ++i) {
        // Lengths run from 1 to 900 and are never 0: an empty line ended by LF straight after a
        // lone CR would merge into one CR LF and lose a line.
        lines.append(makeLine(i * 37 % 900 + 1, i));
        content += lines.back() + ends[i % 4];
    }
    const qint64 end = content.size();
    content += "beyond the supply\r\n"; // in the file, never offered
    const QString p = writeFile(QStringLiteral("g.txt"), content);
    for (const qint64 step : {qint64(1), qint64(7), qint64(1000), qint64(TextBufferSize + 3)}) {
        SCOPED_TRACE(step);
        TextReader reader(p);
        QList<qint64> asked;
        // The supply is asked with an offset and answers how many bytes may be read from there. At
        // the end offset it answers 0, which ends the reading although the file goes on.
        reader.setSupply([&](qint64 offset) {
            asked.append(offset);
            return std::min(step, end - offset);
        });
        QList<QByteArray> got;
        QByteArrayView line;
        while (reader.readLineView(line))
            got.append(line.toByteArray());
        EXPECT_EQ(got, lines);
        EXPECT_EQ(reader.TextPosition(), end);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.back(), end);
        // Each question may advance by no more than was granted, nor by more than one buffer: with
        // the step of TextBufferSize + 3, the last 3 granted bytes have to be asked for again.
        for (qsizetype i = 1; i < asked.size(); ++i)
            ASSERT_LE(asked[i] - asked[i - 1], std::min(step, TextBufferSize));
    }
}

// Over-long lines are passed over whole, wherever their bytes and line ends fall, and the
// lines around them come back as without a limit.
TEST_F(TextFileTest, LinesOverTheLimitAreSkippedWithExactPositions)
{
    constexpr qsizetype Limit = 100;
    struct Line {
        QByteArray bytes;
        const char* end;
    };
    QList<Line> plan;
    QRandomGenerator rng(64);
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 400; ++i) {
        qsizetype n = rng.bounded(1, 3 * Limit);
        // Both sides of the limit: i = 18 gives exactly 100 bytes, which is allowed, and i = 9
        // gives 101, which is not. The next rule overrides this one where both apply, as at i =
        // 207.
        if (i % 9 == 0)
            n = Limit + (i % 2); // at the limit and one byte over
        if (i % 23 == 0)
            n = rng.bounded(2 * TextBufferSize, 5 * TextBufferSize); // many buffer fills
        plan.append({makeLine(n, i), ends[i % 3]});
    }
    plan.append({makeLine(3 * TextBufferSize, 9), ""}); // over-long and without a line end
    QByteArray content;
    QList<qint64> starts;
    for (const Line& l : plan) {
        starts.append(content.size());
        content += l.bytes + l.end;
    }
    const QString p = writeFile(QStringLiteral("long.txt"), content);

    for (const ReadMode mode : {ReadMode::Copy, ReadMode::View}) {
        SCOPED_TRACE(mode == ReadMode::Copy ? "readLine" : "readLineView");
        TextReader reader(p);
        reader.setLineLimit(Limit);
        QByteArray line;
        for (qsizetype i = 0; i < plan.size(); ++i) {
            ASSERT_EQ(reader.TextPosition(), starts[i]) << "line " << i;
            ASSERT_TRUE(nextLine(reader, line, mode)) << "line " << i;
            // A skipped line still counts as a successful read: the call returns true with an
            // empty line, and lastLineTooLong() tells it from a truly empty one. The position
            // check in the next pass proves that the whole line and its end were passed over.
            const bool over = plan[i].bytes.size() > Limit;
            ASSERT_EQ(reader.lastLineTooLong(), over) << "line " << i;
            ASSERT_EQ(line, over ? QByteArray() : plan[i].bytes) << "line " << i;
        }
        EXPECT_EQ(reader.TextPosition(), content.size());
        EXPECT_FALSE(nextLine(reader, line, mode));
        // The last line was over-long, so the flag is true before this failed read, which must
        // clear it.
        EXPECT_FALSE(reader.lastLineTooLong());
    }
    // Without a limit the same file reads whole.
    QList<QByteArray> whole;
    for (const Line& l : plan)
        whole.append(l.bytes);
    EXPECT_EQ(readAll(p), whole);
}

TEST_F(TextFileTest, SeekingOutsideTheFile)
{
    const QString p = writeFile(QStringLiteral("s.txt"), "one\r\ntwo\r\n");
    TextReader reader(p);
    QByteArray line;
    reader.SeekText(reader.size());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(line));
    // Beyond the 10 bytes of the file a seek is accepted and the next read finds nothing, while a
    // negative offset throws. After either, going back to 0 must make the reader usable again.
    reader.SeekText(1000);
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_THROW(reader.SeekText(-1), FileError);
    reader.SeekText(0);
    EXPECT_FALSE(reader.atEnd());
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QByteArray("one"));
}

TEST_F(TextFileTest, OpenFailuresNameThePath)
{
    const QString missing = path(QStringLiteral("ない.txt"));
    try {
        TextReader reader(missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("を開けません"))) << e.what();
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(missing))) << e.what();
    }
    EXPECT_THROW(TextReader reader(dir_.path()), FileError); // a folder
    const QString blocker = writeFile(QStringLiteral("file"), "x");
    EXPECT_THROW(TextWriter writer(blocker + QStringLiteral("/sub.txt"), TextWriter::Mode::Truncate), FileError);
    EXPECT_THROW(TextWriter writer(blocker + QStringLiteral("/sub.txt"), TextWriter::Mode::Append), FileError);
}

TEST_F(TextFileTest, WriterEndsLinesWithCrLfAndCountsEveryByte)
{
    const QString p = path(QStringLiteral("w.txt"));
    QByteArray expected;
    {
        TextWriter writer(p, TextWriter::Mode::Truncate);
        QRandomGenerator rng(7);
        for (int i = 0; i < 400; ++i) {
            // Checked before each line, so the position must count bytes still held in the writer
            // as well as those already in the file.
            ASSERT_EQ(writer.TextPosition(), expected.size());
            // Small lines, lines that fill a buffer exactly and lines larger than one.
            const qsizetype n = i % 37 == 0 ? TextBufferSize * 2 + i
                : i % 11 == 0               ? TextBufferSize - 2
                                            : rng.bounded(0, 200);
            const QByteArray line = makeLine(n, i);
            writer.writeLine(line);
            expected += line + "\r\n";
        }
        writer.write("no end");
        expected += "no end";
        EXPECT_EQ(writer.TextPosition(), expected.size());
        writer.close();
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_TRUE(readFile(p) == expected);

    // Truncate replaces what was there.
    {
        TextWriter writer(p, TextWriter::Mode::Truncate);
        // No close() here: the check below relies on the destructor to write out the buffered
        // line.
        writer.writeLine("x");
    }
    EXPECT_EQ(readFile(p), QByteArray("x\r\n"));
}

TEST_F(TextFileTest, AppendKeepsTheFileAndCountsFromItsEnd)
{
    const QString p = writeFile(QStringLiteral("a.txt"), "old line\r\n");
    {
        TextWriter writer(p, TextWriter::Mode::Append);
        EXPECT_EQ(writer.TextPosition(), 10);
        writer.writeLine("\x83\x5C\x83\x74\x83\x67");
        EXPECT_EQ(writer.TextPosition(), 18);
    }
    EXPECT_EQ(readFile(p), QByteArray("old line\r\n\x83\x5C\x83\x74\x83\x67\r\n"));
    const QString fresh = path(QStringLiteral("new.txt"));
    {
        TextWriter writer(fresh, TextWriter::Mode::Append);
        EXPECT_EQ(writer.TextPosition(), 0);
        writer.writeLine("first");
    }
    EXPECT_EQ(readFile(fresh), QByteArray("first\r\n"));
}

TEST_F(TextFileTest, WriteFailureThrows)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    TextWriter writer(QStringLiteral("/dev/full"), TextWriter::Mode::Truncate);
    auto fill = [&] {
        // These 20,020 bytes are more than two buffers, so the error can come from a writeLine()
        // that has to empty the buffer or from close(); the lambda puts both under one try.
        for (int i = 0; i < 10; ++i)
            writer.writeLine(makeLine(2000, i));
        writer.close();
    };
    try {
        fill();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("/dev/full"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("書き込めません"))) << e.what();
    }
}

TEST_F(TextFileTest, AtomicFileReplacesOnlyOnCommit)
{
    const QString p = writeFile(QStringLiteral("listing.log"), "old\r\n");
    {
        AtomicTextFile file(p);
        file.writeLine("new 1");
        EXPECT_EQ(file.TextPosition(), 7);
        // Not committed: the old file stays, and so does nothing else.
    }
    EXPECT_EQ(readFile(p), QByteArray("old\r\n"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("listing.log")});
    {
        AtomicTextFile file(p);
        QByteArray expected;
        for (int i = 0; i < 50; ++i) {
            const QByteArray line = makeLine(i * 500, i);
            file.writeLine(line);
            expected += line + "\r\n";
        }
        EXPECT_EQ(file.TextPosition(), expected.size());
        file.commit();
        // Read while the object is still alive: commit() itself must put the finished file in
        // place, not the destructor.
        EXPECT_TRUE(readFile(p) == expected);
        EXPECT_THROW(file.commit(), FileError);
    }
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("listing.log")});
}

TEST_F(TextFileTest, AtomicFileThatCannotBeCreatedThrows)
{
    const QString blocker = writeFile(QStringLiteral("not-a-folder"), "x");
    const QString target = blocker + QStringLiteral("/listing.log");
    try {
        AtomicTextFile file(target);
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The message must name the target the caller asked for, not a temporary name used on the
        // way to it.
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(target))) << e.what();
    }
    EXPECT_EQ(readFile(blocker), QByteArray("x"));
}

TEST_F(TextFileTest, AtomicFileWriteErrorLeavesOldFileIntact)
{
    // A file-size limit makes the disk refuse the new file partway (EFBIG), as a full disk would.
    const QByteArray old = "old content\r\n";
    const QString p = writeFile(QStringLiteral("keep.log"), old);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignored, it
    // leaves the write to fail with EFBIG, so this has to be in place before the limit is lowered.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Just the soft limit goes down: an unprivileged process can raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool threw = false;
    QString message;
    try {
        AtomicTextFile file(p);
        // 100 lines of 1,002 bytes make 100,200 bytes, well over the limit of 65,536, so the
        // failure comes partway or at commit() at the latest.
        for (int i = 0; i < 100; ++i)
            file.writeLine(makeLine(1000, i));
        file.commit();
    } catch (const FileError& e) {
        // Noted here and checked further down, so that the process-wide limit and signal handling
        // are restored first.
        threw = true;
        message = e.text();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(p))) << message.toStdString();
    EXPECT_EQ(readFile(p), old);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("keep.log")});
}
