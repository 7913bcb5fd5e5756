// The search in the window: starting the worker, taking its hits over, the result tab and its
// pages, and what a running search refuses.
#include "TQmapMain.h"

#include "app/datalist/DataListPresenter.h"

#include "app/frame/StatusPanels.h"

#include "SearchCommandLock.h"
#include "app/frame/MainCommands.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "search/ui/SearchDlgHost.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace qm {

namespace {

// The tab keys are not locked while a search runs but refused by stepTab, which says why.
const QString RefusedWhileSearching = QStringLiteral("検索中は検索・ﾍﾟｰｼﾞ切替・予約のｺﾏﾝﾄﾞを使えません");

} // namespace

// Needs the page bar with its QHBoxLayout and the two page buttons to exist, as well as the
// command set, since all of them are used here.
void TQmapMain::buildSearchWidgets()
{
    auto* pageLayout = qobject_cast<QHBoxLayout*>(pageContPanel_->layout());
    searchAllDispButton_ = new QPushButton(QStringLiteral("すべて表示(&A)"), pageContPanel_);
    searchAllDispButton_->setObjectName(QStringLiteral("SearchAllDispButton"));
    pageDispPanel_ = new QLabel(pageContPanel_);
    pageDispPanel_->setObjectName(QStringLiteral("PageDispPanel"));
    pageDispPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageDispPanel_->setMinimumWidth(90);
    pageDispPanel_->setAlignment(Qt::AlignCenter);
    // After the two page buttons, before the stretch.
    pageLayout->insertWidget(2, searchAllDispButton_);
    // The previous and next buttons hold positions 0 and 1, so the new button takes 2 and this
    // label 3, which pushes the stretch to the end.
    pageLayout->insertWidget(3, pageDispPanel_);
    // The tag tells the buttons apart in pageButtonClicked: 0 goes back, 1 goes forward.
    prevButton_->setProperty("tag", 0);
    nextButton_->setProperty("tag", 1);

    const auto pageButton = [this](QPushButton* button) {
        connect(button, &QPushButton::clicked, this,
                [this, button] { runCommand([this, button] { pageButtonClicked(button->property("tag").toInt()); }); });
    };
    pageButton(prevButton_);
    pageButton(nextButton_);
    connect(searchAllDispButton_, &QPushButton::clicked, this, [this] { runCommand([this] { showAllHits(); }); });
    // Fires for changes made by code as well as by the user. Code that fills the list itself must
    // block the tab bar's signals while it sets the index.
    connect(tabControl_, &QTabBar::currentChanged, this,
            [this](int index) { runCommand([this, index] { tabChanged(index); }); });

    searchLock_ = new SearchCommandLock(commands_->lockedWhileSearching(), this);

    // The callbacks below refer to the session's own search object, so they stay usable after this
    // function returns, for as long as that object exists.
    SearchSession& search = session_->search();
    searchDlgHost_ = new SearchDlgHost(
        services_.workers, this, [&search] { return search.progress(); }, [&search] { search.requestStop(); });
    connect(&search, &SearchSession::finished, this, [this] { runCommand([this] { searchFinished(); }); });
}

// The paging and both button captions take the same number, so the buttons announce the step they
// really make.
void TQmapMain::readPageSize()
{
    const int size = own_.read(settings::PageOffset);
    session_->search().paging().setPageSize(size);
    prevButton_->setText(ResultPaging::prevCaption(size));
    nextButton_->setText(ResultPaging::nextCaption(size));
}

bool TQmapMain::searchRunning() const { return session_->search().isRunning(); }

void TQmapMain::sayRefusedWhileSearching() { setStatusText(0, RefusedWhileSearching); }

// ---- starting and finishing --------------------------------------------------------------------

