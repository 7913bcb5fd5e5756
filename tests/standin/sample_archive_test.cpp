// The sample archive generator: deterministic, every listing line in the listing layout,
// explanation files and library list files in their forms, and a manifest the stand-in serves.
#include "support/Cp932Text.h"
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QDir>

#include "platform/Registry.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the generator as its own process and hands back the folder it was told to fill. A bad exit
// code is recorded with EXPECT, so the caller still gets the path and goes on, and its own checks
// then run on whatever was written. Calls with the same name share one folder in the sandbox.
QString generate(const QString& name, const QString& size = QStringLiteral("small"),
                 const QString& seed = QStringLiteral("1"))
{
    const QString dir = sandboxDir() + u'/' + name;
    QByteArray out, err;
    const int rc =
        runProgram(QStringLiteral("quillmap-sample-archive"),
                   {QStringLiteral("--out"), dir, QStringLiteral("--size"), size, QStringLiteral("--seed"), seed}, &out,
                   &err, 110000);
    EXPECT_EQ(rc, 0) << err.toStdString();
    return dir;
}

// Relative path → bytes of every file under dir.
QMap<QString, QByteArray> allFiles(const QString& dir)
{
    // QMap keeps its keys sorted, so the key lists of two archives can be compared directly
    // although QDirIterator promises no order.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to dir, so the same file gets the same key in two archives that lie in
        // different folders.
        files.insert(QDir(dir).relativeFilePath(path), readWholeFile(path));
    }
    return files;
}

// Checks the CR LF endings while splitting and returns the lines without them. "a\r\nb\r\n" splits
// at LF into "a\r", "b\r" and an empty rest; the rest is dropped and one byte is chopped from each
// line. An empty file gives an empty list.
QList<QByteArray> fileLines(const QString& path)
{
    const QByteArray bytes = readWholeFile(path);
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << path.toStdString();
    // A trail byte in CP932 is 0x40 or higher, so splitting at LF cannot cut a double-byte
    // character in two.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r')) << "a line without CR LF in " << path.toStdString();
        l.chop(1);
    }
    return lines;
}

