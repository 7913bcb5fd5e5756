#pragma once
// The explanation reader: a job on the program's WorkerPool that reads a listing's explanation
// file, up to its size at the start, in one pass and links its blocks to the records of the
// open listing. No copy is made: Tidewire only appends to the file, so the bytes read keep the
// offsets that the viewer and the organizer later use in the file itself.
//
// Contract with the window (all calls on the user-interface thread, which owns the table):
// - The worker never writes a record itself. It hands each batch of finished blocks to the
//   user-interface thread and waits; that thread writes the records (ExplStart and ExplEnd
//   together, so a reader there never sees half a range) and runs UpdateRecordRow per block.
//   The worker reads nothing of the table either: the names are indexed in start().
// - Batches and the completion are handed back through the pool (WorkerPool::handBack): the
//   window's event loop runs them, or wait() while it blocks. Batches are grouped by time (a few tens of milliseconds), so a large file costs few
//   round trips and the window stays responsive.
// - ReaderRunning() is true from start() until the worker has ended; it is cleared just before the completion ReaderFinished runs, exactly once. The
//   listing must not be switched, written or released while it is set.
// - Closing the window: requestStop() then wait(); the records keep what was read so far.
// - To release the reader from its completion, use deleteLater(). Destroying a running reader
//   stops and waits for it and runs no hook.
#include "DataTable.h"
#include "ExplanationReader.h"

#include "platform/WorkerPool.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

struct ExplanationReadResult {
    int blocks = 0;                  // blocks linked to records
    bool offsetLimitReached = false; // the file goes past 2 GiB; the blocks beyond were not read
    bool stopped = false;            // ended early by requestStop()
    // A read error ended the reading (FileError text); the records keep what was read.
    QString error;
};

// The window's side of the reader; each runs on the user-interface thread.
struct ExplanationReaderHooks {
    std::function<void(int slot)> UpdateRecordRow;                    // after the record in `slot` changed
    std::function<void(int percent)> ReportProgress;                  // 0 … 100, only when it changed
    std::function<void(const ExplanationReadResult&)> ReaderFinished; // once, at the end
};

class TReadLfd final : public QObject {
    Q_OBJECT
public:
    // `workers` and `table` must outlive the reader. The hooks are set before the worker starts.
    TReadLfd(WorkerPool& workers, DataTable& table, QString explanationPath, ExplanationReaderHooks hooks,
             QObject* parent = nullptr);
    // Stops and waits when still running; the records are written, no hook runs.
    ~TReadLfd() override;
    TReadLfd(const TReadLfd&) = delete;
    TReadLfd& operator=(const TReadLfd&) = delete;

    // Indexes the record names, sets ReaderRunning and starts the worker. Once only. Throws
    // std::system_error, leaving the reader not running, when the pool has no thread to give.
    void start();
    // Set from start() until the reader has ended, cleared before ReaderFinished runs.
    bool ReaderRunning() const { return running_; }
    // Asks the reader to end after the block it is on (for closing the window).
    void requestStop();
    // Blocks until the reader has ended, handing over its batches meanwhile, then runs the
    // completion (unless it already ran). Does nothing when not running.
    void wait();

    // Highest offset a block may reach; offsets live in 32-bit fields (tests lower it).
    void setOffsetLimit(qint64 limit) { offsetLimit_ = limit; }

private:
    struct Batch {
        std::vector<ExplanationBlock> blocks;
        int percent = -1;
    };
    void run();                                             // worker thread
    void read(ExplanationReadResult& result, Batch& batch); // worker thread: the scan
    void handOver(Batch& batch);                            // worker thread: waits until the batch is applied
    void serve(const Batch& batch);                         // user-interface thread
    void finish(const ExplanationReadResult& result);       // user-interface thread
    void apply(const Batch& batch);                         // user-interface thread

    WorkerPool& workers_;
    DataTable& table_;
    const QString path_;
    ExplanationReaderHooks hooks_;
    qint64 offsetLimit_ = INT32_MAX;
    ExplanationNameIndex index_; // worker thread
    bool running_ = false;
    bool started_ = false;
    bool serving_ = false;     // a batch is being applied (its hooks run)
    bool hooksEnabled_ = true; // off while the destructor waits: the window may be half gone
    int lastPercent_ = -1;
    std::atomic<bool> stop_{false};

    std::mutex mutex_;
    std::condition_variable applied_;
    bool batchApplied_ = true; // the worker waits for it after each hand-over

    WorkerJob job_; // last: gone first, once the worker has returned
};

} // namespace qm
