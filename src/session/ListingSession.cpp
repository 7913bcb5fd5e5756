#include "ListingSession.h"

#include "ListingOriginals.h"
#include "ListingRescue.h"
#include "SessionView.h"

#include "comms/CommsContext.h"
#include "comms/CommsMessages.h"
#include "core/ExplanationFile.h"
#include "core/ListingFile.h"
#include "core/TReadLfd.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace qm {

namespace {

// Work that waits at the gate, one kind each.
enum GateKey : int { ActivationKey = int(comms::ActivateMessage), TerminationKey = -1 };

ListingReadOptions readOptions(const ListingContext& context)
{
    ListingReadOptions options;
    options.IsFileFindContext = context.IsFileFindContext;
    options.CurrentForumName = context.CurrentForumName;
    options.CurrentLibraryNo = context.CurrentLibraryNo;
    return options;
}

// The view's wait cursor for a scope.
class ViewWait final {
public:
    explicit ViewWait(SessionView& view) : view_(view) { view_.beginWait(); }
    ~ViewWait() { view_.endWait(); }
    ViewWait(const ViewWait&) = delete;
    ViewWait& operator=(const ViewWait&) = delete;

private:
    SessionView& view_;
};

bool sameListing(const ListingContext& a, const ListingContext& b)
{
    return a.CurrentLogFile == b.CurrentLogFile && a.CurrentForumName == b.CurrentForumName
        && a.CurrentLibraryNo == b.CurrentLibraryNo && a.IsFileFindContext == b.IsFileFindContext;
}

} // namespace

ListingSession::ListingSession(WorkerPool& workers, SessionView& view, Prompt& prompt, QObject* parent)
    : QObject(parent),
      workers_(workers),
      view_(view),
      prompt_(prompt),
      search_(workers)
{}

ListingSession::~ListingSession()
{
    // The reader's destructor stops it without running a hook: the view may be half gone.
    reader_.reset();
    table_.ReleaseDataTable();
}

// ---- the listing -------------------------------------------------------------------------------

void ListingSession::openListing()
{
    const QString path = context_.CurrentLogFile;
    if (!QFileInfo(path).isFile()) {
        prompt_.alert(BoxKind::Warning, QStringLiteral("ﾌｧｲﾙ\"") + path + QStringLiteral("が存在しません"));
        return;
    }
    // The reader expects an empty table; rows must not outlive the records they show.
    if (!table_.isEmpty())
        releaseTable();

    const ListingReadOptions options = readOptions(context_);
    ListingReadResult result;
    try {
        const ViewWait wait(view_);
        const auto readAhead = prefetch_.take(path, options, table_);
        result = readAhead ? *readAhead : ReadListing(path, table_, options);
    } catch (...) {
        // A half-read table would be written back over the user's file at close: drop it.
        releaseTable();
        throw;
    }
    if (result.formatError) {
        prompt_.beep(BeepKind::Warning);
        prompt_.message(BoxKind::Error, ListingFormatErrorText(path), BoxButtons::Ok);
        releaseTable();
        context_.CurrentLogFile.clear();
        context_.CurrentForumTitle.clear();
        return;
    }
    view_.fillDataList();
    if (result.count == 0)
        return;

    const QString explanationPath = ExplanationPathFor(path);
    if (QFileInfo(explanationPath).isFile()) {
        startReader(explanationPath);
        view_.listingOpened(false); // the first record shows when the reader finishes
        return;
    }
    view_.listingOpened(true);
}

void ListingSession::closeListing()
{
    flushReservations();
    if (table_.MaxDataNo() != 0)
        writeBackListing();
    releaseTable();
    view_.clearListingDisplay();
}

bool ListingSession::closeAtExit()
{
    stopReader();
    try {
        flushReservations();
    } catch (const std::exception& e) {
        // A failing flush does not keep the window open; the user hears what was not written.
        reportError(e);
    }
    if (table_.MaxDataNo() != 0 && !writeBackAtExit())
        return false;
    releaseTable();
    return true;
}

bool ListingSession::writeBackAtExit()
{
    QString failure;
    try {
        writeBackListing();
        return true;
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!terminationRequested_) {
        const auto choice =
            askAboutUnwrittenListing(prompt_, failure, context_.CurrentLogFile, table_, context_.IsFileFindContext,
                                     [this] { return terminationRequested_; });
        // A termination that came while the box was open takes the recovery file below.
        if (choice != UnwrittenListingChoice::Stay)
            return true;
        if (!terminationRequested_)
            return false;
    }
    // No one to ask: the listing goes where the user will find it, and the program ends.
    try {
        const QString kept = writeRecoveryFile(context_.CurrentLogFile, table_, context_.IsFileFindContext);
        qWarning("quillmap: %s\nquillmap: the listing was kept in %s", qPrintable(failure),
                 qPrintable(QDir::toNativeSeparators(kept)));
    } catch (const std::exception& e) {
        qWarning("quillmap: %s\nquillmap: nor could it be kept in a recovery file: %s; its changes are lost",
                 qPrintable(failure), qPrintable(failureText(e)));
    }
    return true;
}

