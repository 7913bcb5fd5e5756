#include "SearchSession.h"

#include "platform/WorkerPool.h"

namespace qm {

SearchSession::SearchSession(WorkerPool& workers, QObject* parent)
    : QObject(parent),
      workers_(workers),
      hits_(std::make_unique<HitList>())
{}

SearchSession::~SearchSession()
{
    if (running_) {
        running_->exec->requestStop();
        running_->exec->wait(); // what it threw is of no use any more
    }
}

bool SearchSession::start(const SearchCriteria& criteria, const SearchRange& range, SearchingDialogHost* host)
{
    if (running_)
        return false;
    criteria_ = criteria;
    range_ = range;
    if (criteria_.UseRegex)
        regex_.LoadRegexLibrary(); // without it a pattern matches nothing
    auto run = std::make_unique<Running>();
    run->exec = std::make_unique<TSearchExec>(workers_, criteria_, range_, run->hits, &regex_, host);
    // The search is given a plain pointer to the shown list, so hits_ must stay in place until
    // takeFinished has waited for the worker.
    if (criteria_.Narrow)
        run->exec->narrowFrom(hits_.get());
    // Queued once more: a receiver of `finished` may release the search, which still emits it.
    connect(run->exec.get(), &TSearchExec::finished, this, &SearchSession::workerEnded, Qt::QueuedConnection);
    run->exec->start(); // throws before anything runs
    // Set only after a successful start, so a throw leaves no run behind and a later start is
    // still accepted.
    running_ = std::move(run);
    return true;
}

void SearchSession::requestStop()
{
    if (running_)
        running_->exec->requestStop();
}

SearchProgress SearchSession::progress() const { return running_ ? running_->exec->progress() : SearchProgress{}; }

void SearchSession::workerEnded()
{
    if (!running_ || running_->ended)
        return;
    running_->ended = true;
    emit finished();
}

std::unique_ptr<HitList> SearchSession::takeFinished()
{
    if (!running_ || !running_->ended)
        return nullptr;
    TSearchExec& exec = *running_->exec;
    failure_ = nullptr;
    try {
        exec.wait();
    } catch (...) {
        failure_ = std::current_exception();
    }
    stoppedEarly_ = exec.stoppedEarly();
    const SearchProgress read = exec.progress();
    outcome_.narrowing = criteria_.Narrow;
    outcome_.logsRead = read.logsRead;
    outcome_.logsTotal = read.logsTotal;
    // A stop that came after the last log was read changed nothing.
    outcome_.stopped = stoppedEarly_ && (criteria_.Narrow || read.logsRead < read.logsTotal);
    outcome_.full = exec.stoppedAtLimit();

    auto fresh = std::make_unique<HitList>();
    auto previous = std::make_unique<HitList>();
    if (criteria_.Narrow) {
        std::vector<std::unique_ptr<DataRecord>> old = hits_->takeAll();
        const std::vector<int>& kept = exec.keptPositions();
        const auto& explained = exec.keptExplanations(); // empty without an explanation text
        for (size_t i = 0; i < kept.size(); ++i) {
            std::unique_ptr<DataRecord>& record = old[static_cast<size_t>(kept[i] - 1)];
            if (i < explained.size())
                record->ExplanationMatch = explained[i];
            fresh->append(std::move(record));
        }
        for (std::unique_ptr<DataRecord>& record : old)
            if (record)
                previous->append(std::move(record));
    } else {
        for (std::unique_ptr<DataRecord>& record : running_->hits.takeAll())
            fresh->append(std::move(record));
        previous = std::move(hits_);
    }
    hits_ = std::move(fresh);
    running_.reset();
    keepReserved(*previous);
    // A narrowing search without an explanation text keeps the matches the hits carry.
    if (!criteria_.ExplanationText.isEmpty())
        explained_ = criteria_;
    else if (!criteria_.Narrow)
        explained_.reset();
    return previous;
}

void SearchSession::keepReserved(HitList& dropped)
{
    // A reservation shown by its mark is the user's work: it goes with the next flush, not
    // with the hits that no view shows any more. Flushed ones leave the list on the way.
    std::vector<std::unique_ptr<DataRecord>> kept = leftovers_.takeAll();
    std::vector<std::unique_ptr<DataRecord>> others = dropped.takeAll();
    for (auto* from : {&kept, &others})
        for (std::unique_ptr<DataRecord>& record : *from) {
            if (record->reservation) {
                record->ListItem = -1;
                leftovers_.append(std::move(record));
            } else if (from == &others) {
                dropped.append(std::move(record));
            }
        }
}

std::optional<HitExplanation> SearchSession::hitExplanation(const DataRecord& hit)
{
    std::unique_ptr<RegexPattern> pattern;
    if (explained_ && explained_->UseRegex)
        pattern = regex_.compile(explained_->ExplanationText, explained_->Fuzzy);
    return readHitExplanation(hit, explained_ ? &*explained_ : nullptr, pattern.get());
}

} // namespace qm
