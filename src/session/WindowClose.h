#pragma once
// The window's close rule. The listing's part of the close runs first (closeAtExit); when the
// user chose to stay, the window stays. While Tidewire's automatic browsing runs, the window
// that would close only hides: browsing shows the next library in it, and the program ends
// once browsing is over. A termination ends the program also while browsing would keep it.
#include <QtGlobal>

namespace qm {

class ListingSession;

enum class WindowCloseAction {
    Stay,            // the listing stays open, and so does the window
    Close,           // the close is granted
    HideForBrowsing, // the window hides and waits for browsing to end
};

struct WindowCloseDecision {
    WindowCloseAction action = WindowCloseAction::Stay;
    // Tidewire asked to hear of a close of the window (only with HideForBrowsing).
    bool tellTidewire = false;
};

struct WindowCloseFacts {
    bool listingReleased = false; // closeAtExit's answer
    bool terminationRequested = false;
    bool autoBrowsing = false;     // Tidewire's browsing mutex exists
    quint8 notifyCommsOnClose = 0; // the context's NotifyCommsOnClose
};

WindowCloseDecision decideWindowClose(const WindowCloseFacts& facts);

// Runs the listing's part of the close and decides with what the session and Tidewire's
// browsing mutex say now.
WindowCloseDecision queryWindowClose(ListingSession& session);

} // namespace qm
