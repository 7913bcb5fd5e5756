// The explanation text: which items pass, on a small listing with a hand-made explanation file,
// read every way the search reads (line by line, the fast path, several threads) and narrowed.
#include "core/ListingLine.h"
#include "platform/Cp932.h"
#include "platform/WorkerPool.h"
#include "search/ExplanationScanner.h"
#include "search/HitExplanation.h"
#include "search/ListingScanner.h"
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"
#include "search/TSearchExec.h"

#include "SearchTestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <list>

using namespace qm;
using qm::test::crlf;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

// Closes a capture's text. Both the fixture and the block test append it, and a case below
// searches for a word inside it to prove that it is not matched.
const QByteArray Prompt = sj(u"処理 (1:ダウンロード  E:終了)");

// Id, date, size and count are fixed, so two items differ only in number and name. Capture blocks
// reuse the same bytes as their number line, which is how a block is tied to one item.
QByteArray item(int number, const char* name) { return listingLine(number, "XYZ00000", "97/01/23", 1000, 5, name); }

// One capture: header, number line (a copy of the listing line, or any text), field lines,
// the explanation, the prompt and the answer.
QList<QByteArray> capture(const char* name, const QByteArray& numberLine, const QList<QByteArray>& text)
{
    // Field lines come after the number line and count as searchable text: a search for
    // フォーラム名：FTEST finds the four items that have a capture. The header and number line do not
    // count, though both hold the name.
    QList<QByteArray> lines{sj(u"データ名：") + name, numberLine, sj(u"  フォーラム名：FTEST"),
                            sj(u"ライブラリ番号：1"), sj(u"    データ番号：1")};
    // The text must go in before the prompt, because the prompt and the answer after it are
    // outside what a search tests.
    lines += text;
    lines << Prompt << sj(u"：1");
    return lines;
}

// LIB01: five items; SOFT.LZH has three captures, DUP.LZH two items, NONE.LZH no block.
// LIB02: items without an explanation file.
SearchRange fixture()
{
    // Numbers run downward, and the expected hits follow this listing order, as in 5:1, 4:1, 3:1.
    const QList<QByteArray> listing{item(5, "SOFT.LZH"), item(4, "MIDI.LZH"), item(3, "DUP.LZH"), item(2, "DUP.LZH"),
                                    item(1, "NONE.LZH")};
    // Stands before the first header and so belongs to no capture. It holds "common" so that a
    // match credited to the wrong place would show, both in the hits and in the offset test.
    QList<QByteArray> lfd{sj(u"ほかの行 common")};
    lfd += capture("SOFT.LZH", item(5, "SOFT.LZH"), {sj(u"最初の取り込み common")});
    // ABC ends one line and DEF starts the next, so a search that joined lines would wrongly find
    // ABCDEF.
    lfd += capture("MIDI.LZH", item(4, "MIDI.LZH"), {sj(u"音源のデータ ABC"), "DEF common"});
    // In CP932 the second byte of 表 is 0x5C, the code of a backslash, so the text 表示 has to be
    // compared by whole characters.
    lfd += capture("SOFT.LZH", item(5, "SOFT.LZH"), {sj(u"X68000 で動きます SECOND"), sj(u"表示が速い")});
    lfd += capture("DUP.LZH", item(3, "DUP.LZH"), {sj(u"三番 TARGET3 common")});
    // The empty number line leaves only the name to go by. DUP.LZH fits items 3 and 2, and the
    // lower one, 2, is expected to get the block.
    lfd += capture("DUP.LZH", "", {sj(u"番号なし NONUM")});
    // Item 9 is not in the listing, so its "common" must add no hit.
    lfd += capture("GONE.LZH", item(9, "GONE.LZH"), {sj(u"一覧にない common")});
    lfd += capture("SOFT.LZH", item(5, "SOFT.LZH"), {sj(u"三度目 C:\\TOOLS")});
    const QString log1 = writeLog(QStringLiteral("LIB01.LOG"), crlf(listing));
    // Cuts the four characters of ".LOG" and appends ".lfd": the explanation file is found by
    // having the listing's path with another extension.
    QFile f(log1.left(log1.size() - 4) + QStringLiteral(".lfd"));
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(crlf(lfd)) > 0);
    f.close();
    // Item 6 is named COMMON and has no explanation. A search for the text "common" must not
    // return it on the strength of its name.
    const QString log2 = writeLog(QStringLiteral("LIB02.LOG"), crlf({item(7, "SOFT.LZH"), item(6, "COMMON")}));
    return {{log1, "FTEST", 1}, {log2, "FTEST", 2}};
}

