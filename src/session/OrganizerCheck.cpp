/*
 * Splits the check in two: organizeFacts takes a snapshot of the session and the disk, and
 * organizeRefusal judges from that snapshot alone.
 */
#include "OrganizerCheck.h"

#include "ListingSession.h"

#include "core/ExplanationFile.h"

#include <QFileInfo>

namespace qm {

OrganizeRefusal organizeRefusal(const OrganizeFacts& facts)
{
    if (!facts.listingLoaded)
        return OrganizeRefusal::NoListing;
    if (facts.readerRunning)
        return OrganizeRefusal::ReaderRunning;
    if (!facts.explanationSize)
        return OrganizeRefusal::NoExplanationFile;
    // Dereferencing explanationSize relies on the check above. An empty sizeRead refuses just as a
    // differing size does.
    if (!facts.sizeRead || *facts.sizeRead != *facts.explanationSize)
        return OrganizeRefusal::ChangedSinceRead;
    return OrganizeRefusal::None;
}

OrganizeFacts organizeFacts(const ListingSession& session)
{
    OrganizeFacts facts;
    const QString& listing = session.context().CurrentLogFile;
    facts.listingLoaded = !listing.isEmpty() && session.listingOpen();
    // Leaves the path empty and both sizes unset.
    if (!facts.listingLoaded)
        return facts;
    facts.readerRunning = session.readerRunning();
    facts.explanationPath = ExplanationPathFor(listing);
    // A missing file or a directory leaves the size unset, which becomes NoExplanationFile.
    if (const QFileInfo file(facts.explanationPath); file.isFile())
        facts.explanationSize = file.size();
    facts.sizeRead = session.explanationSizeRead();
    return facts;
}

} // namespace qm
