#pragma once
// The paging of the search result view: which hits a page shows, the state of the page bar and
// the page label, from PageStart, PageSize and the display mode. A page size of 0 or less shows
// every hit on one page.
#include <QString>

namespace qm {

// How ShowResultPage moves.
enum class PageMove { Reset, Next, Previous, Current, All };

// What one page shows and how the page bar stands.
struct ResultPage {
    int first = 1;           // HitList position of the first hit shown
    int last = 0;            // of the last; first - 1 when the page is empty
    bool barVisible = false; // the page bar is shown
    bool prevEnabled = false;
    bool nextEnabled = false;
    bool allEnabled = false; // "すべて表示(&A)"
    int pageNumber = 1;      // the page shown, 1-based
    int pageCount = 1;       // at least 1
    // "ﾍﾟｰｼﾞ a/b".
    QString label() const;
    int count() const { return last - first + 1; }
};

// How the search whose hits are shown ended.
struct SearchOutcome {
    bool stopped = false;   // the user stopped it before it had read the whole range
    bool narrowing = false; // it tested the previous hits, not logs
    int logsRead = 0;       // logs of the range read to their end (or unreadable)
    int logsTotal = 0;      // logs of the range
    bool full = false;      // the hits reached MaxHits: later items were not tested
};

class ResultPaging final {
public:
    int PageStart() const { return pageStart_; }
    int PageSize() const { return pageSize_; }
    // The "PageOffset" setting as read; the page shown keeps its start.
    void setPageSize(int size) { pageSize_ = size; }
    // All hits at once (after the All button, until the next reset).
    bool allMode() const { return allMode_; }

    // Moves as ShowResultPage(mode) does and returns the page to show of `hitCount` hits.
    ResultPage move(PageMove mode, int hitCount);
    // The move that shows the results again when their tab is chosen: the page left, or page 1
    // (with the page bar back) when All showed every hit.
    PageMove returnMove() const { return allMode_ ? PageMove::Reset : PageMove::Current; }
    // The tab `step` tabs away from `current` of `count` (the tab keys), wrapping either way.
    static int steppedTab(int current, int step, int count);

    // Progress of a fill: the value the bar shows after the item that had `addedBefore` items
    // before it, when `lastShown` is shown; moves only by more than 10.
    static int progressAfter(int addedBefore, int hitCount, int lastShown);

    // Status panel 0 over the result page: "検索結果", and for a stopped search how far it came,
    // for a full one that more items may match.
    static QString resultTitle(const SearchOutcome& outcome);
    // The result tab's tip: the same, said whole; empty for a whole search.
    static QString tabTip(const SearchOutcome& outcome);
    // The result tab's caption: "検索", or "検索(中止)" for a stopped search.
    static QString tabTitle(const SearchOutcome& outcome);

    // The paging buttons' captions for a page size.
    static QString prevCaption(int pageSize);
    static QString nextCaption(int pageSize);

private:
    bool paged() const { return pageSize_ > 0; }

    int pageStart_ = 1;
    int pageSize_ = 100;
    bool allMode_ = false;
};

} // namespace qm
