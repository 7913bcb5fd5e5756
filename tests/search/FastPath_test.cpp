// The fast reading (block search, candidate lines, several threads) must give exactly the hits
// of the line-by-line reading, on well-formed and on hostile logs.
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
#include <thread>

using namespace qm;
using qm::test::describeAll;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

QList<QByteArray> run(const SearchCriteria& criteria, const SearchRange& range, RegexLibrary& regex,
                      SearchTuning tuning)
{
    HitList hits;
    TSearchExec exec(criteria, range, hits, &regex, nullptr, tuning);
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
    add([](SearchCriteria& c) { c.Substring = "LZH"; c.CaseSensitive = true; });
    add([](SearchCriteria& c) { c.Substring = "A"; c.CaseSensitive = true; });
    add([](SearchCriteria& c) { c.Substring = "\\"; });
    add([](SearchCriteria& c) { c.Substring = sj("ソフト"); });
    add([](SearchCriteria& c) { c.Substring = sj("ｿﾌﾄa"); });
    add([](SearchCriteria& c) { c.Substring = "t"; });
    add([](SearchCriteria& c) { c.Substring = "nowhere-at-all"; });
    add([](SearchCriteria& c) { c.Substring = "ZZZ"; c.Date = "1996/06/01"; c.RefCountLimit = 5; });
    add([](SearchCriteria& c) { c.UploaderId = "ABC01234"; });
    add([](SearchCriteria& c) { c.Date = "2000/01/01"; c.DateOnOrAfter = false; });
    add([](SearchCriteria& c) { c.SizeLimit = 100 * 1024; c.SizeAtLeast = false; c.RefCountLimit = 50; });
    add([](SearchCriteria& c) { c.UseRegex = true; c.CaseSensitive = true; c.Substring = sj("^[ア-ン].*\\.LZH$"); });
    add([](SearchCriteria& c) { c.UseRegex = true; c.Fuzzy = true; c.Substring = sj("そふと|ＧＡＭＥ"); });
    return mix;
}

void expectSameEverywhere(const SearchRange& range, int minimumHitsOfAll)
{
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    for (const SearchCriteria& criteria : criteriaMix()) {
        const QList<QByteArray> reference = run(criteria, range, regex, {false, 1});
        if (criteria.Substring.isEmpty() && criteria.UploaderId.isEmpty() && criteria.Date == NoDateCriterion
            && criteria.RefCountLimit == 0 && criteria.SizeLimit == 0) {
            EXPECT_GE(reference.size(), minimumHitsOfAll);
        }
        for (const SearchTuning t : {SearchTuning{true, 1}, SearchTuning{true, 3}, SearchTuning{true, 16}}) {
            const QList<QByteArray> fast = run(criteria, range, regex, t);
            ASSERT_EQ(fast.size(), reference.size())
                << "criteria \"" << criteria.Substring.toStdString() << "\", threads " << t.threads;
            EXPECT_EQ(fast, reference) << "threads " << t.threads;
        }
    }
}

QByteArray randomName(std::mt19937& rng)
{
    static const QList<QByteArray> parts = {
        "GAME", "game", "Tool", "lzh", ".LZH", ".TXT", "A", "a", "\\", " ", "ZZZ",
        sj("ソフト"), sj("ｿﾌﾄ"), sj("そふと"), sj("表示"), sj("アイ"), sj("ｶﾞｲﾄﾞ"), sj("ＧＡＭＥ"),
        sj("＞"), QByteArray("\x83", 1), QByteArray("t\x81", 2)};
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
        QByteArray line = listingLine(number, id, randomDate(rng), rng() % 300000, rng() % 100,
                                      randomName(rng), "B", kind % 11 == 0);
        if (kind % 13 == 0)
            line = sj("＞") + line;
        if (kind == 99)
            line = "not a data line";
        out += line + (kind % 17 == 0 ? "\n" : "\r\n");
    }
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
    range.push_back({writeLog("lead.log", listingLine(2, "XYZ00000", "97/01/23", 1, 1, "ソ\x83") + "\r\n\x83"), "FBIN", 3});
    // Lines of nothing but control bytes and line ends.
    range.push_back({writeLog("ctrl.log", QByteArray(100000, '\r') + QByteArray(100000, '\n') + QByteArray(5000, '\x01')), "FBIN", 4});
    range.push_back({writeLog("empty.log", {}), "FBIN", 5});
    range.push_back({writeLog("mixed.log", randomLog(rng, 2000) + binary.left(100000) + randomLog(rng, 2000)), "FBIN", 6});
    expectSameEverywhere(range, 2000);
}

// Searches that run at the same time (the second one cannot have the kept reader threads)
// each get exactly their own hits.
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
    std::vector<std::thread> searches;
    for (size_t i = 0; i < mix.size(); ++i) {
        searches.emplace_back([&, i] {
            HitList hits;
            TSearchExec exec(mix[i], range, hits, nullptr, nullptr, {true, 4});
            exec.Execute();
            found[i] = describeAll(hits);
        });
    }
    for (std::thread& t : searches)
        t.join();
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
    ASSERT_EQ(qm::test::runProgram(generator, {QStringLiteral("--out"), out, QStringLiteral("--size"),
                                               QStringLiteral("small")}),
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
