#pragma once
// The window's search, without a window: the hits shown, the criteria and range of the last
// search, the paging, and one running search at a time.
//
// A running search never touches the hits the result view shows: it fills a new hit list, and
// the old one goes only when the view has let go of it (takeFinished). A narrowing search reads
// the shown hits (their listed fields only, which nobody changes) and names the ones it keeps;
// takeFinished moves those into the new list, reservations and all.
#include "ResultPaging.h"

#include "search/HitExplanation.h"
#include "search/HitList.h"
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"
#include "search/TSearchExec.h"

#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class SearchingDialogHost;
class WorkerPool;

class SearchSession final : public QObject {
    Q_OBJECT
public:
    // `workers` outlives the session.
    explicit SearchSession(WorkerPool& workers, QObject* parent = nullptr);
    // Stops a running search and waits for it.
    ~SearchSession() override;
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // The hits of the last finished search (the ones the result view shows).
    HitList& hitList() { return *hits_; }
    const HitList& hitList() const { return *hits_; }
    // The hit lists whose reservations a flush writes, in that order: the hits no longer shown
    // (a later search replaced them, or a narrowing one left them out) whose reservations
    // wait, in the order they left, then hitList().
    std::vector<HitList*> reservationHitLists() { return {&leftovers_, hits_.get()}; }
    ResultPaging& paging() { return paging_; }
    const ResultPaging& paging() const { return paging_; }
    // The regular-expression library the searches use (loaded on the first search that needs it).
    RegexLibrary& regex() { return regex_; }
    // The criteria and range of the last search started.
    const SearchCriteria& criteria() const { return criteria_; }
    const SearchRange& range() const { return range_; }

    // From start() until takeFinished().
    bool isRunning() const { return running_ != nullptr; }
    // Starts a search over copies of `criteria` and `range` into a new hit list; `host` (may
    // be null) shows the searching dialog. False when a search runs already. Throws
    // std::system_error when the pool has no thread to give (nothing is started).
    bool start(const SearchCriteria& criteria, const SearchRange& range, SearchingDialogHost* host);
    // Asks the running search to end soon with the hits found so far.
    void requestStop();
    // How far the running search has come (zeros when none runs).
    SearchProgress progress() const;

    // After `finished`: the new hits become hitList(). Returns the records of the old list that
    // the new one does not hold, for the caller to release once nothing shows them; those with
    // a pending reservation stay for the flush (reservationHitLists) instead. Null when no finished search
    // waits.
    std::unique_ptr<HitList> takeFinished();
    // What the viewer shows for a shown hit found through its explanation (see
    // readHitExplanation), the text marked as the search that found it looked for it. Read
    // errors throw FileError.
    std::optional<HitExplanation> hitExplanation(const DataRecord& hit);
    // What the last taken search threw (null when nothing); the hits found until then count.
    std::exception_ptr lastFailure() const { return failure_; }
    // True when the last taken search ended early because it was asked to.
    bool lastStoppedEarly() const { return stoppedEarly_; }
    // How the last taken search ended: stopped before the end of its range, and how far it read.
    const SearchOutcome& lastOutcome() const { return outcome_; }

signals:
    // The running search has ended (on this object's thread, once its worker has returned).
    void finished();

private:
    void workerEnded();
    // Moves the records of `dropped` that hold a reservation to the leftovers.
    void keepReserved(HitList& dropped);

    WorkerPool& workers_;
    std::unique_ptr<HitList> hits_;
    HitList leftovers_;
    ResultPaging paging_;
    RegexLibrary regex_;
    SearchCriteria criteria_;
    SearchRange range_;
    // The running search: its own hit list, and the worker after it, so the worker goes first.
    struct Running {
        HitList hits;
        std::unique_ptr<TSearchExec> exec;
        bool ended = false;
    };
    std::unique_ptr<Running> running_;
    std::exception_ptr failure_;
    bool stoppedEarly_ = false;
    SearchOutcome outcome_;
    // The criteria of the search whose explanation matches the shown hits carry.
    std::optional<SearchCriteria> explained_;
};

} // namespace qm
