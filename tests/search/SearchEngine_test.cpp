/*
 * Runs searches over small listing logs written for each test and compares the hits with exact
 * expectations. Most tests go through one helper that repeats the search with each reading
 * strategy and thread count and requires equal results, so a faster path cannot drift from the
 * reference reader. A table covers the single criteria and their limits; separate tests cover the
 * hit limit, unreadable logs, narrowing and regex names. The last group starts the search on
 * another thread and checks the dialog calls, the finished signal, errors and destruction.
 */
#include "platform/WorkerPool.h"
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"
#include "search/SearchingDialogHost.h"
#include "search/TSearchExec.h"

#include "SearchTestUtil.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTest>
#include <QThread>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace qm;
using qm::test::crlf;
using qm::test::describeAll;
using qm::test::listingLine;
using qm::test::sj;
using qm::test::writeLog;

namespace {

// The three ways of reading the range; every search below must give the same hits in each.
const SearchTuning Tunings[] = {{false, 1}, {true, 1}, {true, 4}};

// What a search leaves behind, in a form that can be compared: each hit as one line of text, plus
// the two facts a caller reports beside the hits.
struct Outcome {
    QList<QByteArray> hits;
    bool stoppedAtLimit = false;
    int unreadable = 0;
};

// Execute() does the whole search before it returns, so the results can be read right after it.
// The hit list is new for each run, which keeps one tuning from seeing the hits of another.
Outcome runSearch(WorkerPool& workers, const SearchCriteria& criteria, const SearchRange& range, RegexLibrary* regex,
                  const SearchTuning& tuning)
{
    HitList hits;
    TSearchExec exec(workers, criteria, range, hits, regex, nullptr, tuning);
    exec.Execute();
    return {describeAll(hits), exec.stoppedAtLimit(), exec.unreadableLogs()};
}

// Runs the search with every tuning, checks they agree, returns the hits' numbers with their
// library as "number@GO:lib".
Outcome searchAllWays(const SearchCriteria& criteria, const SearchRange& range, RegexLibrary* regex = nullptr)
{
    // One pool serves all runs, so it also has to work when reused by search after search.
    WorkerPool workers;
    // The first tuning has the fast path off and one thread; its result is what the others are
    // measured against. The loop runs it once more, which also shows that repeating a search
    // changes nothing.
    const Outcome reference = runSearch(workers, criteria, range, regex, Tunings[0]);
    for (const SearchTuning& t : Tunings) {
        const Outcome o = runSearch(workers, criteria, range, regex, t);
        EXPECT_EQ(o.hits, reference.hits) << "fast path " << t.fastPath << ", threads " << t.threads;
        EXPECT_EQ(o.stoppedAtLimit, reference.stoppedAtLimit);
        EXPECT_EQ(o.unreadable, reference.unreadable);
    }
    return reference;
}

// Reduces each hit to what identifies it. Fields 0, 7 and 8 of the described line are number, GO
// word and library, so "1234|...|FORUMGOWOR|4465|..." becomes "1234@FORUMGOWOR:4465". A name with
// a | in it would shift the later fields, so test names must not contain one.
QStringList keys(const Outcome& o)
{
    QStringList out;
    for (const QByteArray& h : o.hits) {
        const QList<QByteArray> f = h.split('|');
        out << QString::fromLatin1(f[0] + '@' + f[7] + ':' + f[8]);
    }
    return out;
}

// The defaults matter: two logs given without a GO word and number belong to the same library,
// FTEST 1, and their equal item numbers count as duplicates.
struct LogSpec {
    QList<QByteArray> lines;
    const char* go = "FTEST";
    int library = 1;
};

// Writes each log to its own file and lists the files in the given order, which is also the order
// in which hits are expected.
SearchRange makeRange(const QList<LogSpec>& logs)
{
    SearchRange range;
    int i = 0;
    for (const LogSpec& log : logs)
        range.push_back({writeLog(QStringLiteral("lib%1.log").arg(++i), crlf(log.lines)), log.go, log.library});
    return range;
}

// Builds a listing line with defaults for everything but the number. The parameters are ordered by
// how often tests vary them, so name comes second here but last in listingLine().
QByteArray item(int number, QByteArrayView name = "FILE.LZH", QByteArrayView date = "97/01/23", int size = 12345,
                int refs = 67, QByteArrayView id = "XYZ00000")
{
    return listingLine(number, id, date, size, refs, name);
}

// One search with its complete answer. The criteria function edits a default SearchCriteria; a
// null one leaves the defaults, which accept every item.
struct EdgeCase {
    const char* label;
    QList<LogSpec> logs;
    std::function<void(SearchCriteria&)> criteria;
    QStringList expected;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.label; }

class SearchEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SearchEdgeCases, FindsExactlyTheExpectedHits)
{
    const EdgeCase& c = GetParam();
    SearchCriteria criteria;
    // Calling an empty std::function throws, so the cases that pass nullptr must skip the call.
    if (c.criteria)
        c.criteria(criteria);
    EXPECT_EQ(keys(searchAllWays(criteria, makeRange(c.logs))), c.expected);
}

