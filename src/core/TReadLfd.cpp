#include "TReadLfd.h"

#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace qm {

namespace {

// How long the worker gathers blocks before handing them over.
constexpr qint64 BatchMilliseconds = 25;
// The copy reaches a little past the offset limit, so that the answer line of a block ending
// just below it is still read whole.
constexpr qint64 CopySlack = 1 << 20;

// Bytes per copy step: the scan may read each step's bytes as soon as they are in the copy.
constexpr qint64 CopyChunk = 1 << 20;

// One step of an in-kernel copy from `in` at `from` to the end of `out`, which saves the
// round trip of every byte through a user-space buffer: the bytes copied (0 at the end of
// `in`), or −1 when the kernel cannot do it for these files (another file system, an old
// kernel).
qint64 kernelCopyStep(QFile& in, QFileDevice& out, qint64 from, qint64 length)
{
#ifdef Q_OS_LINUX
    loff_t offset = from;
    for (;;) {
        const ssize_t n = ::copy_file_range(in.handle(), &offset, out.handle(), nullptr,
                                            size_t(length), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
#else
    Q_UNUSED(in);
    Q_UNUSED(out);
    Q_UNUSED(from);
    Q_UNUSED(length);
    return -1;
#endif
}

// The private copy, made by a job of its own while the scan reads the bytes already copied.
// The scan waits in available() only when it has caught up with the copy.
class BackgroundCopy final {
public:
    // `in` and `out` are open; the first `wanted` bytes of `in` are copied (fewer when it
    // shrinks). Both files belong to the copying job until finish(). Throws std::system_error
    // when the pool has no thread to give.
    BackgroundCopy(WorkerPool& workers, QFile& in, QFileDevice& out, qint64 wanted,
                   const std::atomic<bool>& stop)
        : in_(in), out_(out), wanted_(wanted), stop_(stop), job_(workers.start([this] { run(); }))
    {
    }
    ~BackgroundCopy() { abandon_.store(true, std::memory_order_relaxed); } // job_ waits
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;

    // Bytes of the copy readable from `offset` on, waiting until there are some; 0 when the
    // copy ends at `offset`.
    qint64 available(qint64 offset)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return copied_ > offset || done_; });
        return std::max<qint64>(0, copied_ - offset);
    }
    // Ends the copy early (when the scan ended first) and waits for its job.
    void finish()
    {
        abandon_.store(true, std::memory_order_relaxed);
        job_.join();
    }
    // After finish(): the bytes in the copy, and whether writing it failed.
    qint64 copied() const { return copied_; }
    bool writeFailed() const { return writeFailed_; }
    // After finish(): the read error that ended the copy (empty when none).
    const QString& error() const { return error_; }

private:
    bool goOn() const
    {
        return !stop_.load(std::memory_order_relaxed) && !abandon_.load(std::memory_order_relaxed);
    }
    void publish(qint64 copied)
    {
        {
            std::lock_guard lock(mutex_);
            copied_ = copied;
        }
        changed_.notify_all();
    }
    void run()
    {
        // Whatever ends the copy, the scan waiting in available() must learn that it ended.
        try {
            writeFailed_ = !copy();
        } catch (const CommandError& e) {
            error_ = e.text();
        } catch (const std::exception& e) {
            error_ = QString::fromLocal8Bit(e.what());
        }
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }
    // False when the copy could not be written. An unreadable source throws FileError.
    bool copy()
    {
        qint64 copied = 0;
        bool kernel = true;
        std::vector<char> buffer;
        while (copied < wanted_ && goOn()) {
            const qint64 step = std::min(CopyChunk, wanted_ - copied);
            qint64 n = kernel ? kernelCopyStep(in_, out_, copied, step) : -1;
            if (n < 0 && kernel) {
                // Read and write from here on; both files are positioned where the kernel
                // copy left off.
                kernel = false;
                if (!in_.seek(copied) || !out_.seek(copied))
                    return false;
                buffer.resize(size_t(CopyChunk));
            }
            if (!kernel) {
                n = in_.read(buffer.data(), step);
                if (n < 0)
                    throw FileError::cannotRead(in_.fileName(), fileErrorText(in_));
                if (n > 0 && (out_.write(buffer.data(), n) != n || !out_.flush()))
                    return false;
            }
            if (n == 0)
                break; // shrank while being copied
            copied += n;
            publish(copied);
        }
        return true;
    }

