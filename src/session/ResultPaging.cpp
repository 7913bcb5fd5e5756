/*
 * Works out which hits a result page shows and builds the texts around it. ResultPaging::move
 * first changes pageStart_ or allMode_, then derives a new ResultPage from them and the hit count.
 * The static functions use their arguments alone.
 */
#include "ResultPaging.h"

#include "search/HitList.h"

#include <algorithm>

namespace qm {

QString ResultPage::label() const
{
    return QStringLiteral("ﾍﾟｰｼﾞ ") + QString::number(pageNumber) + QLatin1Char('/') + QString::number(pageCount);
}

int ResultPaging::steppedTab(int current, int step, int count)
{
    if (count <= 0)
        return current;
    // In C++ the remainder of a negative number is negative, hence the second round: from tab 0 of
    // 3, step -1 gives -1, then 2.
    return ((current + step) % count + count) % count;
}

ResultPage ResultPaging::move(PageMove mode, int hitCount)
{
    hitCount = std::max(hitCount, 0);
    switch (mode) {
    case PageMove::Reset:
        pageStart_ = 1;
        // Reset is the only move that ends All mode.
        allMode_ = false;
        break;
    case PageMove::Next:
        if (paged())
            pageStart_ += pageSize_;
        break;
    case PageMove::Previous:
        if (paged())
            pageStart_ -= pageSize_;
        // The page size can change between moves, so the start may fall below 1: from 101 with
        // size 200 it is -99, raised to 1.
        pageStart_ = std::max(pageStart_, 1);
        break;
    case PageMove::Current: break;
    case PageMove::All:
        pageStart_ = 1;
        allMode_ = true;
        break;
    }

    ResultPage page;
    page.first = pageStart_;
    if (allMode_ || !paged())
        page.last = hitCount;
    else
        page.last = std::min(hitCount, pageStart_ + pageSize_ - 1);
    // Keeps count() from going negative when the start lies past the hits: first 201 of 150 hits
    // raises last from 150 to 200, an empty page.
    page.last = std::max(page.last, page.first - 1);
    if (!allMode_) {
        // Without a page size there is one page: nothing to move to.
        page.barVisible = paged() && hitCount > pageSize_;
        page.allEnabled = true;
        page.prevEnabled = paged() && pageStart_ > 1;
        page.nextEnabled = paged() && pageStart_ + pageSize_ <= hitCount;
    }
    if (paged()) {
        page.pageNumber = (pageStart_ - 1) / pageSize_ + 1;
        // Rounds up: 250 hits at 100 a page make 349 / 100 = 3 pages. No hits give 0, raised to 1.
        page.pageCount = std::max(1, (hitCount + pageSize_ - 1) / pageSize_);
    }
    return page;
}

int ResultPaging::progressAfter(int addedBefore, int hitCount, int lastShown)
{
    if (hitCount <= 0)
        return lastShown;
    // Widened to 64 bits before multiplying, as addedBefore * 100 could overflow an int.
    const int percent = static_cast<int>(static_cast<qint64>(addedBefore) * 100 / hitCount);
    // With 20 shown, 30 still keeps 20 and 31 is the first value to replace it.
    return percent > lastShown + 10 ? percent : lastShown;
}

QString ResultPaging::resultTitle(const SearchOutcome& outcome)
{
    const QString title = QStringLiteral("検索結果");
    if (!outcome.stopped)
        return outcome.full ? title + QStringLiteral("(上限の%1件で打ち切り)").arg(MaxHits) : title;
    // Without this, a stopped search with no hits reads as "nothing found".
    if (outcome.narrowing)
        return title + QStringLiteral("(中止: 絞り込みの途中)");
    return title + QStringLiteral("(中止: ﾛｸﾞ ") + QString::number(outcome.logsRead) + QLatin1Char('/')
        + QString::number(outcome.logsTotal) + QLatin1Char(')');
}

QString ResultPaging::tabTip(const SearchOutcome& outcome)
{
    // Tested before full, so a search that is both reports the stop, as in resultTitle.
    if (outcome.stopped)
        return resultTitle(outcome);
    if (outcome.full)
        return QStringLiteral("ヒットが%1件に達したので検索を止めました。ほかにも該当するデータがあるかもしれません")
            .arg(MaxHits);
    return {};
}

QString ResultPaging::tabTitle(const SearchOutcome& outcome)
{
    return outcome.stopped ? QStringLiteral("検索(中止)") : QStringLiteral("検索");
}

QString ResultPaging::prevCaption(int pageSize)
{
    return QStringLiteral("前の") + QString::number(pageSize) + QStringLiteral("を表示(&P)");
}

QString ResultPaging::nextCaption(int pageSize)
{
    return QStringLiteral("次の") + QString::number(pageSize) + QStringLiteral("を表示(&N)");
}

} // namespace qm
