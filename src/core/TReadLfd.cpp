#include "TReadLfd.h"

#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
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

// Chunk of one in-kernel copy call: small enough that a stop request is seen quickly.
constexpr qint64 KernelCopyChunk = 8 << 20;

// Copies [copied, wanted) of `in` to `out` inside the kernel, which saves the round trip of
// every byte through a user-space buffer. False when the kernel cannot do it for these files
// (another file system, an old kernel); `copied` then tells how far it got, and the caller
// goes on with read and write.
bool kernelCopy(QFile& in, QFileDevice& out, qint64 wanted, const std::atomic<bool>& stop,
                qint64& copied)
{
#ifdef Q_OS_LINUX
    loff_t from = copied;
    while (copied < wanted && !stop.load(std::memory_order_relaxed)) {
        const ssize_t n = ::copy_file_range(in.handle(), &from, out.handle(), nullptr,
                                            size_t(std::min(KernelCopyChunk, wanted - copied)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // shrank while being copied
        copied += n;
    }
    return true;
#else
    Q_UNUSED(in);
    Q_UNUSED(out);
    Q_UNUSED(wanted);
    Q_UNUSED(stop);
    Q_UNUSED(copied);
    return false;
#endif
}

// Copies at most `limit` bytes of `source` into `copy`; false when the copy could not be
// written (the caller then reads the file itself). An unreadable source throws FileError.
// A stop request ends the copy early (the caller checks the flag).
bool copyExplanation(const QString& source, QTemporaryFile& copy, qint64 limit,
                     const std::atomic<bool>& stop, qint64& copied)
{
    // Unbuffered on both sides: the kernel copy works on the descriptors, and the loop below
    // reads and writes in large blocks anyway.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError::cannotOpen(source, in.errorString());
    if (!copy.open())
        return false;
    // The size when the reading starts: what Tidewire appends meanwhile is read next time.
    const qint64 wanted = std::min(in.size(), limit);
    copied = 0;
    if (kernelCopy(in, copy, wanted, stop, copied))
        return true;
    if (!in.seek(copied) || !copy.seek(copied))
        return false;
    std::vector<char> buffer(1 << 20);
    while (copied < wanted && !stop.load(std::memory_order_relaxed)) {
        const qint64 n = in.read(buffer.data(), std::min<qint64>(qint64(buffer.size()), wanted - copied));
        if (n < 0)
            throw FileError::cannotRead(source, in.errorString());
        if (n == 0)
            break; // shrank while being copied
        if (copy.write(buffer.data(), n) != n)
            return false;
        copied += n;
    }
    return copy.flush();
}

} // namespace

TReadLfd::TReadLfd(DataTable& table, QString explanationPath, ExplanationReaderHooks hooks,
                   QObject* parent)
    : QObject(parent), table_(table), path_(std::move(explanationPath)), hooks_(std::move(hooks))
{
}

TReadLfd::~TReadLfd()
{
    if (running_) {
        hooksEnabled_ = false;
        requestStop();
        waitForWorker();
        running_ = false;
    }
    if (thread_)
        thread_->wait();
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
    thread_.reset(QThread::create([this] { run(); }));
    thread_->start();
}

void TReadLfd::requestStop() { stop_.store(true, std::memory_order_relaxed); }

void TReadLfd::wait()
{
    if (!running_)
        return;
    {
        std::lock_guard lock(mutex_);
        if (handover_ == Handover::Serving)
            return; // called from a hook: the worker waits for that hook to return
    }
    waitForWorker();
    finish();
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
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        workerDone_ = true;
    }
    changed_.notify_all();
    QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
}

void TReadLfd::read(ExplanationReadResult& result, Batch& batch)
{
    QTemporaryFile copy(tempFolder_ + QStringLiteral("/lfd-XXXXXX.tmp"));
    qint64 total = 0;
    result.fromCopy = copyExplanation(path_, copy, offsetLimit_ + CopySlack, stop_, total);
    if (stop_.load(std::memory_order_relaxed)) {
        result.stopped = true;
        return;
    }
    TextReader in(result.fromCopy ? copy.fileName() : path_);
    if (!result.fromCopy)
        total = in.size();

    ExplanationScanOptions options;
    options.total = total;
    options.offsetLimit = offsetLimit_;
    options.stop = &stop_;
    QElapsedTimer since;
    since.start();
    const ExplanationScanResult scan = scanExplanations(
        in, index_, options, [&](int percent) { batch.percent = percent; },
        [&](const ExplanationBlock& block) {
            batch.blocks.push_back(block);
            if (since.elapsed() >= BatchMilliseconds) {
                handOver(batch);
                since.restart();
            }
        });
    result.blocks = scan.blocks;
    result.offsetLimitReached = scan.offsetLimitReached;
    result.stopped = scan.stopped;
    // The copy is closed and deleted on return, before the completion runs.
}

void TReadLfd::handOver(Batch& batch)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(batch);
        handover_ = Handover::Pending;
    }
    changed_.notify_all();
    QMetaObject::invokeMethod(this, [this] { serve(); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handover_ == Handover::Idle; });
    batch = Batch{};
}

void TReadLfd::serve()
{
    Batch batch;
    {
        std::lock_guard lock(mutex_);
        if (handover_ != Handover::Pending)
            return;
        batch = std::move(pending_);
        handover_ = Handover::Serving;
    }
    // The worker waits until this is done, also when a hook throws.
    struct Release {
        TReadLfd* self;
        ~Release()
        {
            {
                std::lock_guard lock(self->mutex_);
                self->handover_ = Handover::Idle;
            }
            self->changed_.notify_all();
        }
    } release{this};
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

void TReadLfd::waitForWorker()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return handover_ == Handover::Pending || workerDone_; });
        if (handover_ != Handover::Pending)
            return;
        lock.unlock();
        serve();
    }
}

void TReadLfd::finish()
{
    if (!running_)
        return;
    {
        std::lock_guard lock(mutex_);
        if (!workerDone_)
            return;
    }
    thread_->wait();
    running_ = false;
    if (!hooksEnabled_ || !hooks_.ReaderFinished)
        return;
    // Locals: the hook may release this reader (deleteLater is the safe way to do it).
    const auto done = hooks_.ReaderFinished;
    const ExplanationReadResult result = result_;
    done(result);
}

} // namespace qm
