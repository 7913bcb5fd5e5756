#pragma once
// The listing session: the open listing and the rules around it, without a window. It owns the
// listing context, the DataTable, Tidewire's object tree and the explanation reader, and holds
// the order of opening, closing, writing back and activating. What only a window can do it asks
// of its SessionView; message boxes go through Prompt.
//
// Commands: everything the user or Tidewire starts runs through runCommand. An error a command
// does not handle ends it and is shown by the general error report; the program goes on. While a
// command runs, a message that would switch the listing (the activation, 1124) waits until the
// last running command has ended (CommandGate.h), and so does a termination.
//
// The reader: while it runs (readerRunning) the switches of the activation and the inspector
// are refused; a close of the listing ends it first, since it writes into the records.
#include "CommandGate.h"
#include "ListingPrefetch.h"
#include "SearchSession.h"

#include "comms/CommsContext.h"
#include "comms/ListingContext.h"
#include "comms/ListingHost.h"
#include "comms/ObjectTree.h"
#include "core/DataTable.h"
#include "platform/WindowBus.h"

#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Prompt;
class SessionView;
class TReadLfd;
class WorkerPool;

// Tidewire's folders as read at window creation; each is expected to end with a separator.
struct TidewireFolders {
    QString LogFolder;
    QString UploadFolder;
    QString DownloadFolder;
};

class ListingSession final : public QObject, public ListingHost {
    Q_OBJECT
public:
    // `workers` (which runs the explanation reader), `view` and `prompt` outlive the session.
    ListingSession(WorkerPool& workers, SessionView& view, Prompt& prompt, QObject* parent = nullptr);
    // Stops a running reader (its records keep what was read) and releases the table.
    ~ListingSession() override;
    ListingSession(const ListingSession&) = delete;
    ListingSession& operator=(const ListingSession&) = delete;

    // ---- state -----------------------------------------------------------------------------
    ListingContext& context() { return context_; }
    const ListingContext& context() const { return context_; }
    DataTable& table() { return table_; }
    const DataTable& table() const { return table_; }
    // Tidewire's forum tree as the inspector shows it.
    ObjectTree& objectTree() { return objectTree_; }
    const TidewireFolders& folders() const { return folders_; }
    void setFolders(TidewireFolders folders) { folders_ = std::move(folders); }

    // Appends the pending reservations to the auto-pilot script. It runs first in every close
    // of the listing; an error it throws ends that close (the window's close goes on). Empty:
    // nothing is ever pending.
    void setReservationFlush(std::function<void()> flush) { flushReservations_ = std::move(flush); }

    // ---- the search ------------------------------------------------------------------------
    // The hits the result view shows; a running search fills a list of its own (SearchSession.h).
    HitList& hitList() { return search_.hitList(); }
    SearchSession& search() { return search_; }

    // ---- the listing ---------------------------------------------------------------------------
    // Opens context().CurrentLogFile: a missing file is the warning box; a file that is
    // not a listing the format box, and the context forgets it; otherwise the table is filled,
    // the data list with it, and the explanation reader starts when the listing has an
    // explanation file. A read error throws, with nothing kept of the half-read table.
    void openListing() override;
    // The closing order: flush the reservations, write the listing back (when open), release
    // the table, clear the viewer and the status texts. Errors propagate; a failed write-back
    // keeps the listing open.
    void closeListing() override;
    // The listing's part of the window's close: the reader stopped, the reservations flushed
    // (a failure there does not keep the window), the listing written back, the table
    // released. A failed write-back asks where the listing goes (ListingRescue.h) or, once a
    // termination is under way, keeps it in a recovery file. False when the user chose to
    // stay: the listing then stays open.
    bool closeAtExit();
    // Stops a running explanation reader and waits for it; the records keep what was read.
    void stopReader();

    // ---- the switches ---------------------------------------------------------------------
    // The first show's questions to Tidewire asked ahead (AskFirstContext) while the show is
    // under way, and the listing they choose read on a worker while it goes on.
    void askFirstContext(const QStringList& arguments);
    // The first show's choice of listing (FirstShowContext), with the answers asked ahead when
    // there are; false when the rest of the first show is skipped.
    bool takeFirstContext(const QStringList& arguments);
    // The first show has taken its listing (or found none): a termination may close now.
    void markStarted();
    bool isStarted() const { return started_; }
    // The handler of the activation (ActivateMessageHandler), then SessionView::activated.
    void ActivateMessage();

    // ---- commands, the window bus, the end ----------------------------------------------------
    // A message to the window: the activation is answered at once with 1 and runs through the
    // gate; a message the window does not know is answered 0.
    BusAnswer receive(const BusMessage& message);
    // A termination signal: once no command runs and the first show is done,
    // SessionView::terminationDue follows. Activations are dropped from now on.
    void requestTermination();
    bool terminationRequested() const { return terminationRequested_; }
    // The window's close was granted: later activations are answered and dropped.
    void markWindowClosed() { windowClosed_ = true; }
    bool isWindowClosed() const { return windowClosed_; }
    // A command (or one of its boxes) runs now.
    bool commandRunning() const { return gate_.busy(); }
    // The general error report: an error box with the error's text, under the gate; once a
    // termination is under way only printed.
    void reportError(const std::exception& error);

    // ---- ListingHost ----------------------------------------------------------------------
    ListingContext& listingContext() override { return context_; }
    Prompt& prompt() override { return prompt_; }
    QString logFolder() const override { return folders_.LogFolder; }
    QFont inspectorFont() const override;
    bool readerRunning() const override;
    // The size of the explanation file when the listing's reader had read it to the end (no
    // error, no stop, nothing beyond the offset limit); none otherwise and once the listing
    // has closed. A rewrite of the file (the organizer) sets the new size.
    std::optional<qint64> explanationSizeRead() const { return explanationSizeRead_; }
    void setExplanationSizeRead(std::optional<qint64> size) { explanationSizeRead_ = size; }
    bool listingOpen() const override { return table_.MaxDataNo() != 0; }
    void clearStatusPanels() override;
    void closeExplanationViewer() override;
    void repaintDataList() override;
    void reportError(const QString& text) override;
    void showMainWindow(bool activate) override;
    // Runs `command` under the gate; an error it does not handle reaches reportError.
    void runCommand(const std::function<void()>& command) override;

signals:
    // An activation has run (at once, or once the commands it waited for had ended).
    void activationHandled();

private:
    using CommandScope = CommandGate::Scope;

    void startReader(const QString& explanationPath);
    void releaseTable();
    void flushReservations();
    bool writeBackAtExit();
    // Writes the table back over its log, keeping the capture first (ListingOriginals.h).
    void writeBackListing();
    void takeActivation();
    void runActivation();
    void terminateWhenIdle();

    WorkerPool& workers_;
    SessionView& view_;
    Prompt& prompt_;
    ListingContext context_;
    DataTable table_;
    std::optional<FirstContext> firstContext_;
    ListingPrefetch prefetch_;
    ObjectTree objectTree_;
    TidewireFolders folders_;
    std::unique_ptr<TReadLfd> reader_;
    std::function<void()> flushReservations_;
    CommandGate gate_;
    SearchSession search_;
    bool started_ = false;
    bool terminationRequested_ = false;
    bool windowClosed_ = false;
    std::optional<qint64> explanationSizeRead_;
};

} // namespace qm
