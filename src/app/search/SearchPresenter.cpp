#include "SearchPresenter.h"

#include "SearchCommandLock.h"
#include "app/datalist/DataListPresenter.h"
#include "app/frame/MainCommands.h"
#include "app/frame/StatusPanels.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "search/ui/SearchDlgHost.h"
#include "search/ui/TSearchControl.h"
#include "session/ListingSession.h"
#include "settings/Settings.h"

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

SearchPresenter::SearchPresenter(ListingSession& session, CommandSet& commands, settings::Settings& own, Prompt& prompt,
                                 WorkerPool& workers, const SearchWidgets& widgets, SearchHooks hooks)
    : QObject(&widgets.window),
      session_(session),
      own_(own),
      prompt_(prompt),
      window_(widgets.window),
      tabs_(widgets.tabs),
      list_(widgets.list),
      viewer_(widgets.viewer),
      inspector_(widgets.inspector),
      status_(widgets.status),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("SearchPresenter"));
    buildPageBar(window_);
    // Tab walks the page bar right after the tabs, as it is laid out, whenever it was made.
    QWidget* before = &tabs_;
    for (QWidget* button : {prevButton_, nextButton_, showAllButton_}) {
        QWidget::setTabOrder(before, button);
        before = button;
    }
    connect(&tabs_, &QTabBar::currentChanged, this,
            [this](int index) { session_.runCommand([this, index] { tabChanged(index); }); });

    lock_ = new SearchCommandLock(commands.lockedWhileSearching(), this);
    SearchSession& search = session_.search();
    searchDlgHost_ = new SearchDlgHost(
        workers, &window_, [&search] { return search.progress(); }, [&search] { search.requestStop(); });
    connect(&search, &SearchSession::finished, this, [this] { session_.runCommand([this] { searchFinished(); }); });

    commands.bind(Command::NextTab, [this] { nextTab(); });
    commands.bind(Command::PreviousTab, [this] { previousTab(); });
    commands.bind(Command::Find, [this] { openFind(); });
}

void SearchPresenter::buildPageBar(QWidget& window)
{
    pageBar_ = new QWidget(&window);
    pageBar_->setObjectName(QStringLiteral("PageContPanel"));
    auto* layout = new QHBoxLayout(pageBar_);
    layout->setContentsMargins(2, 2, 2, 2);
    // One handler for the two page buttons, told apart by their tag as the form has it.
    const auto pageButton = [this, layout](const char* name, int tag) {
        auto* button = new QPushButton(pageBar_);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("tag", tag);
        button->setEnabled(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, tag] {
            if (resultTabShown())
                session_.runCommand([this, tag] { showResultPage(tag == 0 ? PageMove::Previous : PageMove::Next); });
        });
        return button;
    };
    prevButton_ = pageButton("PrevButton", 0);
    nextButton_ = pageButton("NextButton", 1);
    showAllButton_ = new QPushButton(QStringLiteral("すべて表示(&A)"), pageBar_);
    showAllButton_->setObjectName(QStringLiteral("SearchAllDispButton"));
    layout->addWidget(showAllButton_);
    // An Alt key's click comes a moment after the key: the tab may have changed meanwhile.
    connect(showAllButton_, &QPushButton::clicked, this, [this] {
        if (resultTabShown())
            session_.runCommand([this] { showAllHits(); });
    });
    pageLabel_ = new QLabel(pageBar_);
    pageLabel_->setObjectName(QStringLiteral("PageDispPanel"));
    pageLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageLabel_->setMinimumWidth(90);
    pageLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(pageLabel_);
    layout->addStretch(1);
    pageBar_->hide();
}

void SearchPresenter::readPageSize()
{
    const int size = own_.read(settings::PageOffset);
    ResultPaging& paging = session_.search().paging();
    const bool changed = size != paging.PageSize();
    paging.setPageSize(size);
    prevButton_->setText(ResultPaging::prevCaption(size));
    nextButton_->setText(ResultPaging::nextCaption(size));
    // The page shown was cut for the old size; left as it was, the next page would pass over
    // the hits between. The data list tab shows the page when the results are chosen again.
    if (changed && resultTabShown() && !paging.allMode() && !searchRunning())
        showResultPage(PageMove::Current);
}

bool SearchPresenter::searchRunning() const { return session_.search().isRunning(); }

bool SearchPresenter::resultTabShown() const { return tabs_.currentIndex() == ResultTab; }

void SearchPresenter::sayRefusedWhileSearching() { status_.setText(0, RefusedWhileSearching); }

// ---- the Find command --------------------------------------------------------------------------

void SearchPresenter::openFind()
{
    if (!session_.objectTree().ObjectTreeRoot && !inspector_.LoadInspector())
        return; // Tidewire is not running: LoadInspector said so
    if (!searchControl_) {
        searchControl_ = new TSearchControl(session_.objectTree(), session_, own_, session_.search().regex(), &window_);
        connect(searchControl_, &TSearchControl::helpRequested, this,
                [this](const QString& topic) { hooks_.showHelp(topic); });
    }
    SearchPreparation state;
    if (inspector_.hasFocus())
        state.focusedInspectorEntry = ObjectItem::entry(inspector_.selectedItems().value(0));
    state.resultTabActive = resultTabShown();
    searchControl_->prepare(state);
    if (searchControl_->exec() != QDialog::Accepted)
        return;
    startSearch(searchControl_->criteria(), searchControl_->range());
}

void SearchPresenter::destroySearchControl()
{
    // Its lists refer to the object tree's entries, and its end writes the options.
    delete searchControl_;
    searchControl_ = nullptr;
}

// ---- starting and finishing --------------------------------------------------------------------

