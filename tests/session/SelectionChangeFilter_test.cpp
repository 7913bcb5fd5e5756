// Which reports of a change of the data list's row need the selection shown again.
#include "session/SelectionChangeFilter.h"

#include "core/DataRecord.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qm;

namespace {

DataRecord first;
DataRecord second;

enum class Step { Forget, ShownFirst, ShownSecond, ShownNone };

struct Case {
    const char* name;
    std::vector<Step> before;
    const DataRecord* reported;
    bool needsShowing;
};

const Case Cases[] = {
    {"a new filter, a record", {}, &first, true},
    {"a new filter, no record", {}, nullptr, false},
    {"the record shown last (a sort moved its row)", {Step::ShownFirst}, &first, false},
    {"another record", {Step::ShownFirst}, &second, true},
    {"no record after one was shown", {Step::ShownFirst}, nullptr, true},
    {"the record shown last, after the rows were replaced", {Step::ShownFirst, Step::Forget}, &first, true},
    {"no record after the rows were replaced", {Step::ShownFirst, Step::Forget}, nullptr, false},
    {"the record shown before the last", {Step::ShownFirst, Step::ShownSecond}, &first, true},
    {"the record shown last, shown again", {Step::ShownSecond, Step::ShownSecond}, &second, false},
    {"a record after none was shown", {Step::ShownFirst, Step::ShownNone}, &first, true},
    {"no record after none was shown", {Step::ShownFirst, Step::ShownNone}, nullptr, false},
};

} // namespace

TEST(SelectionChangeFilter, DropsOnlyTheReportOfTheRecordShownLast)
{
    for (const Case& c : Cases) {
        SelectionChangeFilter filter;
        for (const Step step : c.before) {
            switch (step) {
            case Step::Forget: filter.forget(); break;
            case Step::ShownFirst: filter.shown(&first); break;
            case Step::ShownSecond: filter.shown(&second); break;
            case Step::ShownNone: filter.shown(nullptr); break;
            }
        }
        EXPECT_EQ(filter.needsShowing(c.reported), c.needsShowing) << c.name;
    }
}
