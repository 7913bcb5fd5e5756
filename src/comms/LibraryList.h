#pragma once
// A forum's library list file (captured by Tidewire under its log folder) and the library
// entries built from it: one per line that names a library for which Tidewire reports an
// existing listing log. Shared by the inspector and the search's range tree.
#include "InspectorObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

class ObjectTree;
struct ListingContext;

// A line of the library list that describes a library.
struct LibraryListLine {
    qint32 number = 0;
    QByteArray title;
    friend bool operator==(const LibraryListLine&, const LibraryListLine&) = default;
};

// After an optional "*" and leading blanks or control bytes: a decimal number, a space, then
// a field holding "/"; the title is what follows the first space after the first "/" (or
// everything after the "/" when no space follows). Nothing for any other line.
std::optional<LibraryListLine> ParseLibraryListLine(QByteArrayView line);

// The entry label "LIB(" number ")" title, cut to the Name capacity.
QByteArray LibraryLabel(qint32 number, QByteArrayView title);

// LogFolder + the forum's LogFile + "/" + the LogFile: the prefix of the forum's log files.
// The library list file is this followed by "#".
QString ForumLogBase(const QString& logFolder, QByteArrayView forumLogFile);

// Called for each library entry as it is linked under its forum; `isCurrent` when it is the
// context's library (the forum's Go equals CurrentForumName and the number CurrentLibraryNo).
using LibraryAdded = std::function<void(InspectorObject& library, bool isCurrent)>;

// Reads the library list of `forum` and, for each library line, asks Tidewire (1045) for its
// listing log; libraries without a log, or whose log does not exist, are left out. The new
// entries are appended to the forum's children (FirstChild when it has none). Reading stops,
// keeping what was added, when Tidewire is not found or stops answering. Without a library
// list file nothing is added. Returns the number of entries added. A list file that exists
// but cannot be read throws FileError.
int ExpandForumObject(ObjectTree& tree, InspectorObject& forum, const QString& logFolder, const ListingContext& context,
                      const LibraryAdded& added);

} // namespace qm
