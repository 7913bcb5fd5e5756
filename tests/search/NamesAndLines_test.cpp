// Names and lines as the search reads them, alike on every way of reading the range: whole
// names in the hits, the name test on the name's key, the line ends of the listing reader, and
// over-long lines skipped.
#include "core/DataName.h"
#include "core/ListingLine.h"
#include "platform/WorkerPool.h"
#include "search/TSearchExec.h"

#include "SearchTestUtil.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::describeAll;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

// The hits of the line-by-line reading, after checking that the fast reading agrees.
QList<QByteArray> hitsEveryWay(const SearchCriteria& criteria, const SearchRange& range)
{
    WorkerPool workers;
    QList<QByteArray> reference;
    bool first = true;
    for (const SearchTuning tuning : {SearchTuning{false, 1}, SearchTuning{true, 1}, SearchTuning{true, 3}}) {
        HitList hits;
        TSearchExec exec(workers, criteria, range, hits, nullptr, nullptr, tuning);
        exec.Execute();
        const QList<QByteArray> found = describeAll(hits);
        if (first)
            reference = found;
        else
            EXPECT_EQ(found, reference) << "fast path, threads " << tuning.threads;
        first = false;
    }
    return reference;
}

QByteArray hit(int number, const QByteArray& name)
{
    return QByteArray::number(number) + "|ABC12345|95/01/01|1000|10|B|" + name + "|FTEST|1|1|-1|-1";
}

QByteArray line(int number, const QByteArray& name)
{
    return listingLine(number, "ABC12345", "95/01/01", 1000, 10, name);
}

// An item with nothing after its kind has a name of no bytes at all; the case-blind name test
// must not hand those (absent) bytes to a copy.
TEST(SearchNames, AnEmptyNameIsTestedWithoutFault)
{
    const QByteArray empty = "   1  ABC12345 95/01/01    1000   10 B ";
    const SearchRange range{{writeLog("empty.log", empty + "\r\n" + line(2, "ABC.LZH") + "\r\n"), "FTEST", 1}};
    for (const bool caseSensitive : {false, true}) {
        SearchCriteria criteria;
        criteria.Substring = "ABC";
        criteria.CaseSensitive = caseSensitive;
        EXPECT_EQ(hitsEveryWay(criteria, range), QList<QByteArray>{hit(2, "ABC.LZH")});
    }
    EXPECT_EQ(hitsEveryWay({}, range), (QList<QByteArray>{hit(1, ""), hit(2, "ABC.LZH")}));
}

TEST(SearchNames, HitsHoldWholeNamesAndTheTestSeesTheirKey)
{
    const QByteArray longName = "GAME" + QByteArray(200, 'x') + ".LZH";
    const QByteArray lateWord = QByteArray(45, 'x') + "GAME";
    const QByteArray straddling = QByteArray(39, 'x') + sj("表") + "GAME"; // "表" at bytes 40-41
    const SearchRange range{
        {writeLog("names.log", test::crlf({line(3, longName), line(2, lateWord), line(1, straddling)})), "FTEST", 1}};
    SearchCriteria criteria;
    criteria.Substring = "game";
    EXPECT_EQ(hitsEveryWay(criteria, range), QList<QByteArray>{hit(3, longName)});
    criteria.Substring = sj("表");
    EXPECT_TRUE(hitsEveryWay(criteria, range).isEmpty()); // beyond the key: not a whole character
    criteria.Substring.clear();
    EXPECT_EQ(hitsEveryWay(criteria, range),
              (QList<QByteArray>{hit(3, longName), hit(2, lateWord), hit(1, straddling)}));
}

TEST(SearchLines, EveryLineEndAndOverLongLinesSkipped)
{
    const QByteArray atLimit = QByteArray(SearchLineLimit - line(5, "").size(), 'L');
    ASSERT_EQ(line(5, atLimit).size(), SearchLineLimit);
    const QByteArray bytes = line(7, "CRLF.LZH") + "\r\n" + line(6, "CR.LZH") + "\r" + line(5, atLimit) + "\n"
        + line(4, atLimit + "X") + "\r" + line(3, "LF.LZH") + "\n\r" + line(2, QByteArray(3 << 20, 'H')) + "\r\n"
        + line(1, "LAST.LZH") + "\r";
    const SearchRange range{{writeLog("ends.log", bytes), "FTEST", 1}};
    EXPECT_EQ(hitsEveryWay({}, range),
              (QList<QByteArray>{hit(7, "CRLF.LZH"), hit(6, "CR.LZH"), hit(5, atLimit), hit(3, "LF.LZH"),
                                 hit(1, "LAST.LZH")}));
}

} // namespace