// Makes the function that sets a date bound and its direction. The values are captured by copy
// because the function runs long after this call has returned.
const auto dateCase = [](const char* bound, bool onOrAfter) {
    return [=](SearchCriteria& c) {
        c.Date = bound;
        c.DateOnOrAfter = onOrAfter;
    };
};
// Two-digit years on both sides of the century break. The expected hits show the rule: 50 is read
// as 2050 and 51 as 1951, so item 2 is after 2000/01/01 and item 1 before it.
const QList<QByteArray> DatedItems = {item(4, "A", "99/12/31"), item(3, "B", "00/01/01"), item(2, "C", "50/01/01"),
                                      item(1, "D", "51/01/01")};
// Reference counts 9, 10 and 11 around a bound of 10. The middle item must be found in both
// directions, which fixes the bound as inclusive.
const QList<QByteArray> RefItems = {item(3, "A", "97/01/01", 100, 9), item(2, "B", "97/01/01", 100, 10),
                                    item(1, "C", "97/01/01", 100, 11)};
// The same idea for sizes, one byte below, at and above 1 KB. SizeLimit is in bytes, hence 1024 in
// the cases that use it.
const QList<QByteArray> SizeItems = {item(3, "A", "97/01/01", 1023), item(2, "B", "97/01/01", 1024),
                                     item(1, "C", "97/01/01", 1025)};

