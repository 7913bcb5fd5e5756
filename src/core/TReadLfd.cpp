#include "TReadLfd.h"

#include "platform/BlockLineReader.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qm {

namespace {

// How long the worker gathers blocks before handing them over.
constexpr qint64 BatchMilliseconds = 25;
constexpr size_t ClockEvery = 16;
constexpr size_t BatchReserve = 1024;
// The reading reaches a little past the offset limit, so that the answer line of a block
// ending just below it is still read whole.
constexpr qint64 ReadSlack = 1 << 20;

} // namespace

TReadLfd::TReadLfd(WorkerPool& workers, DataTable& table, QString explanationPath, ExplanationReaderHooks hooks,
                   QObject* parent)
    : QObject(parent),
      workers_(workers),
      table_(table),
      path_(std::move(explanationPath)),
      hooks_(std::move(hooks))
{}

TReadLfd::~TReadLfd()
{
    if (running_) {
        hooksEnabled_ = false;
        requestStop();
        workers_.serveHandBacks(this, [this] { return !running_; });
    }
}

void TReadLfd::start()
{
    if (started_)
        return;
    started_ = true;
    running_ = true;
    try {
        job_ = workers_.start([this] { run(); });
    } catch (...) {
        running_ = false;
        throw;
    }
}

void TReadLfd::requestStop() { stop_.store(true, std::memory_order_relaxed); }

void TReadLfd::wait()
{
    // From a hook the worker waits for that hook to return.
    if (!running_ || serving_)
        return;
    workers_.serveHandBacks(this, [this] { return !running_; });
}

void TReadLfd::run()
{
    ExplanationReadResult result;
    Batch batch;
    try {
        read(result, batch);
    } catch (const CommandError& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    if (!batch.blocks.empty() || batch.percent >= 0)
        handOver(batch);
    // The worker's last use of the reader.
    workers_.handBack(this, [this, result] { finish(result); });
}

void TReadLfd::read(ExplanationReadResult& result, Batch& batch)
{
    // Built here, not in start(): on a big listing it takes milliseconds the window's thread
    // needs for its first paint. The names do not change while the reader runs.
    index_ = ExplanationNameIndex(table_);
    // The file itself, up to its size when the reading starts: Tidewire only appends to it, so
    // those bytes stay as they are, and what it appends meanwhile is read next time.
    BlockLineReader in(path_, offsetLimit_ + ReadSlack);
    QElapsedTimer since;
    since.start();
    ExplanationScanOptions options;
    options.total = std::min(in.fileSize(), offsetLimit_ + ReadSlack);
    options.offsetLimit = offsetLimit_;
    options.stop = &stop_;
    const ExplanationScanResult r = scanExplanations(
        in, index_, options, [&](int percent) { batch.percent = percent; },
        [&](const ExplanationBlock& block) {
            if (batch.blocks.empty())
                batch.blocks.reserve(BatchReserve);
            batch.blocks.push_back(block);
            // The clock is read every few blocks: a block costs less than reading it.
            if (batch.blocks.size() % ClockEvery == 0 && since.elapsed() >= BatchMilliseconds) {
                handOver(batch);
                since.restart();
            }
        });
    result.blocks = r.blocks;
    result.offsetLimitReached = r.offsetLimitReached;
    result.stopped = r.stopped || stop_.load(std::memory_order_relaxed);
}

void TReadLfd::handOver(Batch& batch)
{
    {
        std::lock_guard lock(mutex_);
        batchApplied_ = false;
    }
    workers_.handBack(this, [this, handed = std::move(batch)] { serve(handed); });
    std::unique_lock lock(mutex_);
    applied_.wait(lock, [this] { return batchApplied_; });
    batch = Batch{};
}

void TReadLfd::serve(const Batch& batch)
{
    // The worker waits until this is done, also when a hook throws.
    struct Release {
        TReadLfd* self;
        ~Release()
        {
            self->serving_ = false;
            {
                std::lock_guard lock(self->mutex_);
                self->batchApplied_ = true;
            }
            self->applied_.notify_all();
        }
    } release{this};
    serving_ = true;
    apply(batch);
}

void TReadLfd::apply(const Batch& batch)
{
    for (const ExplanationBlock& block : batch.blocks) {
        DataRecord* record = table_.at(block.slot);
        if (!record)
            continue;
        applyExplanationBlock(*record, block);
        if (hooksEnabled_ && hooks_.UpdateRecordRow)
            hooks_.UpdateRecordRow(block.slot);
    }
    if (batch.percent >= 0 && batch.percent != lastPercent_) {
        lastPercent_ = batch.percent;
        if (hooksEnabled_ && hooks_.ReportProgress)
            hooks_.ReportProgress(batch.percent);
    }
}

void TReadLfd::finish(const ExplanationReadResult& result)
{
    if (!running_)
        return;
    job_.join(); // its last steps after this hand-back are short
    running_ = false;
    if (!hooksEnabled_ || !hooks_.ReaderFinished)
        return;
    // A local: the hook may release this reader (deleteLater is the safe way to do it).
    const auto done = hooks_.ReaderFinished;
    done(result);
}

} // namespace qm
