/*
 * Gathers the facts of one close attempt in queryWindowClose and maps them to an action in
 * decideWindowClose, which depends on nothing but those facts.
 */
#include "WindowClose.h"

#include "ListingSession.h"

#include "comms/CommsMessages.h"
#include "platform/NamedMutex.h"

namespace qm {

WindowCloseDecision decideWindowClose(const WindowCloseFacts& facts)
{
    if (!facts.listingReleased)
        return {WindowCloseAction::Stay, false};
    if (facts.terminationRequested || !facts.autoBrowsing)
        return {WindowCloseAction::Close, false};
    // Any nonzero notifyCommsOnClose counts as a request to be told.
    return {WindowCloseAction::HideForBrowsing, facts.notifyCommsOnClose != 0};
}

WindowCloseDecision queryWindowClose(ListingSession& session)
{
    WindowCloseFacts facts;
    // Runs before the other facts are read, so they describe the state after the listing's part is
    // over.
    facts.listingReleased = session.closeAtExit();
    facts.terminationRequested = session.terminationRequested();
    // Asked only now: the boxes of the close may have taken a while.
    facts.autoBrowsing = NamedMutex::exists(comms::AutoBrowseMutex);
    facts.notifyCommsOnClose = session.context().NotifyCommsOnClose;
    return decideWindowClose(facts);
}

} // namespace qm