// ASCII digits only. The test for empty is needed because all_of is true on an empty range, and a
// missing column would otherwise pass as a number.
bool isDigits(QByteArrayView b)
{
    return !b.isEmpty() && std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 1-based byte range [from, to] of r, empty beyond its end.
QByteArray bytesAt(const QByteArray& r, qsizetype from, qsizetype to)
{
    if (from > r.size())
        return {};
    // With 10 bytes, a range of 8 to 14 becomes mid(7, 3): the end is clamped to 10, and 10 - 8 +
    // 1 bytes remain.
    return r.mid(from - 1, qMin(to, r.size()) - from + 1);
}

// Drops blanks as well as control bytes. The cast to quint8 matters where char is signed: a
// Japanese lead byte such as 0x95 would be negative there and be dropped as if it were a control
// byte.
QByteArray dropLeadingControl(QByteArray s)
{
    qsizetype i = 0;
    while (i < s.size() && quint8(s[i]) <= 32)
        ++i;
    return s.mid(i);
}

// One parsed line. The name stays in raw CP932 bytes, so its size counts bytes, not characters,
// and a test can look at single trail bytes.
struct ListingItem {
    int number = 0;
    bool starred = false;
    bool shortId = false;
    QByteArray name;
};

// The listing layout, read independently of the program's parser. Empty for a blank line.
std::optional<ListingItem> checkListingLine(QByteArray line, QString* fault)
{
    // The echo mark is one full-width character, two bytes in CP932, hence mid(2). One mark at
    // most is removed.
    if (line.startsWith(sj(u"＞")))
        line = line.mid(2);
    line = dropLeadingControl(line);
    if (line.isEmpty())
        return std::nullopt;
    ListingItem item;
    // Without a blank sp is -1. The columns are still cut below, but the first test of the chain
    // then reports "number".
    const qsizetype sp = line.indexOf(' ');
    QByteArray num = line.left(sp);
    if (num.endsWith('*')) {
        item.starred = true;
        num.chop(1);
    }
    const QByteArray r = dropLeadingControl(line.mid(sp));
    // All later columns hang on q. With an 8-byte ID the blank has index 8 and q is 10: date at 10
    // to 17, size at 19 to 25, reference count at 27 to 30, kind at 32, name from 34. Without a
    // blank indexOf gives -1, so q is 1 and the ID test fails.
    const qsizetype q = r.indexOf(' ') + 2; // 1-based position of the first blank, plus 1
    item.shortId = q - 2 < 8;
    const QByteArray date = bytesAt(r, q, q + 7);
    const QByteArray size = bytesAt(r, q + 9, q + 15).trimmed();
    const QByteArray ref = bytesAt(r, q + 17, q + 20).trimmed();
    const QByteArray kind = bytesAt(r, q + 22, q + 22);
    item.name = bytesAt(r, q + 24, r.size());
    // Checks the shape only; 99/99/99 would match.
    static const QRegularExpression datePattern(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    // The first fault found is the one reported. The ID comes before the date, size and other
    // columns because a wrong q shifts all of them and would blame the wrong one.
    if (sp <= 0 || !isDigits(num))
        *fault = QStringLiteral("number");
    else if (q < 3 || q - 2 > 8)
        *fault = QStringLiteral("uploader ID");
    else if (!datePattern.match(QString::fromLatin1(date)).hasMatch())
        *fault = QStringLiteral("date");
    else if (!isDigits(size) || bytesAt(r, q + 8, q + 8) != " ")
        *fault = QStringLiteral("size");
    else if (!isDigits(ref) || bytesAt(r, q + 16, q + 16) != " ")
        *fault = QStringLiteral("reference count");
    else if (kind.size() != 1 || !std::isalpha(quint8(kind[0])) || bytesAt(r, q + 21, q + 21) != " "
             || bytesAt(r, q + 23, q + 23) != " ")
        *fault = QStringLiteral("kind");
    else if (item.name.trimmed().isEmpty())
        *fault = QStringLiteral("name");
    item.number = num.toInt();
    // Looks at the range only if nothing failed before, so an earlier fault is not overwritten.
    // The caller must therefore pass in an empty fault. A number too big for int turns into 0 in
    // toInt and is caught here too.
    if (fault->isEmpty() && (item.number < 1 || item.number > 9999))
        *fault = QStringLiteral("number outside 1…9999");
    // The item is returned even when a fault was set, so the caller has to look at fault before
    // using it.
    return item;
}

// Value of key in a manifest section header `section`; "" when absent.
QMap<QString, QString> manifestSection(const QList<QByteArray>& lines, const QString& section)
{
    QMap<QString, QString> values;
    bool in = false;
    for (const QByteArray& raw : lines) {
        // Trimming also removes the CR that a split at LF leaves behind.
        const QString l = QString::fromUtf8(raw).trimmed();
        // Each line starting with '[' switches reading on or off, so a section ends at the next
        // header. A key given twice keeps its last value, and a value may itself contain '='
        // because only the first one separates.
        if (l.startsWith(u'['))
            in = l == u'[' + section + u']';
        else if (in && l.contains(u'='))
            values.insert(l.section(u'=', 0, 0).trimmed(), l.section(u'=', 1).trimmed());
    }
    return values;
}

} // namespace

TEST(SampleArchive, SameSeedSameBytesOtherSeedOtherBytes)
{
    const QString a = generate(QStringLiteral("a"), QStringLiteral("small"), QStringLiteral("5"));
    const QString b = generate(QStringLiteral("b"), QStringLiteral("small"), QStringLiteral("5"));
    const QString c = generate(QStringLiteral("c"), QStringLiteral("small"), QStringLiteral("6"));
    auto fa = allFiles(a), fb = allFiles(b), fc = allFiles(c);
    ASSERT_GT(fa.size(), 30);
    // The manifest names its own folder, which differs between the two runs. Both paths are
    // replaced by the same word before comparing.
    fa[QStringLiteral("manifest.ini")].replace(a.toUtf8(), "DIR");
    fb[QStringLiteral("manifest.ini")].replace(b.toUtf8(), "DIR");
    // The loop below walks only the files of fa; comparing the keys first is what catches a file
    // that exists only in fb.
    EXPECT_EQ(fa.keys(), fb.keys());
    for (auto it = fa.cbegin(); it != fa.cend(); ++it)
        EXPECT_EQ(it.value(), fb.value(it.key())) << it.key().toStdString();
    EXPECT_NE(fa.value(QStringLiteral("log/FSAMPLE/LIB01.LOG")), fc.value(QStringLiteral("log/FSAMPLE/LIB01.LOG")));

    // Generating into an earlier archive replaces it; a folder of other files is refused.
    generate(QStringLiteral("a"), QStringLiteral("small"), QStringLiteral("5"));
    // Only the names are compared here, as the manifest in fa has already been altered.
    EXPECT_EQ(allFiles(a).keys(), fa.keys());
    QDir().mkpath(sandboxDir() + QStringLiteral("/mine"));
    writeSandboxFile(QStringLiteral("mine/keep.txt"), "x");
    QByteArray out, err;
    EXPECT_EQ(runProgram(QStringLiteral("quillmap-sample-archive"),
                         {QStringLiteral("--out"), sandboxDir() + QStringLiteral("/mine")}, &out, &err),
              2);
    EXPECT_TRUE(QFile::exists(sandboxDir() + QStringLiteral("/mine/keep.txt")));
    EXPECT_EQ(runProgram(QStringLiteral("quillmap-sample-archive"),
                         {QStringLiteral("--out"), a, QStringLiteral("--size"), QStringLiteral("giant")}, &out, &err),
              2);
}

TEST(SampleArchive, EveryListingLineHasTheListingLayout)
{
    const QString dir = generate(QStringLiteral("s"));
    int lines = 0, rises = 0, stars = 0, longNames = 0, shortIds = 0, halfWidth = 0, trail5C = 0, echoes = 0;
    QDirIterator it(dir + QStringLiteral("/log"), {QStringLiteral("*.LOG")}, QDir::Files, QDirIterator::Subdirectories);
    int logs = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const bool fileFind = path.contains(QStringLiteral("FILEFIND"));
        ++logs;
        // Ordinary listings mostly count down, so they start from a value above the highest
        // number, 9999, and the first line is not taken for a rise. File-find listings must count
        // up, so they start from 0.
        int previous = fileFind ? 0 : 100000;
        for (const QByteArray& line : fileLines(path)) {
            QString fault;
            const auto item = checkListingLine(line, &fault);
            // ASSERT ends the test at the first faulty line, so the counts below never include a
            // misread item.
            ASSERT_TRUE(fault.isEmpty()) << fault.toStdString() << " in " << path.toStdString() << ": "
                                         << cp932::toUnicode(line).toStdString();
            if (!item)
                continue;
            ++lines;
            echoes += line.startsWith(sj(u"＞"));
            if (fileFind) {
                EXPECT_GT(item->number, previous) << "a file-find listing ascends";
                EXPECT_FALSE(item->starred);
            }
            rises += !fileFind && item->number > previous;
            previous = item->number;
            stars += item->starred;
            longNames += item->name.size() > 40;
            shortIds += item->shortId;
            // Walks by character, not by byte: after a lead byte the trail byte is skipped, so it
            // is never tested as a character of its own.
            for (qsizetype i = 0; i < item->name.size(); ++i) {
                const quint8 b = quint8(item->name[i]);
                if (cp932::isLeadByte(b)) {
                    // Some characters have the backslash, 0x5C, as their trail byte, for example
                    // 表, which is 0x95 0x5C.
                    trail5C += i + 1 < item->name.size() && item->name[i + 1] == '\\';
                    ++i;
                } else {
                    // 0xA1 to 0xDF are the single-byte katakana. Trail bytes can fall in the same
                    // range, which is why only non-lead bytes get here.
                    halfWidth += b >= 0xA1 && b <= 0xDF;
                }
            }
        }
    }
    EXPECT_GE(logs, 10);
    EXPECT_GE(lines, 50);
    EXPECT_LE(lines, 1000) << "the small archive stays small";
    EXPECT_GT(rises, 0) << "some listings' numbers rise part of the way down";
    EXPECT_GT(stars, 0);
    EXPECT_GT(longNames, 0);
    EXPECT_GT(shortIds, 0);
    EXPECT_GT(halfWidth, 0);
    EXPECT_GT(trail5C, 0);
    EXPECT_GT(echoes, 0);
}

