#pragma once
// The search in the window: the Find command and its criteria dialog, the worker started and
// its hits taken over, the result tab of TabControl1 and its pages, the tab keys, and what a
// running search refuses. The hits show in the window's FileTray, which the data list shares;
// the page bar (PageContPanel) is built here and placed by the window.
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"

#include <QObject>
#include <functional>

class QLabel;
class QPushButton;
class QTabBar;
class QWidget;

namespace qm {

class CommandSet;
class ExplanationViewer;
class FileTray;
class ListingSession;
class NIFTYInspector;
class Prompt;
class SearchCommandLock;
class SearchDlgHost;
class StatusPanels;
class TSearchControl;
class WorkerPool;
struct DataRecord;
enum class PageMove;
namespace settings {
class Settings;
}

// The window's widgets the search works on.
struct SearchWidgets {
    QWidget& window; // the dialogs sit on it; the page bar starts as its child
    QTabBar& tabs;   // TabControl1: tab 0 the data list, tab 1 the results
    FileTray& list;  // FileTray, shared with the data list
    ExplanationViewer& viewer;
    NIFTYInspector& inspector;
    StatusPanels& status;
};

// What the search asks of the rest of the window; all must be set.
struct SearchHooks {
    // The data list's rows from the open listing (fillDataList), or none (emptyDataList).
    std::function<void()> fillDataList;
    std::function<void()> emptyDataList;
    // The colours and font of the search list (window slot 2) on FileTray.
    std::function<void()> applyResultStyle;
    // FileTray's rows were replaced: the selection handled last and the file name shown in
    // status panel 2 belonged to rows that are gone.
    std::function<void()> rowsReplaced;
    // Closes the explanation viewer when it is open.
    std::function<void()> closeViewer;
    // The help at a topic (the criteria dialog's help button).
    std::function<void(const QString& topic)> showHelp;
};

class SearchPresenter final : public QObject {
    Q_OBJECT
public:
    // The index of the result tab, "検索", in TabControl1.
    static constexpr int ResultTab = 1;

    // Builds the page bar and binds Find, NextTab and PreviousTab; `own` holds "PageOffset"
    // and the criteria dialog's options, `workers` runs the searches. The window is the parent.
    SearchPresenter(ListingSession& session, CommandSet& commands, settings::Settings& own, Prompt& prompt,
                    WorkerPool& workers, const SearchWidgets& widgets, SearchHooks hooks);

    // PageContPanel, hidden at the start, for the window to place between the tabs and the list.
    QWidget* pageBar() const { return pageBar_; }

    // Starts a search over copies of `criteria` and `range` (a narrowing one re-tests the hits
    // shown); its end shows page 1 of its hits. Refused, with a beep, while a search runs.
    void startSearch(const SearchCriteria& criteria, const SearchRange& range);
    // True from startSearch until the window has taken the hits over.
    bool searchRunning() const;
    // Reads "PageOffset" again and renames the page buttons: at the start, and after the
    // settings dialog saved. A result page on show is shown again for a new size.
    void readPageSize();
    // Fills FileTray with a page of the hits (or all of them), with the page bar and status
    // panels to match; refused while a search runs.
    void showResultPage(PageMove mode);
    // True while TabControl1 shows the results.
    bool resultTabShown() const;
    // The list shows the listing again: tab 0 selected without running the tab change, the
    // page bar hidden.
    void showDataListTab();
    // A hit found through its explanation: the capture that matched, the text marked; false
    // when there is none to show.
    bool showHitExplanation(const DataRecord& hit);
    // The criteria dialog goes (writing its options) before the object tree it refers to.
    void destroySearchControl();

private:
    void buildPageBar(QWidget& window);
    // Find1 and FindButton: Tidewire's tree when not read yet, the criteria dialog, the search.
    void openFind();
    // The worker has ended: its hits replace the shown ones and page 1 shows.
    void searchFinished();
    void showAllHits();
    // The tab bar's change to `index`, decided on the tab left.
    void tabChanged(int index);
    // Page1 / Page2: the next / previous tab, wrapping.
    void nextTab();
    void previousTab();
    void stepTab(int step);
    // Says in the status bar what a running search refuses.
    void sayRefusedWhileSearching();

    ListingSession& session_;
    settings::Settings& own_;
    Prompt& prompt_;
    QWidget& window_;
    QTabBar& tabs_;
    FileTray& list_;
    ExplanationViewer& viewer_;
    NIFTYInspector& inspector_;
    StatusPanels& status_;
    SearchHooks hooks_;

    QWidget* pageBar_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* showAllButton_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    SearchDlgHost* searchDlgHost_ = nullptr;
    SearchCommandLock* lock_ = nullptr;
    // Created by the first Find, kept for the run (a child of the window).
    TSearchControl* searchControl_ = nullptr;
};

} // namespace qm
