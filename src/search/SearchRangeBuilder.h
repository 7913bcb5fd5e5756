#pragma once
// The search range from the entries the user picked in the criteria dialog: every library
// below each entry, in tree order, that Tidewire knows a listing log for (message 1045).
#include "SearchRange.h"

#include "comms/InspectorObject.h"

#include <functional>
#include <vector>

namespace qm {

// Reads a forum's libraries when the view showing it still holds the unread placeholder; the
// walk calls it for each entry it is about to descend into.
using ExpandUnreadForum = std::function<void(InspectorObject& entry)>;

// The next library entry after `a` in depth-first pre-order inside the subtree of `w`; null
// when there is none. A library given as `w` yields nothing after itself. Forums are expanded
// (through `expand`) as the walk reaches them. Links that form cycles end the walk.
InspectorObject* NextLibraryObject(InspectorObject* w, InspectorObject* a, const ExpandUnreadForum& expand);

// A range entry for each library below each of `items` (a library item is just itself), in
// the items' order, asking Tidewire for each library's log; a library without a log, or whose
// log does not exist, is left out, and so is a library (GO word and number) met a second time.
// When Tidewire's window is not found or stops answering, building stops and the range keeps
// what it found so far; `tidewireLost`, when given, then says so (a range cut short is not the
// range the user picked).
SearchRange BuildSearchRange(const std::vector<InspectorObject*>& items, const ExpandUnreadForum& expand,
                             bool* tidewireLost = nullptr);

} // namespace qm
