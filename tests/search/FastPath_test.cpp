// The fast reading (block search, candidate lines, several threads) must give exactly the hits
// of the line-by-line reading, on well-formed and on hostile logs.
#include "platform/WorkerPool.h"
#include "search/ListingScanner.h"
#include "search/RegexLibrary.h"
#include "search/TSearchExec.h"

#include "SearchTestUtil.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

using namespace qm;
using qm::test::crlf;
using qm::test::describeAll;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

QList<QByteArray> run(const SearchCriteria& criteria, const SearchRange& range, RegexLibrary& regex,
                      SearchTuning tuning)
{
    WorkerPool workers;
    HitList hits;
    TSearchExec exec(workers, criteria, range, hits, &regex, nullptr, tuning);
    exec.Execute();
    return describeAll(hits);
}

// A mix of criteria that touches every test and every way of finding candidates.
std::vector<SearchCriteria> criteriaMix()
{
    std::vector<SearchCriteria> mix;
    const auto add = [&](auto change) {
        SearchCriteria c;
        change(c);
        mix.push_back(c);
    };
    add([](SearchCriteria&) {});
    add([](SearchCriteria& c) { c.Substring = "lzh"; });
    add([](SearchCriteria& c) {
        c.Substring = "LZH";
        c.CaseSensitive = true;
    });
    add([](SearchCriteria& c) {
        c.Substring = "A";
        c.CaseSensitive = true;
    });
    add([](SearchCriteria& c) { c.Substring = "\\"; });
    add([](SearchCriteria& c) { c.Substring = sj("ソフト"); });
    add([](SearchCriteria& c) { c.Substring = sj("ｿﾌﾄa"); });
    add([](SearchCriteria& c) { c.Substring = "t"; });
    add([](SearchCriteria& c) { c.Substring = "nowhere-at-all"; });
    add([](SearchCriteria& c) {
        c.Substring = "ZZZ";
        c.Date = "1996/06/01";
        c.RefCountLimit = 5;
    });
    add([](SearchCriteria& c) { c.UploaderId = "ABC01234"; });
    add([](SearchCriteria& c) {
        c.Date = "2000/01/01";
        c.DateOnOrAfter = false;
    });
    add([](SearchCriteria& c) {
        c.SizeLimit = 100 * 1024;
        c.SizeAtLeast = false;
        c.RefCountLimit = 50;
    });
    add([](SearchCriteria& c) {
        c.UseRegex = true;
        c.CaseSensitive = true;
        c.Substring = sj("^[ア-ン].*\\.LZH$");
    });
    add([](SearchCriteria& c) {
        c.UseRegex = true;
        c.Fuzzy = true;
        c.Substring = sj("そふと|ＧＡＭＥ");
    });
    return mix;
}

const SearchTuning FastTunings[] = {{true, 1}, {true, 3}, {true, 16}};

// The fast path on `range` must give the hits of the line-by-line reading of `reference`
// (by default the same range).
void expectSameEverywhere(const SearchRange& range, int minimumHitsOfAll, const SearchRange* referenceRange = nullptr)
{
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    for (const SearchCriteria& criteria : criteriaMix()) {
        const QList<QByteArray> reference = run(criteria, referenceRange ? *referenceRange : range, regex, {false, 1});
        if (criteria.Substring.isEmpty() && criteria.UploaderId.isEmpty() && criteria.Date == NoDateCriterion
            && criteria.RefCountLimit == 0 && criteria.SizeLimit == 0) {
            EXPECT_GE(reference.size(), minimumHitsOfAll);
        }
        for (const SearchTuning t : FastTunings) {
            const QList<QByteArray> fast = run(criteria, range, regex, t);
            ASSERT_EQ(fast.size(), reference.size())
                << "criteria \"" << criteria.Substring.toStdString() << "\", threads " << t.threads;
            EXPECT_EQ(fast, reference) << "threads " << t.threads;
        }
    }
}

QByteArray randomName(std::mt19937& rng)
{
    static const QList<QByteArray> parts = {"GAME",
                                            "game",
                                            "Tool",
                                            "lzh",
                                            ".LZH",
                                            ".TXT",
                                            "A",
                                            "a",
                                            "\\",
                                            " ",
                                            "ZZZ",
                                            sj("ソフト"),
                                            sj("ｿﾌﾄ"),
                                            sj("そふと"),
                                            sj("表示"),
                                            sj("アイ"),
                                            sj("ｶﾞｲﾄﾞ"),
                                            sj("ＧＡＭＥ"),
                                            sj("＞"),
                                            QByteArray("\x83", 1),
                                            QByteArray("t\x81", 2)};
    QByteArray name;
    const int n = 1 + rng() % 6;
    for (int i = 0; i < n; ++i)
        name += parts[rng() % parts.size()];
    return name;
}