// Expected lists are in range order, and a repeated item keeps its first place: in the opening
// case item 2 of the second log is dropped and 4 follows 1. The 40-byte case turns on one byte: 39
// x plus YZ is 41 bytes, so the Z is cut off and YZ is not found, while 38 x plus YZ fits exactly.
// An unnamed direction means "at least", as the cases that set only a limit show.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchEdgeCases,
    ::testing::Values(EdgeCase{"empty criteria take every distinct item in range order",
                               {{{item(3), item(2), item(1)}}, {{item(2), item(4)}}},
                               nullptr,
                               {"3@FTEST:1", "2@FTEST:1", "1@FTEST:1", "4@FTEST:1"}},
                      EdgeCase{"same number in two libraries is two hits",
                               {{{item(5)}, "FTEST", 1}, {{item(5)}, "FTEST", 2}, {{item(5)}, "FOTHER", 1}},
                               nullptr,
                               {"5@FTEST:1", "5@FTEST:2", "5@FOTHER:1"}},
                      EdgeCase{"quoted line and starred number",
                               {{{sj("＞") + item(7),
                                  "  " + listingLine(123, "XYZ00000", "97/01/23", 1, 1, "S.LZH", "B", true)}}},
                               nullptr,
                               {"7@FTEST:1", "123@FTEST:1"}},
                      EdgeCase{"lines that are no data are skipped",
                               {{{"ﾗｲﾌﾞﾗﾘ 1", "", "   ", "12", "abc XYZ00000 97/01/23 xx", item(9),
                                  "9999999999 XYZ00000 97/01/23 1 1 B X", item(8)}}},
                               nullptr,
                               {"9@FTEST:1", "8@FTEST:1"}},
                      EdgeCase{"numbers outside 0..9999 still detect duplicates",
                               {{{item(12000), item(-5), item(12000)}}, {{item(12000), item(-5)}}},
                               nullptr,
                               {"12000@FTEST:1", "-5@FTEST:1"}},
                      EdgeCase{"date on or after 2000/01/01",
                               {{DatedItems}},
                               dateCase("2000/01/01", true),
                               {"3@FTEST:1", "2@FTEST:1"}},
                      EdgeCase{"date on or before 2000/01/01",
                               {{DatedItems}},
                               dateCase("2000/01/01", false),
                               {"4@FTEST:1", "3@FTEST:1", "1@FTEST:1"}},
                      EdgeCase{"no-date criterion switches the date test off",
                               {{DatedItems}},
                               dateCase(NoDateCriterion, true),
                               {"4@FTEST:1", "3@FTEST:1", "2@FTEST:1", "1@FTEST:1"}},
                      EdgeCase{"the no-date day is an ordinary bound when the date is always tested",
                               {{DatedItems}},
                               [](SearchCriteria& c) {
                                   // Calls the function made by dateCase at once, then adds the
                                   // flag. With it, 1988/12/31 works as a real upper bound and
                                   // only item 1, from 1951, passes.
                                   dateCase(NoDateCriterion, false)(c);
                                   c.DateAlwaysTested = true;
                               },
                               {"1@FTEST:1"}},
                      EdgeCase{"reference count at least 10",
                               {{RefItems}},
                               [](SearchCriteria& c) { c.RefCountLimit = 10; },
                               {"2@FTEST:1", "1@FTEST:1"}},
                      EdgeCase{"reference count at most 10",
                               {{RefItems}},
                               [](SearchCriteria& c) {
                                   // The direction flag has to be cleared as well; with the limit
                                   // alone this would be the "at least 10" case above.
                                   c.RefCountLimit = 10;
                                   c.RefCountAtLeast = false;
                               },
                               {"3@FTEST:1", "2@FTEST:1"}},
                      EdgeCase{"size at least 1 KB",
                               {{SizeItems}},
                               [](SearchCriteria& c) { c.SizeLimit = 1024; },
                               {"2@FTEST:1", "1@FTEST:1"}},
                      EdgeCase{"size at most 1 KB",
                               {{SizeItems}},
                               [](SearchCriteria& c) {
                                   c.SizeLimit = 1024;
                                   c.SizeAtLeast = false;
                               },
                               {"3@FTEST:1", "2@FTEST:1"}},
                      EdgeCase{"uploader ID exactly, short IDs read soundly",
                               {{{item(3, "A", "97/01/01", 1, 1, "ABC01234"),
                                  item(2, "B", "97/01/01", 1, 1, "abc01234"), item(1, "C", "97/01/01", 1, 1, "ABC")}}},
                               [](SearchCriteria& c) { c.UploaderId = "ABC"; },
                               {"1@FTEST:1"}},
                      EdgeCase{
                          "case-blind name",
                          {{{item(3, "SAMPLE.LZH"), item(2, "sample.txt"), item(1, "other")}}},
                          [](SearchCriteria& c) { c.Substring = "Sample"; },
                          {"3@FTEST:1", "2@FTEST:1"}},
                      EdgeCase{"case-sensitive name",
                               {{{item(3, "SAMPLE.LZH"), item(2, "sample.txt")}}},
                               [](SearchCriteria& c) {
                                   c.Substring = "sample";
                                   c.CaseSensitive = true;
                               },
                               {"2@FTEST:1"}},
                      EdgeCase{"a letter does not find the trail byte of ア",
                               {{{item(3, sj("アイ")), item(2, sj("AアA")), item(1, sj("ア"))}}},
                               [](SearchCriteria& c) {
                                   // In CP932 the second byte of ア is the code of the letter A.
                                   // Item 2 has real letters around the ア and is found, while the
                                   // other two hold that byte only inside a character and must not
                                   // be.
                                   c.Substring = "A";
                                   c.CaseSensitive = true;
                               },
                               {"2@FTEST:1"}},
                      EdgeCase{"backslash does not find the trail byte of ソ",
                               {{{item(3, sj("ソフト")), item(2, "C:\\TOOLS"), item(1, sj("表示"))}}},
                               [](SearchCriteria& c) { c.Substring = "\\"; },
                               {"2@FTEST:1"}},
                      EdgeCase{"case-blind search keeps double-byte characters whole",
                               {{{item(3, sj("ソフトa")), item(2, sj("ソフトＡ")), item(1, sj("xソフトA"))}}},
                               [](SearchCriteria& c) { c.Substring = sj("ソフトa"); },
                               {"3@FTEST:1", "1@FTEST:1"}},
                      EdgeCase{"the name is cut to 40 bytes before the test",
                               {{{item(2, QByteArray(39, 'x') + "YZ"), item(1, QByteArray(38, 'x') + "YZ")}}},
                               [](SearchCriteria& c) { c.Substring = "YZ"; },
                               {"1@FTEST:1"}},
                      EdgeCase{
                          "all tests together",
                          {{{item(4, "GAME.LZH", "96/05/05", 50000, 30), item(3, "GAME2.LZH", "96/05/05", 500, 30),
                             item(2, "GAME3.LZH", "94/05/05", 50000, 30), item(1, "GAME4.LZH", "96/05/05", 50000, 3)}}},
                          [](SearchCriteria& c) {
                              // Each of the other three items fails exactly one test: item 3 is
                              // 500 bytes, item 2 is from 1994, item 1 has 3 references. If any
                              // test were skipped, one of them would show up.
                              c.Substring = "game";
                              c.Date = "1995/01/01";
                              c.RefCountLimit = 10;
                              c.SizeLimit = 1024;
                          },
                          {"4@FTEST:1"}},
                      EdgeCase{"empty range", {}, nullptr, {}}));