// Pairs of fast path and thread count. The plain reading on one thread must stay first, because
// search() takes the first entry's hits as the reference for the others.
const SearchTuning Tunings[] = {{false, 1}, {true, 1}, {true, 3}};

// Writes each hit as number:library, so "5:1" is item 5 of library 1. Order is kept, so comparing
// two lists also compares the order of the hits.
QStringList numbers(const HitList& hits)
{
    QStringList out;
    // HitList counts from 1, so the loop runs up to and including HitCount().
    for (int i = 1; i <= hits.HitCount(); ++i)
        out << QString::number(hits.at(i)->Number) + QLatin1Char(':') + QString::number(hits.at(i)->LibraryNo);
    return out;
}

// The hits of every way of reading, checked to agree, and the same narrowed from every item.
QStringList search(const SearchCriteria& criteria, const SearchRange& range, RegexLibrary* regex)
{
    WorkerPool workers;
    QStringList reference;
    // The loop variable has to be a reference: the first round is recognized by comparing its
    // address with the start of the array, which a copy would never equal.
    for (const SearchTuning& t : Tunings) {
        HitList hits;
        TSearchExec exec(workers, criteria, range, hits, regex, nullptr, t);
        exec.Execute();
        if (&t == Tunings)
            reference = numbers(hits);
        EXPECT_EQ(numbers(hits), reference) << "fast path " << t.fastPath << ", threads " << t.threads;
        // LIB02 is the one listing without an .lfd file. It is counted as such but is not an
        // unreadable log.
        EXPECT_EQ(exec.listingsWithoutExplanation(), 1);
        EXPECT_EQ(exec.unreadableLogs(), 0);
        for (int i = 1; i <= hits.HitCount(); ++i)
            EXPECT_TRUE(hits.at(i)->ExplanationMatch);
    }
    // Empty criteria first fill this list with the items of both listings. The second search then
    // runs with Narrow set on the same list and must leave just what the direct search found, in
    // the same order.
    HitList all;
    SearchCriteria everything;
    TSearchExec first(workers, everything, range, all, regex, nullptr);
    first.Execute();
    SearchCriteria narrowing = criteria;
    narrowing.Narrow = true;
    TSearchExec second(workers, narrowing, range, all, regex, nullptr);
    second.Execute();
    EXPECT_EQ(numbers(all), reference) << "narrowed";
    return reference;
}

struct ExplanationCase {
    const char* label;
    // Changes a default SearchCriteria, so a case names only the settings it needs.
    std::function<void(SearchCriteria&)> criteria;
    QStringList expected;
    bool needsRegex = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ExplanationCase& c, std::ostream* os) { *os << c.label; }

class ExplanationSearch : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(ExplanationSearch, FindsTheLinkedItems)
{
    const ExplanationCase& c = GetParam();
    RegexLibrary regex;
    if (c.needsRegex) {
        // Loaded only where a case asks for it. The other cases hand over a library that was not
        // loaded, and plain text searches must work with that.
        ASSERT_TRUE(regex.LoadRegexLibrary());
    }
    SearchCriteria criteria;
    c.criteria(criteria);
    EXPECT_EQ(search(criteria, fixture(), &regex), c.expected);
}

// The returned function keeps only the pointer, not the characters. That holds for string
// literals, which live as long as the program; a temporary buffer would dangle by the time the
// test runs.
const auto text = [](const char* utf8) { return [=](SearchCriteria& c) { c.ExplanationText = sj(utf8); }; };