    QFile& in_;
    QFileDevice& out_;
    const qint64 wanted_;
    const std::atomic<bool>& stop_;
    std::atomic<bool> abandon_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    qint64 copied_ = 0;
    bool done_ = false;
    bool writeFailed_ = false;
    QString error_;
    WorkerJob job_; // last: starts when everything above is set up, and is gone first
};

} // namespace

TReadLfd::TReadLfd(WorkerPool& workers, DataTable& table, QString explanationPath,
                   ExplanationReaderHooks hooks, QObject* parent)
    : QObject(parent),
      workers_(workers),
      table_(table),
      path_(std::move(explanationPath)),
      hooks_(std::move(hooks))
{
}

TReadLfd::~TReadLfd()
{
    if (running_) {
        hooksEnabled_ = false;
        requestStop();
        workers_.serveHandBacks(this, [this] { return !running_; });
    }
}

QString TReadLfd::privateTemporaryFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        const QString folder = cache + QStringLiteral("/Orrin/Quillmap");
        if (QDir().mkpath(folder)
            && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner))
            return folder;
    }
    return QDir::tempPath();
}

void TReadLfd::start()
{
    if (started_)
        return;
    started_ = true;
    index_ = ExplanationNameIndex(table_);
    if (tempFolder_.isEmpty())
        tempFolder_ = privateTemporaryFolder();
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
    QFile source(path_);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError::cannotOpen(path_, fileErrorText(source));
    // The size when the reading starts: what Tidewire appends meanwhile is read next time.
    const qint64 wanted = std::min(source.size(), offsetLimit_ + CopySlack);

    QElapsedTimer since;
    since.start();
    const auto scan = [&](TextReader& in, qint64 total) {
        ExplanationScanOptions options;
        options.total = total;
        options.offsetLimit = offsetLimit_;
        options.stop = &stop_;
        const ExplanationScanResult r = scanExplanations(
            in, index_, options, [&](int percent) { batch.percent = percent; },
            [&](const ExplanationBlock& block) {
                batch.blocks.push_back(block);
                if (since.elapsed() >= BatchMilliseconds) {
                    handOver(batch);
                    since.restart();
                }
            });
        result.blocks = r.blocks;
        result.offsetLimitReached = r.offsetLimitReached;
        result.stopped = r.stopped || stop_.load(std::memory_order_relaxed);
    };
    const auto scanSource = [&] {
        result.fromCopy = false;
        TextReader in(path_);
        scan(in, in.size());
    };

    // Deleted on return, before the completion runs.
    QTemporaryFile copy(tempFolder_ + QStringLiteral("/lfd-XXXXXX.tmp"));
    if (!copy.open()) {
        scanSource();
        return;
    }
    result.fromCopy = true;
    const QString copyName = copy.fileName();
    BackgroundCopy copier(workers_, source, copy, wanted, stop_);
    {
        TextReader in(copyName);
        in.setSupply([&](qint64 offset) { return copier.available(offset); });
        scan(in, wanted);
    }
    copier.finish();
    if (!copier.error().isEmpty()) {
        result.error = copier.error();
    } else if (copier.writeFailed()) {
        if (copier.copied() == 0 && !result.stopped) {
            scanSource(); // nothing was read from the copy yet
        } else {
            result.error = FileError::cannotWrite(copyName, fileErrorText(copy)).text();
        }
    }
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