// The first log gives 9999 hits, the second adds none because its five items are repeats, and the
// third brings the 10000th with its first item. The search has to stop there, before item 4.
// Counting duplicates toward the limit would end it too early, inside the second log.
TEST(SearchEngine, StopsAtTheTenThousandthHit)
{
    QList<QByteArray> first, second;
    for (int n = 9999; n >= 1; --n)
        first << item(n);
    for (int n = 5; n >= 1; --n)
        second << item(n);
    // The second log repeats the first's library first (all duplicates), then another library.
    const SearchRange range = makeRange({{first}, {second}, {second, "FTEST", 2}});
    const Outcome o = searchAllWays({}, range);
    // An ASSERT, since last() below needs a list that is not empty.
    ASSERT_EQ(o.hits.size(), MaxHits);
    EXPECT_TRUE(o.stoppedAtLimit);
    EXPECT_EQ(keys(o).last(), QStringLiteral("5@FTEST:2"));
}

TEST(SearchEngine, SkipsALogThatCannotBeOpened)
{
    SearchRange range = makeRange({{{item(1)}}, {{item(2)}}});
    // Placed between the readable logs, so finding item 2 proves that the search went on after the
    // failure.
    range.insert(range.begin() + 1, {QStringLiteral("/nonexistent/lib.log"), "FTEST", 1});
    const Outcome o = searchAllWays({}, range);
    EXPECT_EQ(keys(o), QStringList({"1@FTEST:1", "2@FTEST:1"}));
    EXPECT_EQ(o.unreadable, 1);
}

TEST(SearchEngine, HitsAreFilledFromTheLineAndTheRange)
{
    // The GO word and the number are too long on purpose. 70001 - 65536 = 4465 is what remains in
    // 16 bits.
    const SearchRange range = makeRange(
        {{{listingLine(1234, "XYZ00000", "97/01/23", 12345, 67, "SAMPLE.LZH", "B", true)}, "FORUMGOWORDLONG", 70001}});
    const Outcome o = searchAllWays({}, range);
    // GO word cut to 10 bytes, library number to 16 bits, state 1, no explanation.
    EXPECT_EQ(o.hits, QList<QByteArray>({"1234|XYZ00000|97/01/23|12345|67|B|SAMPLE.LZH|FORUMGOWOR|4465|1|-1|-1"}));
}

// The hit list belongs to the caller and outlives each search. A search that does not narrow must
// clear it even when its own range is empty, or old hits would pass as new ones.
TEST(SearchEngine, NormalSearchReleasesThePreviousHits)
{
    WorkerPool workers;
    HitList hits;
    SearchRange range = makeRange({{{item(1), item(2)}}});
    SearchCriteria criteria;
    TSearchExec(workers, criteria, range, hits, nullptr, nullptr).Execute();
    ASSERT_EQ(hits.HitCount(), 2);
    const SearchRange empty;
    TSearchExec(workers, criteria, empty, hits, nullptr, nullptr).Execute();
    EXPECT_EQ(hits.HitCount(), 0);
}

