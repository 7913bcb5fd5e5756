// The pages of the search result view: which hits, the page bar and the page label.
#include "session/ResultPaging.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qm;

namespace {

// A move and the page expected after it. The hits are counted from 1 and last is included, so an
// empty page is first 1 and last 0.
struct Step {
    PageMove move;
    int first, last;
    bool bar, prev, next;
    const char* label;
};

// The steps of a case run on one ResultPaging, so each starts from the page that the step before
// left.
struct PagingCase {
    const char* name;
    int hits;
    int pageSize;
    std::vector<Step> steps;
};

// 250 hits at 100 a page make three pages, the last from 201 to 250, and a further Previous on
// page one stays there. 200 hits make two pages, without an empty third. The bar shows only when
// there is more than one page, so 100 hits have none and 101 do. A size of 0 or less puts all hits
// on one page.
const PagingCase Cases[] = {
    {"250 hits",
     250,
     100,
     {{PageMove::Reset, 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/3"},
      {PageMove::Next, 101, 200, true, true, true, "ﾍﾟｰｼﾞ 2/3"},
      {PageMove::Next, 201, 250, true, true, false, "ﾍﾟｰｼﾞ 3/3"},
      {PageMove::Current, 201, 250, true, true, false, "ﾍﾟｰｼﾞ 3/3"},
      {PageMove::Previous, 101, 200, true, true, true, "ﾍﾟｰｼﾞ 2/3"},
      {PageMove::Previous, 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/3"},
      {PageMove::Previous, 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/3"}}},
    {"200 hits",
     200,
     100,
     {{PageMove::Reset, 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/2"},
      {PageMove::Next, 101, 200, true, true, false, "ﾍﾟｰｼﾞ 2/2"}}},
    {"exactly a page", 100, 100, {{PageMove::Reset, 1, 100, false, false, false, "ﾍﾟｰｼﾞ 1/1"}}},
    {"101 hits",
     101,
     100,
     {{PageMove::Reset, 1, 100, true, false, true, "ﾍﾟｰｼﾞ 1/2"},
      {PageMove::Next, 101, 101, true, true, false, "ﾍﾟｰｼﾞ 2/2"}}},
    {"no hits", 0, 100, {{PageMove::Reset, 1, 0, false, false, false, "ﾍﾟｰｼﾞ 1/1"}}},
    {"page size 0 shows every hit on one page",
     250,
     0,
     {{PageMove::Reset, 1, 250, false, false, false, "ﾍﾟｰｼﾞ 1/1"},
      {PageMove::Next, 1, 250, false, false, false, "ﾍﾟｰｼﾞ 1/1"},
      {PageMove::Previous, 1, 250, false, false, false, "ﾍﾟｰｼﾞ 1/1"}}},
    {"a negative page size too", 5, -3, {{PageMove::Reset, 1, 5, false, false, false, "ﾍﾟｰｼﾞ 1/1"}}},
};

} // namespace

TEST(ResultPaging, PagesOfTheTable)
{
    for (const PagingCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ResultPaging paging;
        paging.setPageSize(c.pageSize);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = c.steps[i];
            // The number of hits is passed with every move, so the page is worked out for the list
            // as it is at that moment.
            const ResultPage page = paging.move(s.move, c.hits);
            EXPECT_EQ(page.first, s.first);
            EXPECT_EQ(page.last, s.last);
            EXPECT_EQ(page.barVisible, s.bar);
            EXPECT_EQ(page.prevEnabled, s.prev);
            EXPECT_EQ(page.nextEnabled, s.next);
            EXPECT_TRUE(page.allEnabled);
            EXPECT_EQ(page.label(), QString::fromUtf8(s.label));
            EXPECT_EQ(paging.PageStart(), s.first);
            // A page size of 0 also shows all the hits, but that is not the mode that
            // PageMove::All switches on, so the flag stays false in those cases too.
            EXPECT_FALSE(paging.allMode());
        }
    }
}

TEST(ResultPaging, AllShowsEveryHitUntilTheNextReset)
{
    // No page size is set here, so the default applies. The reset further down shows that it is
    // 100.
    ResultPaging paging;
    paging.move(PageMove::Reset, 250);
    paging.move(PageMove::Next, 250);
    // Made from page two, so that first going back to 1 shows that the start of the old page does
    // not count.
    const ResultPage all = paging.move(PageMove::All, 250);
    EXPECT_TRUE(paging.allMode());
    EXPECT_EQ(all.first, 1);
    EXPECT_EQ(all.last, 250);
    EXPECT_FALSE(all.barVisible);
    EXPECT_FALSE(all.prevEnabled);
    EXPECT_FALSE(all.nextEnabled);
    EXPECT_EQ(paging.move(PageMove::Current, 250).count(), 250); // still all

    // Reset is what ends the mode; Current kept it.
    const ResultPage back = paging.move(PageMove::Reset, 250);
    EXPECT_FALSE(paging.allMode());
    EXPECT_EQ(back.last, 100);
    EXPECT_TRUE(back.barVisible);
}

TEST(ResultPaging, TheResultTabChosenAgainShowsThePageLeftOrPageOneAfterAll)
{
    ResultPaging paging;
    paging.move(PageMove::Reset, 250);
    paging.move(PageMove::Next, 250);
    // Returning to the tab must not lose the page, so the move is Current and page two comes up
    // again. After All it is Reset, which leads to page one with the bar. Once that is done,
    // Current applies again.
    EXPECT_EQ(paging.returnMove(), PageMove::Current);
    EXPECT_EQ(paging.move(paging.returnMove(), 250).label(), QStringLiteral("ﾍﾟｰｼﾞ 2/3"));

    paging.move(PageMove::All, 250);
    EXPECT_EQ(paging.returnMove(), PageMove::Reset);
    const ResultPage back = paging.move(paging.returnMove(), 250);
    EXPECT_EQ(back.label(), QStringLiteral("ﾍﾟｰｼﾞ 1/3"));
    EXPECT_TRUE(back.barVisible);
    EXPECT_EQ(paging.returnMove(), PageMove::Current);
}

TEST(ResultPaging, TheTabKeysWrapEitherWay)
{
    struct Case {
        int current, step, count, tab;
    };
    // The steps wrap round the number of tabs. From tab 0 by -4 of 3 the remainder in C++ is -1,
    // and adding 3 gives tab 2; the bare remainder would be a negative index. With no tabs the
    // answer is 0, and no division by the count may take place.
    const Case cases[] = {
        {0, 1, 1, 0},  {0, -1, 1, 0}, // the data list alone
        {0, 1, 2, 1},  {1, 1, 2, 0},  {0, -1, 2, 1},
        {1, -1, 2, 0}, {2, 1, 3, 0},  {0, -4, 3, 2}, // further than the tabs there are
        {0, 1, 0, 0},                                // no tab: nowhere to go
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultPaging::steppedTab(c.current, c.step, c.count), c.tab)
            << c.current << " by " << c.step << " of " << c.count;
}

TEST(ResultPaging, ANewPageSizeKeepsTheStartAndCountsPagesAnew)
{
    ResultPaging paging;
    paging.move(PageMove::Reset, 250);
    paging.move(PageMove::Next, 250);
    // The start stays at 101 and only the size changes. With 50 a page this is page 100 / 50 + 1 =
    // 3 of 250 / 50 = 5, and it ends at 150.
    paging.setPageSize(50);
    const ResultPage page = paging.move(PageMove::Current, 250);
    EXPECT_EQ(page.first, 101);
    EXPECT_EQ(page.last, 150);
    EXPECT_EQ(page.label(), QStringLiteral("ﾍﾟｰｼﾞ 3/5"));
}

TEST(ResultPaging, TheProgressMovesOnlyByMoreThanTen)
{
    // 100 items of 100 hits: the bar moves at 11, 22, … 99 (the items before each).
    std::vector<int> moves;
    int shown = 0;
    for (int added = 0; added < 100; ++added) {
        // The value shown is fed back in, so the distance is measured from the last move and not
        // from the last item. At 10 the difference to 0 is exactly ten and the bar stays; at 11 it
        // moves, and the next move is at 22.
        const int next = ResultPaging::progressAfter(added, 100, shown);
        if (next != shown)
            moves.push_back(next);
        shown = next;
    }
    EXPECT_EQ(moves, std::vector<int>({11, 22, 33, 44, 55, 66, 77, 88, 99}));
    // A page of 100 of 10000 hits never gets past 0 … 1 %.
    EXPECT_EQ(ResultPaging::progressAfter(99, 10000, 0), 0);
    // A total of 0 has to give 0 without dividing by it.
    EXPECT_EQ(ResultPaging::progressAfter(5, 0, 0), 0);
}

TEST(ResultPaging, ButtonCaptionsCarryThePageSize)
{
    // The ampersand marks the access key, so P and N have to stay in the captions whatever the
    // number is.
    EXPECT_EQ(ResultPaging::prevCaption(25), QStringLiteral("前の25を表示(&P)"));
    EXPECT_EQ(ResultPaging::nextCaption(25), QStringLiteral("次の25を表示(&N)"));
}

TEST(ResultPaging, AStoppedSearchSaysSoAndHowFarItRead)
{
    struct Row {
        const char* name;
        SearchOutcome outcome;
        const char* title;
        const char* tab;
    };
    // The values are stopped, narrowing, logs read, logs in all and, where given, full. A stop
    // takes precedence over the limit in the title. A stopped narrowing names no numbers, as it
    // reads no logs to count. The limit alone changes the title but not the tab.
    const Row rows[] = {
        {"whole", {false, false, 1463, 1463}, "検索結果", "検索"},
        {"stopped", {true, false, 120, 1463}, "検索結果(中止: ﾛｸﾞ 120/1463)", "検索(中止)"},
        {"stopped before a log was read", {true, false, 0, 3}, "検索結果(中止: ﾛｸﾞ 0/3)", "検索(中止)"},
        {"narrowing stopped", {true, true, 0, 0}, "検索結果(中止: 絞り込みの途中)", "検索(中止)"},
        {"full", {false, false, 40, 1463, true}, "検索結果(上限の10000件で打ち切り)", "検索"},
        {"full, then stopped", {true, false, 40, 1463, true}, "検索結果(中止: ﾛｸﾞ 40/1463)", "検索(中止)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResultPaging::resultTitle(row.outcome), QString::fromUtf8(row.title));
        EXPECT_EQ(ResultPaging::tabTitle(row.outcome), QString::fromUtf8(row.tab));
        // There is a tip exactly when the result is incomplete. For a full result this matters
        // most, as its tab looks like that of a whole one.
        EXPECT_EQ(ResultPaging::tabTip(row.outcome).isEmpty(), !row.outcome.stopped && !row.outcome.full);
    }
    EXPECT_TRUE(ResultPaging::tabTip({false, false, 40, 1463, true}).contains(QStringLiteral("ほかにも該当する")));
}
