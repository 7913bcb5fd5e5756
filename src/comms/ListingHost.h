#pragma once
// What the listing switches (the activation message, the first show, a library chosen in the
// inspector) need of the listing session and its window. ListingSession implements it; tests
// use a recording fake. Every call runs on the user-interface thread. Errors the session does
// not handle (writing the listing back, reading it) propagate as CommandError to the caller's
// general error report.
#include "ListingContext.h"

#include "platform/Errors.h"

#include <QFont>
#include <QString>
#include <functional>

namespace qm {

class Prompt;

class ListingHost {
public:
    virtual ~ListingHost() = default;

    // The context object the window owns.
    virtual ListingContext& listingContext() = 0;
    // The window's message boxes and beeps.
    virtual Prompt& prompt() = 0;
    // Tidewire's "LogFolder" as read at window creation (expected to end with a separator).
    virtual QString logFolder() const = 0;
    // The inspector's font (window slot 0).
    virtual QFont inspectorFont() const = 0;

    // The explanation reader runs (ReaderRunning); no listing may be switched meanwhile.
    virtual bool readerRunning() const = 0;
    // A listing is open (MaxDataNo is not 0).
    virtual bool listingOpen() const = 0;
    // Closes the open listing in the fixed order: flush the reservations into the script,
    // write the listing back to CurrentLogFile, release the data table, empty the data list
    // with its selection handling suspended, clear the explanation viewer and the status texts
    // of the listing.
    virtual void closeListing() = 0;
    // Clears the texts of status bar panels 0 and 1.
    virtual void clearStatusPanels() = 0;
    // Sets the check mark of ExplEditDispMenuItem and runs the viewer toggle, which leaves the
    // viewer closed and the data list filling the file panel.
    virtual void closeExplanationViewer() = 0;
    // Opens the listing of CurrentLogFile (reports a missing or malformed file itself).
    virtual void openListing() = 0;
    // Repaints the data list.
    virtual void repaintDataList() = 0;
    // The general error report: a box with the text of an error a command did not handle.
    virtual void reportError(const QString& text) = 0;
    // Shows the main window; with `activate` also restores a minimised application and brings
    // the window to the foreground.
    virtual void showMainWindow(bool activate) = 0;
    // Runs a handler of the inspector as a command: a message that would switch the listing
    // and arrives while it waits for Tidewire runs after it. By default it runs at once and a
    // CommandError goes to reportError.
    virtual void runCommand(const std::function<void()>& command)
    {
        try {
            command();
        } catch (const CommandError& error) {
            reportError(error.text());
        }
    }
};

} // namespace qm