void TQmapMain::StartSearch(const SearchCriteria& criteria, const SearchRange& range)
{
    SearchSession& search = session_->search();
    // A second start is refused before anything is locked, so the running search keeps its state.
    if (search.isRunning()) {
        QApplication::beep();
        sayRefusedWhileSearching();
        return;
    }
    // Locked before the worker starts, so no command can change the listing or the page between
    // the start and the lock. Each successful start is paired with the release in searchFinished.
    searchLock_->engage();
    tabControl_->setEnabled(false);
    for (QPushButton* button : {prevButton_, nextButton_, searchAllDispButton_})
        button->setEnabled(false);
    try {
        search.start(criteria, range, searchDlgHost_);
    } catch (...) {
        searchLock_->release();
        tabControl_->setEnabled(true);
        throw; // the general error report; the shown page stays as it was
    }
    // Panel 1 shows that the search is running, while panel 0 says in advance which commands are
    // refused until it ends.
    setStatusText(1, QStringLiteral("検索中!"));
    sayRefusedWhileSearching();
}

// Takes over the hits of a finished or stopped search and shows them from the start. The order
// matters: old rows out, new hits in, commands unlocked, tab prepared, page drawn, and a failure
// reported last.
void TQmapMain::searchFinished()
{
    SearchSession& search = session_->search();
    // The search counts as running until takeFinished is called below, so a repeated report finds
    // nothing to do and ends here.
    if (!search.isRunning())
        return;
    // The rows may show the hits that go now.
    emptyDataList();
    // The reset drops what takeFinished returns at once. lastOutcome is read after this, when it
    // describes the search just ended.
    search.takeFinished().reset();
    const SearchOutcome& outcome = search.lastOutcome();
    setStatusText(1, outcome.stopped ? QStringLiteral("検索中止！") : QStringLiteral("検索終了！"));

    searchLock_->release();
    tabControl_->setEnabled(true);
    // The result tab is added with the first result and reused from then on. Its text and tooltip
    // are set each time, and an empty tooltip removes one left by a stopped search.
    if (tabControl_->count() == 1)
        tabControl_->addTab(QString());
    tabControl_->setTabText(ResultTab, ResultPaging::tabTitle(outcome));
    tabControl_->setTabToolTip(ResultTab, outcome.stopped ? ResultPaging::resultTitle(outcome) : QString());
    {
        // Without the blocker the index change would run tabChanged and draw a page there, before
        // the one drawn below.
        const QSignalBlocker quiet(tabControl_);
        tabControl_->setCurrentIndex(ResultTab);
    }
    showResultPage(PageMove::Reset);

    // Thrown last, so that the tab, the locks and the page are already in order when the error
    // leaves this function.
    if (const std::exception_ptr failure = search.lastFailure())
        std::rethrow_exception(failure); // the hits found until then are shown
}

// ---- the result page -------------------------------------------------------------------------

void TQmapMain::showResultPage(PageMove mode)
{
    SearchSession& search = session_->search();
    // The hits are in the worker's hands until searchFinished, so no page is drawn from them
    // before that.
    if (search.isRunning()) {
        sayRefusedWhileSearching();
        return;
    }
    const HitList& hits = search.hitList();
    ResultPaging& paging = search.paging();
    WaitCursor wait;
    // The paging works out the range and the button states from the move and the current number of
    // hits; the code below just applies them.
    const ResultPage page = paging.move(mode, hits.HitCount());
    {
        auto mute = fileTray_->muteChange();
        fileTray_->setUpdatesEnabled(false);
        fileTray_->trayModel().clear();
        applySlotStyle(fileTray_, 2, true);
        // When all hits are shown the bar is left untouched here, and showAllHits disables the
        // buttons and hides it.
        if (!paging.allMode()) {
            pageContPanel_->setVisible(page.barVisible);
            searchAllDispButton_->setEnabled(page.allEnabled);
            prevButton_->setEnabled(page.prevEnabled);
            nextButton_->setEnabled(page.nextEnabled);
        }

        status_->startProgress();
        int shown = 0;
        std::vector<FileTrayRow> rows;
        // A negative count converted to size_t would become a huge number and make reserve throw,
        // so it is raised to 0.
        rows.reserve(static_cast<size_t>(std::max(page.count(), 0)));
        // Both ends are included. A page whose last position lies before its first gives no rows.
        for (int position = page.first; position <= page.last; ++position) {
            DataRecord& hit = *hits.at(position);
            rows.push_back(FileTrayModel::rowFor(hit, hit.Number));
            // The status bar is updated when the percentage changes, not for every hit.
            const int percent = ResultPaging::progressAfter(position - page.first, hits.HitCount(), shown);
            if (percent != shown)
                status_->setProgress(shown = percent);
        }
        fileTray_->trayModel().setRows(std::move(rows));
        status_->endProgress();
        fileTray_->setUpdatesEnabled(true);
    }
    // Called after the new rows are in place and the guard is gone.
    dataList_->rowsReplaced();

    if (viewerEnabled())
        closeExplanationViewer();
    setStatusText(0, ResultPaging::resultTitle(search.lastOutcome()));
    setStatusText(1, QStringLiteral("ﾌｧｲﾙの数 ") + QString::number(hits.HitCount()) + QStringLiteral("個"));
    pageDispPanel_->setText(page.label());
}