TEST(SampleArchive, ExplanationFilesHoldBlocksInTheirForm)
{
    const QString dir = generate(QStringLiteral("s"));
    const QByteArray header = sj(u"データ名："), note = sj(u"補足説明："), dataNo = sj(u"    データ番号：");
    const QList<QByteArray> prompts = {sj(u"項目 (1:OK  2:NG  E:終了)"), sj(u"処理 (1:ダウンロード  E:終了)"),
                                       sj(u"処理 (1:ダウンロード  S:次データ  E:終了)")};
    int blocks = 0, withoutPrompt = 0, answer1 = 0, answer2 = 0, repeated = 0, upperCase = 0;
    QDirIterator it(dir + QStringLiteral("/log"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral(".lfd"), Qt::CaseInsensitive))
            continue;
        upperCase += path.endsWith(QStringLiteral(".LFD"));
        // Both spellings of the extension are four bytes long with the dot, so cutting four
        // characters gives the base name.
        const QString log = path.left(path.size() - 4) + QStringLiteral(".LOG");
        EXPECT_TRUE(QFile::exists(log)) << "an explanation file lies beside its listing: " << path.toStdString();
        const QList<QByteArray> lines = fileLines(path);
        QMap<QByteArray, int> names;
        // A block runs from its header line to a prompt line. fieldsEnded becomes true at the note
        // or data number line, and it must be true before the block may end.
        bool inBlock = false, fieldsEnded = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray& l = lines[i];
            if (l.startsWith(header)) {
                // A header inside an open block means that the earlier block had no prompt; this
                // is allowed and counted.
                if (inBlock) {
                    ++withoutPrompt;
                    EXPECT_TRUE(fieldsEnded) << "field lines end before the next block";
                }
                ASSERT_LT(i + 1, lines.size()) << "a header line is followed by its number line";
                ++blocks;
                ++names[l.mid(header.size()).trimmed()];
                inBlock = true;
                fieldsEnded = false;
                ++i; // the number line
                continue;
            }
            if (!inBlock)
                continue;
            if (l.startsWith(note) || l.startsWith(dataNo))
                fieldsEnded = true;
            if (prompts.contains(l)) {
                EXPECT_TRUE(fieldsEnded);
                inBlock = false;
                // The answer is only peeked at. The next turn of the loop passes over it, since
                // inBlock is already false.
                if (i + 1 < lines.size()) {
                    answer1 += lines[i + 1] == sj(u"：1");
                    answer2 += lines[i + 1] == sj(u"：2");
                }
            }
        }
        // The names are collected per file, so an item counts as repeated only within one
        // explanation file.
        for (const int n : names)
            repeated += n > 1;
    }
    EXPECT_GE(blocks, 50);
    EXPECT_GT(withoutPrompt, 0);
    EXPECT_GT(answer1, 0);
    EXPECT_GT(answer2, 0);
    EXPECT_GT(repeated, 0) << "some items were captured several times";
    EXPECT_EQ(upperCase, 1) << "one explanation file carries the extension as the organizer writes it";
}

