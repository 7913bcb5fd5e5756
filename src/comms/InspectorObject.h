#pragma once
// One entry of Tidewire's object tree as the inspector holds it: the root, grouping entries,
// forums and, once a forum is expanded, its libraries. Entries are owned by their ObjectTree;
// links only refer to entries of the same tree.
#include "core/FixedText.h"

#include <QtGlobal>

class QTreeWidgetItem;

namespace qm {

namespace ObjectKind {
inline constexpr quint8 Forum = 0;
inline constexpr quint8 Library = 4;
inline constexpr quint8 Group = 11;
// FindObject's kind that matches every entry.
inline constexpr int Any = 14;
} // namespace ObjectKind

struct InspectorObject {
    // Display name; of a library entry the label "LIB(" number ")" title.
    FixedText<100> Name;
    // The forum's GO word; library entries copy their forum's.
    FixedText<20> Go;
    // 0 forum, 4 library, 11 grouping entry; other values are not shown.
    quint8 Kind = 0;
    // Forum: base name of its log files under LogFolder; library: the forum's log path prefix.
    FixedText<255> LogFile;
    InspectorObject* Parent = nullptr;
    InspectorObject* FirstChild = nullptr;
    InspectorObject* Prev = nullptr;
    InspectorObject* Next = nullptr;
    // The tree-view item showing this entry (in the inspector, or in the search's range tree
    // for libraries added there); null when none.
    QTreeWidgetItem* TreeItem = nullptr;
    // Library entries: the library number in decimal; empty otherwise.
    FixedText<255> LibraryNo;
};

} // namespace qm