void TQmapMain::pageButtonClicked(int tag) { showResultPage(tag == 0 ? PageMove::Previous : PageMove::Next); }

// The single page with every hit needs no page bar. If a running search refused the move, nothing
// has changed and the bar is left as it is.
void TQmapMain::showAllHits()
{
    showResultPage(PageMove::All);
    if (searchRunning())
        return;
    for (QPushButton* button : {prevButton_, nextButton_, searchAllDispButton_})
        button->setEnabled(false);
    pageContPanel_->hide();
}

// ---- the tabs ------------------------------------------------------------------------------

void TQmapMain::tabChanged(int index)
{
    // Two tabs at most: a change to one of them leaves the other.
    if (index == ResultTab) {
        // After all hits were shown, coming back to the tab starts again with pages; otherwise the
        // page that was left is drawn again.
        showResultPage(session_->search().paging().allMode() ? PageMove::Reset : PageMove::Current);
        return;
    }
    if (session_->listingOpen()) {
        fillDataList();
        return;
    }
    // No listing: an empty data list, and no listing's texts.
    emptyDataList();
    pageContPanel_->hide();
    clearStatusPanels();
}

void TQmapMain::stepTab(int step)
{
    if (searchRunning()) {
        sayRefusedWhileSearching();
        return;
    }
    const int count = tabControl_->count();
    const int active = tabControl_->currentIndex();
    // Wraps round at both ends. With 2 tabs, tab 0 and step -1, C++ gives -1 % 2 = -1; adding 2
    // and taking the remainder again gives 1. With a single tab the target is the active one and
    // nothing changes.
    const int target = ((active + step) % count + count) % count;
    if (target != active)
        tabControl_->setCurrentIndex(target); // the change runs tabChanged
}

void TQmapMain::nextTab() { stepTab(1); }

void TQmapMain::previousTab() { stepTab(-1); }

// Shows the explanation a search matched, with the matches marked. Returns false, leaving the
// viewer as it is, when there is none or its file cannot be read.
bool TQmapMain::showHitExplanation(const DataRecord& hit)
{
    std::optional<HitExplanation> shown;
    try {
        shown = session_->search().hitExplanation(hit);
    } catch (const FileError&) {
        services_.prompt.beep(BeepKind::Default); // as for a listing's explanation file that does not open
        return false;
    }
    if (!shown)
        return false;
    explEdit_->showMarkedExplanation(shown->bytes, shown->marks);
    // With more than one capture, the file name panel also says which is shown, for example 2/3 at
    // its end. With one, the panel keeps the plain name.
    if (shown->captures > 1)
        setStatusText(2,
                      DataListPresenter::downloadFileName(hit)
                          + QStringLiteral("  説明文 %1/%2").arg(shown->capture).arg(shown->captures));
    return true;
}

} // namespace qm