void SearchPresenter::startSearch(const SearchCriteria& criteria, const SearchRange& range)
{
    SearchSession& search = session_.search();
    if (search.isRunning()) {
        QApplication::beep();
        sayRefusedWhileSearching();
        return;
    }
    lock_->engage();
    tabs_.setEnabled(false);
    for (QPushButton* button : {prevButton_, nextButton_, showAllButton_})
        button->setEnabled(false);
    try {
        search.start(criteria, range, searchDlgHost_);
    } catch (...) {
        lock_->release();
        tabs_.setEnabled(true);
        throw; // the general error report; the shown page stays as it was
    }
    status_.setText(1, QStringLiteral("検索中!"));
    sayRefusedWhileSearching();
}

void SearchPresenter::searchFinished()
{
    SearchSession& search = session_.search();
    if (!search.isRunning())
        return;
    // The rows may show the hits that go now.
    hooks_.emptyDataList();
    search.takeFinished().reset();
    const SearchOutcome& outcome = search.lastOutcome();
    status_.setText(1, outcome.stopped ? QStringLiteral("検索中止！") : QStringLiteral("検索終了！"));

    lock_->release();
    tabs_.setEnabled(true);
    if (tabs_.count() == 1)
        tabs_.addTab(QString());
    tabs_.setTabText(ResultTab, ResultPaging::tabTitle(outcome));
    tabs_.setTabToolTip(ResultTab, ResultPaging::tabTip(outcome));
    {
        const QSignalBlocker quiet(tabs_);
        tabs_.setCurrentIndex(ResultTab);
    }
    showResultPage(PageMove::Reset);

    if (const std::exception_ptr failure = search.lastFailure())
        std::rethrow_exception(failure); // the hits found until then are shown
}

// ---- the result page -------------------------------------------------------------------------

void SearchPresenter::showResultPage(PageMove mode)
{
    SearchSession& search = session_.search();
    if (search.isRunning()) {
        sayRefusedWhileSearching();
        return;
    }
    const HitList& hits = search.hitList();
    ResultPaging& paging = search.paging();
    WaitCursor wait;
    const ResultPage page = paging.move(mode, hits.HitCount());
    {
        auto mute = list_.muteChange();
        list_.setUpdatesEnabled(false);
        list_.trayModel().clear();
        hooks_.applyResultStyle();
        if (!paging.allMode()) {
            pageBar_->setVisible(page.barVisible);
            showAllButton_->setEnabled(page.allEnabled);
            prevButton_->setEnabled(page.prevEnabled);
            nextButton_->setEnabled(page.nextEnabled);
        }

        status_.startProgress();
        int shown = 0;
        std::vector<FileTrayRow> rows;
        rows.reserve(static_cast<size_t>(std::max(page.count(), 0)));
        for (int position = page.first; position <= page.last; ++position) {
            DataRecord& hit = *hits.at(position);
            rows.push_back(FileTrayModel::rowFor(hit, hit.Number));
            const int percent = ResultPaging::progressAfter(position - page.first, hits.HitCount(), shown);
            if (percent != shown)
                status_.setProgress(shown = percent);
        }
        list_.trayModel().setRows(std::move(rows));
        status_.endProgress();
        list_.setUpdatesEnabled(true);
    }
    hooks_.rowsReplaced();

    hooks_.closeViewer();
    status_.setText(0, ResultPaging::resultTitle(search.lastOutcome()));
    status_.setText(1, QStringLiteral("ﾌｧｲﾙの数 ") + QString::number(hits.HitCount()) + QStringLiteral("個"));
    pageLabel_->setText(page.label());
}

void SearchPresenter::showAllHits()
{
    showResultPage(PageMove::All);
    if (searchRunning())
        return;
    for (QPushButton* button : {prevButton_, nextButton_, showAllButton_})
        button->setEnabled(false);
    pageBar_->hide();
}

bool SearchPresenter::showHitExplanation(const DataRecord& hit)
{
    std::optional<HitExplanation> shown;
    try {
        shown = session_.search().hitExplanation(hit);
    } catch (const FileError&) {
        prompt_.beep(BeepKind::Default); // as for a listing's explanation file that does not open
        return false;
    }
    if (!shown)
        return false;
    viewer_.showMarkedExplanation(shown->bytes, shown->marks);
    // The count goes first: a long file name would push it past the panel's end.
    if (shown->captures > 1)
        status_.setText(2,
                        QStringLiteral("説明文 %1/%2  ").arg(shown->capture).arg(shown->captures)
                            + DataListPresenter::downloadFileName(hit));
    return true;
}

// ---- the tabs ------------------------------------------------------------------------------

void SearchPresenter::tabChanged(int index)
{
    // Two tabs at most: a change to one of them leaves the other.
    if (index == ResultTab) {
        showResultPage(session_.search().paging().returnMove());
        return;
    }
    if (session_.listingOpen()) {
        hooks_.fillDataList();
        return;
    }
    // No listing: an empty data list, and no listing's texts.
    hooks_.emptyDataList();
    pageBar_->hide();
    status_.clearMessages();
}

void SearchPresenter::showDataListTab()
{
    pageBar_->hide();
    const QSignalBlocker block(tabs_);
    tabs_.setCurrentIndex(0);
}

void SearchPresenter::stepTab(int step)
{
    if (searchRunning()) {
        sayRefusedWhileSearching();
        return;
    }
    const int active = tabs_.currentIndex();
    const int target = ResultPaging::steppedTab(active, step, tabs_.count());
    if (target != active)
        tabs_.setCurrentIndex(target); // the change runs tabChanged
}

void SearchPresenter::nextTab() { stepTab(1); }

void SearchPresenter::previousTab() { stepTab(-1); }

} // namespace qm
