#include "SearchRangeBuilder.h"

#include "comms/CommsLink.h"
#include "comms/ObjectTree.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

namespace qm {

namespace {

// The entry the pre-order walk reaches after `a` inside the subtree of `w`, whatever its kind.
InspectorObject* nextInSubtree(InspectorObject* w, InspectorObject* a, const ExpandUnreadForum& expand)
{
    if (a->FirstChild && expand)
        expand(*a);
    if (a->FirstChild)
        return a->FirstChild;
    if (a->Next && a != w)
        return a->Next;
    if (!a->Parent)
        return nullptr;
    // Parent links come from outside: an entry met twice on the way up ends the climb.
    QSet<const InspectorObject*> climbed;
    InspectorObject* e = a;
    while (!e->Next && e != w) {
        if (!e->Parent || climbed.contains(e))
            return nullptr;
        climbed.insert(e);
        e = e->Parent;
    }
    return e == w ? nullptr : e->Next;
}

} // namespace

InspectorObject* NextLibraryObject(InspectorObject* w, InspectorObject* a, const ExpandUnreadForum& expand)
{
    if (!w || !a)
        return nullptr;
    QSet<const InspectorObject*> visited{a};
    for (InspectorObject* candidate = nextInSubtree(w, a, expand); candidate;
         candidate = nextInSubtree(w, candidate, expand)) {
        if (candidate->Kind == ObjectKind::Library)
            return candidate;
        if (visited.contains(candidate))
            return nullptr;
        visited.insert(candidate);
    }
    return nullptr;
}

SearchRange BuildSearchRange(const std::vector<InspectorObject*>& items, const ExpandUnreadForum& expand,
                             bool* tidewireLost)
{
    const auto setLost = [tidewireLost](bool lost) {
        if (tidewireLost)
            *tidewireLost = lost;
    };
    setLost(false);
    SearchRange range;
    std::optional<CommsLink> link;
    // A library met again (an item whose entries were read anew after it was picked) adds
    // nothing: its items would only be dropped as duplicates by the search.
    QSet<QByteArray> asked;
    for (InspectorObject* item : items) {
        if (!item)
            continue;
        // A library may be reached again only through links that form a cycle.
        QSet<const InspectorObject*> yielded;
        for (InspectorObject* library = item->Kind == ObjectKind::Library ? item
                                                                          : NextLibraryObject(item, item, expand);
             library && !yielded.contains(library); library = NextLibraryObject(item, library, expand)) {
            yielded.insert(library);
            const QByteArray query = LibraryQuery(library->Go.view(), library->LibraryNo.view());
            if (asked.contains(query))
                continue;
            asked.insert(query);
            if (!link) {
                link = CommsLink::find();
                if (!link) {
                    setLost(true);
                    return range;
                }
            }
            std::optional<QString> path;
            try {
                path = link->libraryLogPath(query);
            } catch (const CommsError&) {
                setLost(true); // Tidewire went away: the range keeps what it has
                return range;
            }
            if (!path || !QFileInfo(*path).isFile())
                continue;
            range.push_back(
                RangeEntry{*path, library->Go.toByteArray(), parseDecimal(library->LibraryNo.view()).value_or(0)});
        }
    }
    return range;
}

} // namespace qm