TEST(SampleArchive, StandinServesTheArchive)
{
    const QString dir = generate(QStringLiteral("s"));
    const QList<QByteArray> manifest = readWholeFile(dir + QStringLiteral("/manifest.ini")).split('\n');
    const QString logFolder = manifestSection(manifest, QStringLiteral("folders")).value(QStringLiteral("LogFolder"));
    // The paths below are made by appending directly to this folder, so it has to end with a
    // slash.
    ASSERT_TRUE(logFolder.endsWith(u'/'));
    EXPECT_TRUE(
        QDir(manifestSection(manifest, QStringLiteral("folders")).value(QStringLiteral("UploadFolder"))).exists());
    const QString download =
        manifestSection(manifest, QStringLiteral("folders")).value(QStringLiteral("DownloadFolder"));
    EXPECT_GT(QDir(download).entryList(QDir::Files).size(), 3);

    Standin s;
    ASSERT_TRUE(s.start(dir + QStringLiteral("/manifest.ini")));
    const auto log = s.text(comms::LogFilePath);
    ASSERT_TRUE(log);
    EXPECT_TRUE(QFile::exists(cp932::toUnicode(*log)));
    EXPECT_EQ(s.text(comms::ContextKind), QByteArray("4"));

    // Every forum of the tree has its library list file; each library line is answered with
    // an existing log, with none, or (as Tidewire may) with a path that names no file.
    Registry reg(comms::TidewireProduct);
    const QString base = QStringLiteral("Tree/NIFObj");
    const int count = reg.readInteger(base, QStringLiteral("Count"), 0);
    int forums = 0, existing = 0, none = 0, missing = 0;
    // Captures the library number: " 3 12/40 Tools" gives 3. Lines of another form, such as
    // headings, do not match and are skipped.
    static const QRegularExpression libraryLine(QStringLiteral("^\\*?\\s*(\\d+) \\S*/\\S* (.+)$"));
    for (int i = 0; i < count; ++i) {
        const QString key = base + QStringLiteral("/NIFObj%1").arg(i);
        // The default of -1 keeps an entry without a Kind from being taken for a forum, which has
        // 0.
        if (reg.readInteger(key, QStringLiteral("Kind"), -1) != 0)
            continue;
        ++forums;
        const QString logFile = reg.readString(key, QStringLiteral("LogFile"));
        const QString go = reg.readString(key, QStringLiteral("Go"));
        // For the log name FSAMPLE this is FSAMPLE/FSAMPLE# under the log folder.
        const QString list = logFolder + logFile + u'/' + logFile + u'#';
        ASSERT_TRUE(QFile::exists(list)) << list.toStdString();
        int libraries = 0;
        for (const QByteArray& line : fileLines(list)) {
            const auto m = libraryLine.match(cp932::toUnicode(line));
            if (!m.hasMatch())
                continue;
            ++libraries;
            // The question is the forum's Go name and the library number joined by a comma, such
            // as "FSAMPLE,3".
            const auto path = s.text(comms::LibraryLogPath, cp932::fromUnicode(go + u',' + m.captured(1)));
            if (!path)
                ++none;
            else if (QFile::exists(cp932::toUnicode(*path)))
                ++existing;
            else
                ++missing;
        }
        EXPECT_GE(libraries, 3) << go.toStdString();
    }
    EXPECT_EQ(forums, 4);
    EXPECT_GE(existing, 12);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(missing, 1);

    ASSERT_TRUE(s.control(QStringLiteral("context=filefind")));
    EXPECT_EQ(s.text(comms::ContextKind), QByteArray("19"));
    EXPECT_TRUE(QFile::exists(cp932::toUnicode(s.text(comms::LogFilePath).value_or(QByteArray()))));
}

TEST(SampleArchive, LargeArchiveHoldsOverAMillionListingLines)
{
    const QString dir = generate(QStringLiteral("l"), QStringLiteral("large"), QStringLiteral("1"));
    qint64 lines = 0;
    int logs = 0;
    QDirIterator it(dir + QStringLiteral("/log"), {QStringLiteral("*.LOG")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray bytes = readWholeFile(it.next());
        // Counts line ends without parsing, so blank lines count too. The limit of 9999 is also
        // the highest number checkListingLine accepts.
        const qint64 n = bytes.count('\n');
        EXPECT_LE(n, 9999) << "no listing exceeds the table";
        lines += n;
        ++logs;
    }
    EXPECT_GT(lines, 1'000'000);
    EXPECT_GE(logs, 250);
}