INSTANTIATE_TEST_SUITE_P(
    Table, ExplanationSearch,
    ::testing::Values(
        ExplanationCase{"a text in the body, letter case ignored", text("x68000"), {"5:1"}},
        ExplanationCase{"case-sensitive",
                        [](SearchCriteria& c) {
                            c.ExplanationText = "x68000";
                            c.CaseSensitive = true;
                        },
                        {}},
        ExplanationCase{"the header and the number line hold the name: no match", text("MIDI"), {}},
        ExplanationCase{"the prompt and the answer are not tested", text("ダウンロード"), {}},
        ExplanationCase{"a field line is tested", text("フォーラム名：FTEST"), {"5:1", "4:1", "3:1", "2:1"}},
        ExplanationCase{"a match does not span a line end", text("ABCDEF"), {}},
        ExplanationCase{"the block's number picks one of two items of a name", text("TARGET3"), {"3:1"}},
        ExplanationCase{"a block without a number goes to the lowest-numbered item", text("NONUM"), {"2:1"}},
        ExplanationCase{"the second of three captures counts", text("SECOND"), {"5:1"}},
        ExplanationCase{"the third capture counts", text("C:\\TOOLS"), {"5:1"}},
        ExplanationCase{
            "items without a block and listings without a file fail", text("common"), {"5:1", "4:1", "3:1"}},
        ExplanationCase{"tested only on items passing the other tests",
                        [](SearchCriteria& c) {
                            // "common" alone gives items 5, 4 and 3, and the name test "DUP" alone
                            // gives 3 and 2. Both together leave 3, as the block of item 2 holds
                            // only NONUM.
                            c.ExplanationText = "common";
                            c.Substring = "DUP";
                        },
                        {"3:1"}},
        ExplanationCase{"a backslash never finds the trail byte of 表", text("\\"), {"5:1"}},
        ExplanationCase{"a text whose trail byte is 0x5C", text("表示"), {"5:1"}},
        ExplanationCase{"a regular expression",
                        [](SearchCriteria& c) {
                            // The trailing space is part of the pattern: it matches "X68000 " in
                            // the second capture of SOFT.LZH.
                            c.ExplanationText = "X6[0-9]+ ";
                            c.UseRegex = true;
                        },
                        {"5:1"},
                        true},
        ExplanationCase{"a regular expression with no literal to look for",
                        [](SearchCriteria& c) {
                            // TARGET3 would fit [A-Z]+3, but 三番 stands before it on its line. No
                            // hit is expected because ^ ties the match to the start of a line.
                            c.ExplanationText = "^[A-Z]+3";
                            c.UseRegex = true;
                        },
                        {},
                        true},
        ExplanationCase{"a fuzzy text",
                        [](SearchCriteria& c) {
                            // Full-width small ｘ and digits must find the half-width X68000. Fuzzy
                            // is set together with UseRegex, so the case needs the regex library
                            // too.
                            c.ExplanationText = sj(u"ｘ６８０００");
                            c.UseRegex = true;
                            c.Fuzzy = true;
                        },
                        {"5:1"},
                        true}));

