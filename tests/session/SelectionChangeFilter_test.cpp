// Which reports of a change of the data list's selection need the selection shown again.
#include "session/SelectionChangeFilter.h"

#include "core/DataRecord.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qm;

namespace {

// Runs a new SelectionChangeFilter through a short history of shown() and forget() calls, then
// asks needsShowing() once about a candidate selection. Each table row holds its history,
// candidate and expected answer, so rows do not build on one another. Both records are
// default-constructed and handed over as pointers, so it is their address that makes one differ
// from the other.
DataRecord first;
DataRecord second;

// ShownNone and Forget are different states: a null selection needs no showing after ShownNone,
// but does after Forget.
enum class Step { Forget, ShownFirst, ShownSecond, ShownNone };

struct Case {
    const char* name;
    // Applied in order, and the last step counts: after ShownFirst, ShownSecond the record `first`
    // needs showing again.
    std::vector<Step> before;
    const DataRecord* selected; // null: no row or several
    bool needsShowing;
};

const Case Cases[] = {
    {"nothing shown yet, one row", {}, &first, true},
    {"nothing shown yet, no row", {}, nullptr, true},
    {"the record shown last (a click reporting its row twice, a sort)", {Step::ShownFirst}, &first, false},
    {"another record", {Step::ShownFirst}, &second, true},
    {"several rows after one", {Step::ShownFirst}, nullptr, true},
    {"several rows after several", {Step::ShownNone}, nullptr, false},
    {"one row after several", {Step::ShownNone}, &first, true},
    {"the record shown last, after the rows were replaced", {Step::ShownFirst, Step::Forget}, &first, true},
    {"no row after the rows were replaced", {Step::ShownNone, Step::Forget}, nullptr, true},
    {"the record shown before the last", {Step::ShownFirst, Step::ShownSecond}, &first, true},
    {"shown again", {Step::ShownSecond, Step::ShownSecond}, &second, false},
};

} // namespace

TEST(SelectionChangeFilter, ShowsOnlyASelectionThatDiffersFromTheOneShownLast)
{
    for (const Case& c : Cases) {
        // Built per row, because a kept filter would carry its last selection into the rows that
        // expect nothing shown yet.
        SelectionChangeFilter filter;
        for (const Step step : c.before) {
            switch (step) {
            case Step::Forget: filter.forget(); break;
            case Step::ShownFirst: filter.shown(&first); break;
            case Step::ShownSecond: filter.shown(&second); break;
            case Step::ShownNone: filter.shown(nullptr); break;
            }
        }
        EXPECT_EQ(filter.needsShowing(c.selected), c.needsShowing) << c.name;
    }
}