// Narrowing takes its candidates from the hit list instead of the logs. The same list therefore
// has to be passed again, still filled by the earlier search.
TEST(SearchEngine, NarrowingRetestsThePreviousHits)
{
    WorkerPool workers;
    HitList hits;
    const SearchRange range = makeRange({{{item(3, "ONE.LZH"), item(2, "TWO.LZH"), item(1, "ONE.TXT")}}});
    SearchCriteria criteria;
    TSearchExec(workers, criteria, range, hits, nullptr, nullptr).Execute();
    ASSERT_EQ(hits.HitCount(), 3);

    criteria.Narrow = true;
    criteria.Substring = "one";
    // With an empty range the hits expected below can come only from the list.
    const SearchRange none; // a narrowing search reads no log
    TSearchExec(workers, criteria, none, hits, nullptr, nullptr).Execute();
    ASSERT_EQ(hits.HitCount(), 2);
    // at() counts from 1. Items 3 and 1 keep their order and close up over the removed item 2, so
    // their positions are 1 and 2.
    EXPECT_EQ(hits.at(1)->Number, 3);
    EXPECT_EQ(hits.at(2)->Number, 1);

    // This narrows the two hits that are left, not the original three. Finding nothing empties the
    // list, so a further narrowing would have nothing to work on.
    criteria.Substring = "nothing";
    TSearchExec(workers, criteria, none, hits, nullptr, nullptr).Execute();
    EXPECT_EQ(hits.HitCount(), 0);
}

TEST(SearchEngine, RegexAndFuzzyNameTests)
{
    RegexLibrary regex;
    ASSERT_TRUE(regex.LoadRegexLibrary());
    const SearchRange range = makeRange(
        {{{item(4, sj("ソフト表示.LZH")), item(3, sj("ｿﾌﾄ.TXT")), item(2, "C:\\SOFT"), item(1, sj("そふとうぇあ"))}}});
    SearchCriteria criteria;
    criteria.UseRegex = true;
    // The C++ literal holds two backslashes, which the regex reads as one literal backslash. Only
    // C:\SOFT has one; the 0x5C bytes inside ソ and 表 in item 4 do not count.
    criteria.Substring = "\\\\";
    EXPECT_EQ(keys(searchAllWays(criteria, range, &regex)), QStringList({"2@FTEST:1"}));
    // Without folding only item 4 matches, because items 3 and 1 spell the word in half-width
    // katakana and in hiragana. The Fuzzy flag below brings in both with the same pattern.
    criteria.Substring = sj("^ソ.ト");
    EXPECT_EQ(keys(searchAllWays(criteria, range, &regex)), QStringList({"4@FTEST:1"}));
    criteria.Fuzzy = true;
    EXPECT_EQ(keys(searchAllWays(criteria, range, &regex)), QStringList({"4@FTEST:1", "3@FTEST:1", "1@FTEST:1"}));
    // A pattern that does not compile must give no hits, rather than drop the name test and return
    // everything.
    criteria.Substring = "(";
    EXPECT_TRUE(searchAllWays(criteria, range, &regex).hits.isEmpty());
}

TEST(SearchEngine, RegexNameTestFailsWithoutTheLibrary)
{
    // Has to stand before the load, and its scope must cover the whole test.
    const qm::test::ScopedEnv absent(RegexLibrary::LibraryVariable, "/nonexistent/libonig.so.5");
    RegexLibrary regex;
    ASSERT_FALSE(regex.LoadRegexLibrary());
    const SearchRange range = makeRange({{{item(1, "A.LZH")}}});
    SearchCriteria criteria;
    criteria.UseRegex = true;
    criteria.Substring = "A";
    EXPECT_TRUE(searchAllWays(criteria, range, &regex).hits.isEmpty());
    // A null pointer and a library that failed to load must act alike: the name test fails for
    // every item, even though "A" would match as plain text.
    EXPECT_TRUE(searchAllWays(criteria, range, nullptr).hits.isEmpty());
}

// Stands in for the dialog and notes which calls arrive and on which thread. The list has no lock,
// so a test reads it only after the search has ended, through wait() or the search's destruction.
class RecordingHost final : public SearchingDialogHost {
public:
    void ShowSearchingDialog() override
    {
        // Recorded before the throw and the delay, so the call is in the list even when showing
        // fails.
        record(QStringLiteral("show"));
        if (failAtShow)
            throw std::runtime_error("no dialog");
        std::this_thread::sleep_for(showDelay);
    }
    void CloseSearchingDialog() override { record(QStringLiteral("close")); }
    void record(const QString& call)
    {
        calls << call;
        // Stays true once set, so one call on the test's thread is enough to be noticed, whichever
        // call it was.
        onCallingThread = onCallingThread || std::this_thread::get_id() == callingThread;
    }
    QStringList calls;
    bool onCallingThread = false;
    bool failAtShow = false;
    std::chrono::milliseconds showDelay{0};
    // Taken when the host is constructed, so the host must be created on the thread that starts
    // the search.
    const std::thread::id callingThread = std::this_thread::get_id();
};

