#pragma once
// What the listing session asks of the window: the things only a window can do. The main window
// implements it; tests use a recording fake. Every call comes on the user-interface thread from
// inside a session operation, which goes on when the call returns; none of them may switch the
// listing.
#include <QFont>

namespace qm {

class SessionView {
public:
    virtual ~SessionView() = default;

    // Shows the hourglass cursor until the matching endWait; calls nest.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;

    // Rebuilds the data list from the session's table in display order, with its selection
    // handling suspended. The viewer keeps its state and loses its text; status panels 0 and 1
    // describe the new listing.
    virtual void fillDataList() = 0;
    // Empties the data list with its selection handling suspended: its rows refer to records
    // that are about to be released.
    virtual void emptyDataList() = 0;
    // The listing has closed: clears the explanation viewer's text and the three status texts.
    virtual void clearListingDisplay() = 0;
    // A listing with records has opened: selects its first row quietly and gives the list the
    // focus; `showFirst` also shows that row's data now (else the reader's end does).
    virtual void listingOpened(bool showFirst) = 0;

    // The explanation reader has started (its progress shows at 0).
    virtual void readerStarted() = 0;
    // The reader's progress, 0 … 100, when it changed.
    virtual void readerProgress(int percent) = 0;
    // The reader changed the record in `slot`: its row, when the list shows it, is redrawn.
    virtual void recordChanged(int slot) = 0;
    // The reader has ended (its running flag is already down): the progress goes and the
    // first row's data shows.
    virtual void readerFinished() = 0;

    // An activation has run; `contextChanged` when it took another listing's context. The
    // inspector's marks and selection follow.
    virtual void activated(bool contextChanged) = 0;
    // A termination may close the window now: it closes without asking anyone and the
    // program ends.
    virtual void terminationDue() = 0;

    // The listing switches of the inspector and the activation (see ListingHost.h).
    virtual void clearStatusPanels() = 0;
    virtual void closeExplanationViewer() = 0;
    virtual void repaintDataList() = 0;
    virtual void showMainWindow(bool activate) = 0;
    virtual QFont inspectorFont() const = 0;
};

} // namespace qm
