#pragma once
// The explanation reader: a job on the program's WorkerPool that reads a private copy of a
// listing's explanation file and links its blocks to the records of the open listing. The copy
// is made by a second job while the reader follows it, so the file's bytes are read about once.
//
// Contract with the window (all calls on the user-interface thread, which owns the table):
// - The worker never writes a record itself. It hands each batch of finished blocks to the
//   user-interface thread and waits; that thread writes the records (ExplStart and ExplEnd
//   together, so a reader there never sees half a range) and runs UpdateRecordRow per block.
//   The worker reads nothing of the table either: the names are indexed in start().
// - Batches and the completion are handed back through the pool (WorkerPool::handBack): the
//   window's event loop runs them, or wait() while it blocks. Batches are grouped by time (a few tens of milliseconds), so a large file costs few
//   round trips and the window stays responsive.
// - ReaderRunning() is true from start() until the worker has ended (the copy is deleted by
//   then); it is cleared just before the completion ReaderFinished runs, exactly once. The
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
    bool fromCopy = false;           // read from the private copy (else from the file itself)
    bool offsetLimitReached = false; // the file goes past 2 GiB; the blocks beyond were not read
    bool stopped = false;            // ended early by requestStop()
    // A read error ended the reading, or the private copy could not be written past the
    // blocks read so far (FileError text); the records keep what was read.
    QString error;
};

// The window's side of the reader; each runs on the user-interface thread.
struct ExplanationReaderHooks {
    std::function<void(int slot)> UpdateRecordRow; // after the record in `slot` changed
    std::function<void(int percent)> ReportProgress; // 0 … 100, only when it changed
    std::function<void(const ExplanationReadResult&)> ReaderFinished; // once, at the end
};

class TReadLfd final : public QObject {
    Q_OBJECT
public:
    // `workers` and `table` must outlive the reader. The hooks are set before the worker starts.
    TReadLfd(WorkerPool& workers, DataTable& table, QString explanationPath,
             ExplanationReaderHooks hooks, QObject* parent = nullptr);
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

    // Folder for the temporary copy (default: privateTemporaryFolder()).
    void setTemporaryFolder(const QString& folder) { tempFolder_ = folder; }
    // Highest offset a block may reach; offsets live in 32-bit fields (tests lower it).
    void setOffsetLimit(qint64 limit) { offsetLimit_ = limit; }
    // A per-user folder for temporary copies: "Orrin/Quillmap" under the user's cache folder
    // (owner-only), else the system's temporary folder.
    static QString privateTemporaryFolder();

private:
    struct Batch {
        std::vector<ExplanationBlock> blocks;
        int percent = -1;
    };
    void run();                       // worker thread
    void read(ExplanationReadResult& result, Batch& batch); // worker thread: copy, scan
    void handOver(Batch& batch);      // worker thread: waits until the batch is applied
    void serve(const Batch& batch);   // user-interface thread
    void finish(const ExplanationReadResult& result); // user-interface thread
    void apply(const Batch& batch);   // user-interface thread

    WorkerPool& workers_;
    DataTable& table_;
    const QString path_;
    ExplanationReaderHooks hooks_;
    QString tempFolder_;
    qint64 offsetLimit_ = INT32_MAX;
    ExplanationNameIndex index_;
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