QByteArray randomDate(std::mt19937& rng)
{
    return QByteArray::number(rng() % 100).rightJustified(2, '0') + '/'
        + QByteArray::number(1 + rng() % 12).rightJustified(2, '0') + "/"
        + QByteArray::number(1 + rng() % 28).rightJustified(2, '0');
}

// The lines of a log whose lines end in CR LF or LF.
QList<QByteArray> normalizedLines(const QByteArray& log)
{
    QList<QByteArray> lines = log.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// A log of well-formed items with the usual noise: headers, quoted and starred lines, lone LF
// line ends, repeated and out-of-range numbers.
QByteArray randomLog(std::mt19937& rng, int lines)
{
    QByteArray out;
    out += sj("ﾗｲﾌﾞﾗﾘ一覧  ") + "\r\n\r\n";
    for (int i = 0; i < lines; ++i) {
        const int kind = rng() % 100;
        int number = lines - i;
        if (kind < 3)
            number = 10000 + rng() % 50;
        else if (kind < 6)
            number = rng() % 200; // repeats
        const QByteArray id = kind % 7 == 0 ? QByteArray("ABC01234") : "XY" + QByteArray::number(rng() % 1000);
        QByteArray line =
            listingLine(number, id, randomDate(rng), rng() % 300000, rng() % 100, randomName(rng), "B", kind % 11 == 0);
        if (kind % 13 == 0)
            line = sj("＞") + line;
        if (kind == 99)
            line = "not a data line";
        out += line + (kind % 17 == 0 ? "\n" : "\r\n");
    }
    return out;
}

// The log's lines again, each ended by CR LF, LF or a lone CR at random, now and then by
// CR CR LF (a lone CR, then CR LF).
QByteArray withMixedLineEnds(const QByteArray& log, std::mt19937& rng)
{
    static const char* const ends[] = {"\r", "\n", "\r\n", "\r", "\r\r\n"};
    QByteArray out;
    for (const QByteArray& line : normalizedLines(log))
        out += line + ends[rng() % 5 == 4 ? 4 : rng() % 4];
    return out;
}

TEST(FastPath, SameHitsAsLineByLineOnAGeneratedCorpus)
{
    std::mt19937 rng(20261220);
    SearchRange range;
    const char* forums[] = {"FGAL", "FSOFT", "FGAME"};
    for (int i = 0; i < 12; ++i) {
        // Some logs pass the 1 MiB block size, so lines cross block ends.
        const int lines = i == 3 ? 30000 : 200 + rng() % 3000;
        QByteArray bytes = randomLog(rng, lines);
        if (i == 5)
            bytes.chop(2); // no line end after the last line
        range.push_back({writeLog(QStringLiteral("c%1.log").arg(i), bytes), forums[i % 3], i % 4});
    }
    expectSameEverywhere(range, 5000);
}

TEST(FastPath, HostileLogsNeitherCrashNorDiffer)
{
    std::mt19937 rng(7);
    SearchRange range;
    QByteArray binary(3 << 20, '\0');
    for (char& b : binary)
        b = static_cast<char>(rng());
    range.push_back({writeLog("binary.log", binary), "FBIN", 1});
    // One huge line with no line end at all, then a lead byte as the file's last byte.
    QByteArray huge = listingLine(1, "XYZ00000", "97/01/23", 1, 1, "A") + QByteArray(5 << 20, 'A');
    range.push_back({writeLog("huge.log", huge), "FBIN", 2});
    const auto hugeAt = range.size() - 1;
    range.push_back(
        {writeLog("lead.log", listingLine(2, "XYZ00000", "97/01/23", 1, 1, "ソ\x83") + "\r\n\x83"), "FBIN", 3});
    // Lines of nothing but control bytes and line ends.
    range.push_back(
        {writeLog("ctrl.log", QByteArray(100000, '\r') + QByteArray(100000, '\n') + QByteArray(5000, '\x01')), "FBIN",
         4});
    range.push_back({writeLog("empty.log", {}), "FBIN", 5});
    range.push_back(
        {writeLog("mixed.log", randomLog(rng, 2000) + binary.left(100000) + randomLog(rng, 2000)), "FBIN", 6});
    // The fast path passes over the huge line, which is far too long for a listing line.
    SearchRange reference = range;
    reference[hugeAt].logPath = writeLog("huge-passed-over.log", {});
    expectSameEverywhere(range, 2000, &reference);
}

// Logs whose lines end in lone CRs, LFs and CR LFs, mixed, give the hits of the same lines
// ended by CR LF.
TEST(FastPath, EveryKindOfLineEndEndsALine)
{
    std::mt19937 rng(1224);
    SearchRange range, reference;
    const auto add = [&](const QString& name, const QByteArray& mixed, const QByteArray& crlfOnly, int library) {
        range.push_back({writeLog(name, mixed), "FMIX", library});
        reference.push_back({writeLog(name, crlfOnly), "FMIX", library});
    };
    // The first block read ends with a CR: once with its LF at the start of the next block,
    // once alone.
    QByteArray head;
    for (int n = 100; head.size() < ListingScanner::BlockSize - 200; ++n)
        head += listingLine(n, "XYZ00100", "96/01/01", 100, 1, "F.LZH") + "\r\n";
    QByteArray last = listingLine(1, "XYZ00001", "96/01/01", 100, 1, "A.LZH ");
    last += QByteArray(ListingScanner::BlockSize - 1 - head.size() - last.size(), 'x');
    head += last;
    const QByteArray item2 = listingLine(2, "XYZ00002", "96/01/02", 200, 2, "B.LZH");
    add(QStringLiteral("edge-crlf.log"), head + "\r\n" + item2 + "\r\n", head + "\r\n" + item2 + "\r\n", 8);
    add(QStringLiteral("edge-cr.log"), head + '\r' + item2 + '\r', head + "\r\n" + item2 + "\r\n", 9);
    // Generated logs, one of several blocks.
    for (int i = 0; i < 5; ++i) {
        const QByteArray log = randomLog(rng, i == 2 ? 4000 : 300 + rng() % 1000);
        add(QStringLiteral("m%1.log").arg(i), withMixedLineEnds(log, rng), crlf(normalizedLines(log)), i);
    }
    expectSameEverywhere(range, 5000, &reference);
}

// A small log with every kind of line end, and the hits it must give, written out.
TEST(FastPath, MixedLineEndsGiveTheHitsOfEveryLine)
{
    const QByteArray log = listingLine(5, "XYZ00005", "96/05/05", 5000, 5, "E.LZH") + '\r'
        + listingLine(4, "XYZ00004", "96/04/04", 4000, 4, "D.LZH") + '\n'
        + listingLine(3, "XYZ00003", "96/03/03", 3000, 3, "C.TXT") + "\r\n"
        + listingLine(2, "XYZ00002", "96/02/02", 2000, 2, "B.LZH") + "\r\r\n"
        + listingLine(1, "XYZ00001", "96/01/01", 1000, 1, "A.LZH") + '\r';
    const SearchRange range{{writeLog("mixed-ends.log", log), "FMIX", 7}};
    const auto hit = [](int n, const char* name) {
        const QByteArray d = QByteArray::number(n);
        return d + "|XYZ0000" + d + "|96/0" + d + "/0" + d + '|' + d + "000|" + d + "|B|" + name + "|FMIX|7|1|-1|-1";
    };
    RegexLibrary regex;
    SearchCriteria everything, lzh;
    lzh.Substring = "lzh";
    for (const SearchTuning t : FastTunings) {
        EXPECT_EQ(
            run(everything, range, regex, t),
            QList<QByteArray>({hit(5, "E.LZH"), hit(4, "D.LZH"), hit(3, "C.TXT"), hit(2, "B.LZH"), hit(1, "A.LZH")}))
            << "threads " << t.threads;
        EXPECT_EQ(run(lzh, range, regex, t),
                  QList<QByteArray>({hit(5, "E.LZH"), hit(4, "D.LZH"), hit(2, "B.LZH"), hit(1, "A.LZH")}))
            << "threads " << t.threads;
    }
}

// A line longer than a listing line can be is passed over in pieces, with or without a line
// end; the lines around it give their hits.
TEST(FastPath, PassesOverALineTooLongToRead)
{
    const qsizetype bound = ListingScanner::MaxLineLength;
    const auto itemOfLength = [](int number, qsizetype length) {
        QByteArray line = listingLine(number, "XYZ00000", "97/01/23", 1, 1, "LONG");
        return line + QByteArray(length - line.size(), 'G');
    };
    const QByteArray normal = crlf(
        {listingLine(3, "XYZ00003", "96/01/03", 3, 3, "C.LZH"), listingLine(2, "XYZ00002", "96/01/02", 2, 2, "B.LZH")});
    const QByteArray after = crlf({listingLine(1, "XYZ00001", "96/01/01", 1, 1, "A.LZH")});
    SearchRange range;
    // Longest line read, one byte more, a line of many blocks, and one with no end at all.
    range.push_back({writeLog("at-bound.log", normal + itemOfLength(10, bound) + "\r\n" + after), "FLONG", 1});
    range.push_back({writeLog("past-bound.log", normal + itemOfLength(11, bound + 1) + "\r" + after), "FLONG", 2});
    range.push_back(
        {writeLog("blocks.log", itemOfLength(12, 5 * ListingScanner::BlockSize + 7) + "\n" + normal + after), "FLONG",
         3});
    range.push_back(
        {writeLog("no-end.log", normal + after + itemOfLength(13, 3 * ListingScanner::BlockSize)), "FLONG", 4});
    RegexLibrary regex;
    SearchCriteria everything, longName;
    longName.Substring = "GGG";
    const QList<QByteArray> expected = {"3@FLONG:1", "2@FLONG:1", "10@FLONG:1", "1@FLONG:1", "3@FLONG:2",
                                        "2@FLONG:2", "1@FLONG:2", "3@FLONG:3",  "2@FLONG:3", "1@FLONG:3",
                                        "3@FLONG:4", "2@FLONG:4", "1@FLONG:4"};
    const auto keys = [](const QList<QByteArray>& hits) {
        QList<QByteArray> out;
        for (const QByteArray& h : hits) {
            const QList<QByteArray> f = h.split('|');
            out << f[0] + '@' + f[7] + ':' + f[8];
        }
        return out;
    };
    for (const SearchTuning t : FastTunings) {
        EXPECT_EQ(keys(run(everything, range, regex, t)), expected) << "threads " << t.threads;
        EXPECT_EQ(keys(run(longName, range, regex, t)), QList<QByteArray>({"10@FLONG:1"})) << "threads " << t.threads;
    }
}

// Searches that run at the same time on one pool each get exactly their own hits.
TEST(FastPath, SearchesAtTheSameTimeKeepTheirOwnHits)
{
    std::mt19937 rng(99);
    SearchRange range;
    for (int i = 0; i < 8; ++i)
        range.push_back({writeLog(QStringLiteral("t%1.log").arg(i), randomLog(rng, 1500)), "FGAL", i});
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    const std::vector<SearchCriteria> mix = criteriaMix();
    std::vector<QList<QByteArray>> reference;
    for (const SearchCriteria& criteria : mix)
        reference.push_back(run(criteria, range, regex, {false, 1}));
    std::vector<QList<QByteArray>> found(mix.size());
    WorkerPool workers;
    std::vector<WorkerJob> searches;
    for (size_t i = 0; i < mix.size(); ++i) {
        searches.push_back(workers.start([&, i] {
            HitList hits;
            TSearchExec exec(workers, mix[i], range, hits, nullptr, nullptr, {true, 4});
            exec.Execute();
            found[i] = describeAll(hits);
        }));
    }
    for (WorkerJob& search : searches)
        search.join();
    for (size_t i = 0; i < mix.size(); ++i) {
        if (mix[i].UseRegex)
            continue; // no regex library given to the concurrent searches
        EXPECT_EQ(found[i], reference[i]) << "criteria " << i;
    }
}

// The sample archive of the project's generator, searched as a whole tree.
TEST(FastPath, SameHitsAsLineByLineOnTheSampleArchive)
{
    const QString generator = qm::test::programPath(QStringLiteral("quillmap-sample-archive"));
    if (!QFile::exists(generator))
        GTEST_SKIP() << "quillmap-sample-archive is not built";
    const QString out = qm::test::sandboxDir() + QStringLiteral("/archive");
    ASSERT_EQ(qm::test::runProgram(generator,
                                   {QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("small")}),
              0);
    SearchRange range;
    QDirIterator it(out, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList logs;
    while (it.hasNext())
        logs << it.next();
    logs.sort();
    ASSERT_FALSE(logs.isEmpty());
    // Each log with its forum (the folder) and library number (from "LIBnn"), then the whole
    // range once more, so that every item also meets its own duplicate.
    static const QRegularExpression libraryNo(QStringLiteral("(\\d+)"));
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& log : logs) {
            const QFileInfo info(log);
            const auto m = libraryNo.match(info.fileName());
            range.push_back({log, info.dir().dirName().toLatin1(), m.hasMatch() ? m.captured(1).toInt() : 0});
        }
    }
    expectSameEverywhere(range, 100);
}

} // namespace