TEST(ExplanationSearch, HitKnowsTheFirstMatchingLineAndItsOffset)
{
    const SearchRange range = fixture();
    WorkerPool workers;
    HitList hits;
    SearchCriteria criteria;
    criteria.ExplanationText = "common";
    TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr);
    exec.Execute();
    ASSERT_EQ(hits.HitCount(), 3);
    QFile f(range[0].logPath.left(range[0].logPath.size() - 4) + QStringLiteral(".lfd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray lfd = f.readAll();
    const QByteArray first = sj(u"最初の取り込み common");
    const ExplanationHit& hit = *hits.at(1)->ExplanationMatch;
    // The hit keeps the whole line without its line end, not just the matched word.
    EXPECT_EQ(hit.line, first);
    // The offset counts bytes from the start of the .lfd file. It must point into the first
    // capture and not at the earlier "common" in the line before any header.
    EXPECT_EQ(hit.offset, lfd.indexOf(first));
    EXPECT_EQ(hits.at(1)->ListingPath, range[0].logPath);
}

TEST(ExplanationSearch, ByteProgressCountsTheExplanationFilesAndReachesItsEnd)
{
    // The explanation files are read first, and the listing of one without the text never:
    // the bar counts them, and a log done counts whole.
    const SearchRange range = fixture();
    const QString lfd = range[0].logPath.left(range[0].logPath.size() - 4) + QStringLiteral(".lfd");
    const qint64 lfdSize = QFileInfo(lfd).size();
    // Three files make up the total: both listings and the single explanation file, since LIB02
    // has none.
    const qint64 total = QFileInfo(range[0].logPath).size() + lfdSize + QFileInfo(range[1].logPath).size();
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    struct Case {
        const char* label;
        QByteArray text;
        bool useRegex;
    };
    const Case cases[] = {{"a text found", "common", false},
                          {"a text nowhere", "NOWHERE", false},
                          {"a pattern nowhere", "NO+WHERE[0-9]", true}};
    WorkerPool workers;
    for (const Case& c : cases) {
        for (const SearchTuning& t : Tunings) {
            SCOPED_TRACE(testing::Message() << c.label << ", fast path " << t.fastPath << ", threads " << t.threads);
            SearchCriteria criteria;
            criteria.ExplanationText = c.text;
            criteria.UseRegex = c.useRegex;
            HitList hits;
            TSearchExec exec(workers, criteria, range, hits, &regex, nullptr, t);
            exec.Execute();
            const SearchProgress p = exec.progress();
            EXPECT_EQ(p.bytesTotal, total);
            EXPECT_EQ(p.bytesRead, total);
            EXPECT_EQ(p.logsRead, 2);
        }
        // The scanner counts the bytes it reads as it reads them, the listing aside.
        SearchCriteria criteria;
        criteria.ExplanationText = c.text;
        std::unique_ptr<RegexPattern> pattern = c.useRegex ? regex.compile(c.text, false) : nullptr;
        criteria.UseRegex = c.useRegex;
        ExplanationScanner scanner(criteria, pattern.get());
        ScanCounts counts;
        // Must be set before scan(), which adds to the counter while reading.
        scanner.setCounts(&counts);
        const std::atomic<bool> stop{false};
        // One name that the file holds and one that it does not. For "common" the first is found
        // early on, yet the byte count must still come to the size of the whole file.
        const std::vector<ExplanationCandidate> none{{5, "SOFT.LZH"}, {9, "NOTLISTED.LZH"}};
        scanner.scan(range[0].logPath, none, stop);
        EXPECT_EQ(counts.bytes.load(), lfdSize) << c.label;
    }
}

TEST(ExplanationSearch, TheViewerGetsTheCaptureThatMatchedWithEveryOccurrenceMarked)
{
    const SearchRange range = fixture();
    WorkerPool workers;
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    struct Case {
        const char* label;
        QByteArray text;
        bool useRegex, fuzzy;
        // Counted from 1 among the three captures of SOFT.LZH in file order: SECOND is in 2, TOOLS
        // in 3.
        int capture;
        QByteArray marked; // what the one mark covers
    } const cases[] = {
        {"plain", "SECOND", false, false, 2, "SECOND"},
        {"plain, case-blind", "tools", false, false, 3, "TOOLS"},
        {"plain, first capture", "common", false, false, 1, "common"},
        {"pattern: the match, not its line", "S.C[O]ND", true, false, 2, "SECOND"},
        {"fuzzy: the characters whose folded form matched", sj(u"ＴＯＯＬｓ"), true, true, 3, "TOOLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HitList hits;
        SearchCriteria criteria;
        criteria.ExplanationText = c.text;
        criteria.UseRegex = c.useRegex;
        criteria.Fuzzy = c.fuzzy;
        // Keeps the result to one hit: "common" would otherwise bring in items 4 and 3 as well.
        // Item 7 of LIB02 has the same name but no explanation.
        criteria.Substring = "SOFT";
        TSearchExec exec(workers, criteria, range, hits, &regex, nullptr);
        exec.Execute();
        ASSERT_EQ(hits.HitCount(), 1);
        // Compiled with the same fuzzy flag as the search, so that the marks are found by the rule
        // that produced the hit.
        const std::unique_ptr<RegexPattern> pattern = c.useRegex ? regex.compile(c.text, c.fuzzy) : nullptr;
        const auto shown = readHitExplanation(*hits.at(1), &criteria, pattern.get());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->capture, c.capture);
        EXPECT_EQ(shown->captures, 3);
        EXPECT_TRUE(shown->bytes.startsWith(sj(u"データ名：SOFT.LZH\r\n")));
        ASSERT_EQ(shown->marks.size(), 1u);
        // A mark is a pair of start and end with the end not included, counted from the start of
        // the shown capture rather than of the file.
        EXPECT_EQ(shown->bytes.mid(shown->marks[0].first, shown->marks[0].second - shown->marks[0].first), c.marked);
        // Without the criteria (a later narrowing without the text) the matching line is marked.
        const auto plain = readHitExplanation(*hits.at(1), nullptr, nullptr);
        ASSERT_TRUE(plain);
        ASSERT_EQ(plain->marks.size(), 1u);
        EXPECT_EQ(plain->bytes.mid(plain->marks[0].first, plain->marks[0].second - plain->marks[0].first),
                  hits.at(1)->ExplanationMatch->line);
    }
}

// Blocks around the read block's edges, every kind of line end, a line over the limit.
TEST(ExplanationScanner, ReadsLargeFilesInBlocks)
{
    QList<QByteArray> listing;
    QByteArray lfd;
    std::list<QByteArray> names; // the candidates' bytes, which stay where they are
    std::vector<ExplanationCandidate> candidates;
    std::vector<qint64> expected;
    const char* const ends[] = {"\r\n", "\n", "\r"};
    // Two items of one name; the capture of the second ends its header with a CR as the last
    // byte of the first read, so its LF comes with the next read.
    listing << item(9999, "DUP.LZH") << item(9998, "DUP.LZH");
    // The results come back in the order of the candidates, so these two take places 0 and 1 and
    // the generated item n takes place n + 1.
    candidates.push_back({9999, "DUP.LZH"});
    candidates.push_back({9998, "DUP.LZH"});
    qint64 dupMark = -1;
    int n = 0;
    while (lfd.size() < 3 * ExplanationScanner::BlockSize) {
        // Runs once, when fewer than 80000 bytes are left in the first block. The margin must be
        // larger than what one pass of the outer loop adds, or the size could jump past the place
        // where the header has to go.
        if (dupMark < 0 && lfd.size() + 80000 > ExplanationScanner::BlockSize) {
            const QByteArray header = sj(u"データ名：DUP.LZH");
            while (lfd.size() + 1000 + header.size() + 1 < ExplanationScanner::BlockSize)
                lfd += QByteArray(998, 'z') + "\r\n";
            // Takes up the rest of the block: 2 of the 3 bytes subtracted are this line's own CR
            // LF and the last is the header's CR, so filler, header and that CR end exactly at
            // BlockSize.
            lfd += QByteArray(ExplanationScanner::BlockSize - lfd.size() - header.size() - 3, 'z') + "\r\n";
            EXPECT_EQ(lfd.size() + header.size() + 1, ExplanationScanner::BlockSize);
            // The number line names 9999, so the match belongs to the first candidate, and 9998
            // with the same name must stay without one.
            lfd += header + "\r\n" + item(9999, "DUP.LZH") + "\r\n";
            dupMark = lfd.size();
            lfd += "MARK DUP\r\n" + Prompt + "\r\n";
        }
        ++n;
        const QByteArray& name = names.emplace_back("F" + QByteArray::number(n) + ".LZH");
        listing << item(n, name.constData());
        candidates.push_back({n, name});
        // The remainder picks the line end for the whole capture: item 1 gets LF, item 2 CR, item
        // 3 CR LF, then again from LF.
        const char* end = ends[n % 3];
        lfd += sj(u"データ名：") + name + end + item(n, name.constData()) + end;
        if (n % 7 == 0)
            lfd += QByteArray(SearchLineLimit + 10, 'y') + " MARK" + end; // passed over
        // The changing length, 37 for item 1 and 34 for item 82 (3034 % 3000), moves the captures
        // about so that block edges fall at different places in them.
        lfd += QByteArray(n * 37 % 3000, 'x') + end;
        if (n % 2 == 0) {
            // Taken before the line is appended, so it is the offset of the line's first byte. Odd
            // items get -1, which stands for no match.
            expected.push_back(lfd.size());
            lfd += "MARK " + QByteArray::number(n) + end;
        } else {
            expected.push_back(-1);
        }
        lfd += Prompt + end + sj(u"：1") + end;
    }
    const QString log = writeLog(QStringLiteral("L.LOG"), crlf(listing));
    QFile e(log.left(log.size() - 4) + QStringLiteral(".lfd"));
    ASSERT_TRUE(e.open(QIODevice::WriteOnly) && e.write(lfd) == lfd.size());
    e.close();

    SearchCriteria criteria;
    // Small letters on purpose: without CaseSensitive it must find MARK.
    criteria.ExplanationText = "mark";
    ExplanationScanner scanner(criteria, nullptr);
    std::atomic<bool> stop{false};
    const ExplanationScanOutcome out = scanner.scan(log, candidates, stop);
    ASSERT_EQ(out.found.size(), expected.size() + 2);
    ASSERT_TRUE(out.found[0]);
    EXPECT_EQ(out.found[0]->offset, dupMark);
    EXPECT_FALSE(out.found[1]);
    for (size_t i = 0; i < expected.size(); ++i) {
        // Skips the two DUP.LZH candidates, so i = 0 is item 1.
        const auto& found = out.found[i + 2];
        EXPECT_EQ(found ? found->offset : -1, expected[i]) << "item " << i + 1;
        if (found) {
            EXPECT_EQ(found->line, "MARK " + QByteArray::number(int(i) + 1));
        }
    }
    // Scans again with the same scanner and the flag already set. The outcome must say it stopped
    // and must carry over none of the matches of the scan before.
    stop = true;
    const ExplanationScanOutcome stopped = scanner.scan(log, candidates, stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(std::none_of(stopped.found.begin(), stopped.found.end(), [](const auto& h) { return bool(h); }));
}

} // namespace