// A search of one item, started on a pool of its own; the search is destroyed first.
class StartedSearch : public testing::Test {
protected:
    WorkerPool workers;
    RecordingHost host;
    HitList hits;
    const SearchRange range = makeRange({{{item(1)}}});
    const SearchCriteria criteria;
    // Declared last because members are initialized in declaration order and this one is built
    // from those above. Destruction runs in reverse, so the host and the hit list still exist
    // while the search is being torn down.
    TSearchExec exec{workers, criteria, range, hits, nullptr, &host};
};

TEST_F(StartedSearch, RunsOffTheCallingThreadAndFinishedIsQueuedBack)
{
    // Lives on the test's thread. As the context object of the connection it makes Qt queue the
    // call to that thread, where it runs once events are processed.
    QObject receiver;
    int finished = 0;
    bool finishedOnReceiverThread = false;
    QObject::connect(&exec, &TSearchExec::finished, &receiver, [&] {
        ++finished;
        finishedOnReceiverThread = QThread::currentThread() == receiver.thread();
    });
    exec.start();
    // qWaitFor processes events while it waits; a plain sleep would block the queued call. The
    // 60000 ms are only an upper limit for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 60000));
    // Waits for the search itself, so the host's calls and the hit list can be read without racing
    // against it.
    exec.wait();
    EXPECT_FALSE(exec.isRunning());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(finishedOnReceiverThread);
    EXPECT_EQ(host.calls, QStringList({"show", "close"}));
    EXPECT_FALSE(host.onCallingThread);
    EXPECT_EQ(hits.HitCount(), 1);
}

// Restarting from the handler works only if the search no longer counts as running when finished
// is delivered, which the first check in the handler states.
TEST_F(StartedSearch, AReceiverOfFinishedMayStartTheSearchAgain)
{
    QObject receiver;
    int finished = 0;
    QObject::connect(&exec, &TSearchExec::finished, &receiver, [&] {
        EXPECT_FALSE(exec.isRunning());
        // Only the first notice restarts the search. Without this condition it would run again and
        // again, and the count could pass the 2 being waited for.
        if (++finished == 1)
            exec.start();
    });
    exec.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 60000));
    exec.wait();
    // The second run shows and closes the dialog again, so no state of the first run is left to
    // suppress it.
    EXPECT_EQ(host.calls, QStringList({"show", "close", "show", "close"}));
}

TEST_F(StartedSearch, WaitThrowsWhatTheStartedSearchThrewAndFinishedStillComes)
{
    // The exception arises on the search's thread, where the test could not catch it. The search
    // has to keep it until wait() throws it on the caller's thread, and must still send finished,
    // or a caller waiting for the signal would hang.
    host.failAtShow = true;
    QObject receiver; // a QSignalSpy would count on the search's thread
    int finished = 0;
    QObject::connect(&exec, &TSearchExec::finished, &receiver, [&] { ++finished; });
    exec.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 60000));
    EXPECT_THROW(exec.wait(), std::runtime_error);
    // The first wait() hands the exception over and clears it, so waiting again does not report
    // the same failure twice.
    EXPECT_NO_THROW(exec.wait()); // taken once
}

TEST(SearchEngine, DestroyingAStartedSearchWaitsForIt)
{
    WorkerPool workers;
    RecordingHost host;
    // Holds the search inside ShowSearchingDialog(), so that it is very likely still running when
    // the block below ends.
    host.showDelay = std::chrono::milliseconds(100);
    HitList hits;
    const SearchRange range = makeRange({{{item(1)}}});
    const SearchCriteria criteria;
    {
        // The inner block ends the search's life right after the start, with no wait() in between.
        // Its destructor has to do the waiting, as the host and the hit list are still in use by
        // the running search.
        TSearchExec exec(workers, criteria, range, hits, nullptr, &host);
        exec.start();
    }
    // Both calls and the hit are there as soon as the block is left, so the search was completed
    // and not broken off.
    EXPECT_EQ(host.calls, QStringList({"show", "close"}));
    EXPECT_EQ(hits.HitCount(), 1);
}

} // namespace
