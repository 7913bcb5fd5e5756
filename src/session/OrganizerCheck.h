#pragma once
// Whether the explanation organizer may rewrite the open listing's explanation file now, and if
// not, why. The organizer rewrites byte ranges that the records point into, so it runs only over
// a file the reader has read to the end and that has not changed since.
#include <QString>
#include <optional>

namespace qm {

class ListingSession;

// The first reason that applies, in this order.
enum class OrganizeRefusal {
    None,              // the organizer may run
    NoListing,         // no listing is loaded
    ReaderRunning,     // the reader still writes the ranges the organizer would rewrite
    NoExplanationFile, // the listing has no explanation file
    ChangedSinceRead,  // read only in part, or changed since: blocks not seen would be lost
};

// What the decision looks at.
struct OrganizeFacts {
    bool listingLoaded = false; // a listing is named and open
    bool readerRunning = false;
    QString explanationPath;               // the listing's explanation file
    std::optional<qint64> explanationSize; // its size on disk; none when it is not a file
    std::optional<qint64> sizeRead;        // its size as the reader read it to the end
};

OrganizeRefusal organizeRefusal(const OrganizeFacts& facts);

// The facts of the session's listing now.
OrganizeFacts organizeFacts(const ListingSession& session);

} // namespace qm