void ListingSession::writeBackListing()
{
    if (table_.MaxDataNo() == 0)
        return;
    const QString& path = context_.CurrentLogFile;
    const QByteArray bytes = ListingBytes(path, table_, context_.IsFileFindContext);
    if (const auto kept = keepOriginalListing(path, bytes, context_.CurrentForumName, context_.CurrentLibraryNo))
        qWarning("quillmap: the listing as it was captured is kept in %s", qPrintable(QDir::toNativeSeparators(*kept)));
    WriteListingBytes(path, bytes);
}

void ListingSession::flushReservations()
{
    if (flushReservations_)
        flushReservations_();
}

void ListingSession::releaseTable()
{
    // The reader writes into the records: it ends before they go.
    stopReader();
    view_.emptyDataList();
    table_.ReleaseDataTable();
    explanationSizeRead_.reset();
}

// ---- the explanation reader --------------------------------------------------------------------

void ListingSession::startReader(const QString& explanationPath)
{
    ExplanationReaderHooks hooks;
    hooks.UpdateRecordRow = [this](int slot) { view_.recordChanged(slot); };
    hooks.ReportProgress = [this](int percent) { view_.readerProgress(percent); };
    hooks.ReaderFinished = [this, explanationPath](const ExplanationReadResult& result) {
        if (result.error.isEmpty() && !result.stopped && !result.offsetLimitReached)
            explanationSizeRead_ = QFileInfo(explanationPath).size();
        view_.readerFinished();
        if (!result.error.isEmpty())
            reportError(result.error);
    };
    explanationSizeRead_.reset();
    // A reader that finished earlier is done with; it goes before the next one starts.
    reader_ = std::make_unique<TReadLfd>(workers_, table_, explanationPath, std::move(hooks));
    reader_->start();
    view_.readerStarted(); // the reader's batches and completion come from the event loop
}

bool ListingSession::readerRunning() const { return reader_ && reader_->ReaderRunning(); }

void ListingSession::stopReader()
{
    if (!readerRunning())
        return;
    reader_->requestStop();
    reader_->wait();
}

// ---- the switches ------------------------------------------------------------------------------

void ListingSession::askFirstContext(const QStringList& arguments)
{
    firstContext_ = AskFirstContext(context_, arguments);
    if (!firstContext_ || !firstContext_->openListing)
        return;
    const ListingContext& chosen = firstContext_->context;
    prefetch_.start(workers_, chosen.CurrentLogFile, readOptions(chosen));
}

bool ListingSession::takeFirstContext(const QStringList& arguments)
{
    return FirstShowContext(*this, arguments, std::exchange(firstContext_, std::nullopt));
}

void ListingSession::markStarted()
{
    started_ = true;
    if (terminationRequested_)
        terminateWhenIdle();
}

void ListingSession::ActivateMessage()
{
    const ListingContext before = context_;
    ActivateMessageHandler(*this);
    view_.activated(!sameListing(before, context_));
}

BusAnswer ListingSession::receive(const BusMessage& message)
{
    // Every message that closes, writes back or reopens the listing goes through the gate.
    switch (message.number) {
    case comms::ActivateMessage: takeActivation(); return {1, {}};
    default: return {};
    }
}

void ListingSession::takeActivation()
{
    // Answered at once in every case: the second start or Tidewire must not wait on a box.
    if (windowClosed_ || terminationRequested_)
        return;
    gate_.runOrDefer(ActivationKey, [this] { runActivation(); });
}

void ListingSession::runActivation()
{
    // It may have waited for the very command that closed the window.
    if (windowClosed_ || terminationRequested_)
        return;
    runCommand([this] { ActivateMessage(); });
    emit activationHandled();
}

// ---- commands and the end ------------------------------------------------------------------------

void ListingSession::runCommand(const std::function<void()>& command)
{
    const CommandScope running(gate_);
    try {
        command();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void ListingSession::reportError(const std::exception& error) { reportError(failureText(error)); }

void ListingSession::reportError(const QString& text)
{
    // Once the program is ending on a signal, nobody is there to answer a box.
    if (terminationRequested_) {
        qWarning("quillmap: %s", qPrintable(text));
        return;
    }
    const CommandScope showing(gate_);
    try {
        prompt_.alert(BoxKind::Error, text, BoxButtons::Ok);
    } catch (...) {
        qWarning("quillmap: %s", qPrintable(text));
    }
}

void ListingSession::requestTermination()
{
    terminationRequested_ = true;
    gate_.drop(ActivationKey);
    // Inside the first show the close waits until its listing is open: closed earlier, the
    // window would be hidden for good with the listing held.
    if (started_)
        terminateWhenIdle();
}

void ListingSession::terminateWhenIdle()
{
    gate_.runOrDefer(TerminationKey, [this] { view_.terminationDue(); });
}

// ---- ListingHost: the window's part --------------------------------------------------------------

QFont ListingSession::inspectorFont() const { return view_.inspectorFont(); }

void ListingSession::clearStatusPanels() { view_.clearStatusPanels(); }

void ListingSession::closeExplanationViewer() { view_.closeExplanationViewer(); }

void ListingSession::repaintDataList() { view_.repaintDataList(); }

void ListingSession::showMainWindow(bool activate) { view_.showMainWindow(activate); }

} // namespace qm
