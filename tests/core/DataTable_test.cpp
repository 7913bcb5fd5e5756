/*
 * Checks the table that keeps a listing's records by slot number, the choice of icon for a
 * record's state, and the text type with a fixed capacity. The table tests fill a DataTable
 * through create() and look at it through at(), count(), MaxDataNo() and the display-order walks.
 * A record's slot and its Number field are separate values, so the tests set Number by hand where
 * they want to recognise a record later.
 */
#include "core/DataTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using qm::DataRecord;
using qm::DataTable;
using qm::StateIcon;
using qm::StateIconPair;

namespace {

// States 5, 7, 8 and 9 show the same images as 1, 2, 3 and 4 and add overlay 2; an overlay of -1
// means none. State 7, for example, gives image 5 as state 2 does, plus the overlay.
TEST(StateIcon, GivesImageAndOverlayForEveryState)
{
    struct Case {
        qm::DataState state;
        StateIconPair icon;
    };
    const Case cases[] = {
        {1, {4, -1}}, {2, {5, -1}}, {3, {6, -1}}, {4, {3, -1}}, {5, {4, 2}},
        {7, {5, 2}},  {8, {6, 2}},  {9, {3, 2}},  {0, {4, -1}}, {6, {4, 2}}, // not set by anyone; 6 counts as base 1
    };
    for (const Case& c : cases) {
        const StateIconPair got = StateIcon(c.state);
        EXPECT_EQ(got.image, c.icon.image) << "state " << c.state;
        EXPECT_EQ(got.overlay, c.icon.overlay) << "state " << c.state;
    }
}

TEST(DataTable, SlotsAreOneTo9999)
{
    DataTable table;
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.at(0), nullptr);
    EXPECT_EQ(table.at(-1), nullptr);
    EXPECT_EQ(table.at(10000), nullptr);
    // Reading outside 1 to 9999 gives null, just like an empty slot, but creating there throws.
    // The count of 2 further down also shows that the refused calls added nothing.
    EXPECT_THROW(table.create(0), std::out_of_range);
    EXPECT_THROW(table.create(10000), std::out_of_range);
    EXPECT_THROW(table.create(-5), std::out_of_range);
    // The highest slot is filled first, so MaxDataNo() has to be the largest slot in use and not
    // the one created last.
    table.create(9999).Number = 9999;
    table.create(1).Number = 1;
    EXPECT_EQ(table.MaxDataNo(), 9999);
    EXPECT_EQ(table.count(), 2);
    ASSERT_NE(table.at(9999), nullptr);
    EXPECT_EQ(table.at(9999)->Number, 9999);
    EXPECT_EQ(table.at(1)->Number, 1);
    EXPECT_EQ(table.at(500), nullptr);
}

TEST(DataTable, CreateReplacesTheRecordInTheSlot)
{
    DataTable table;
    DataRecord& first = table.create(7);
    first.Name = "OLD";
    first.reservation = std::make_unique<qm::Reservation>(qm::Reservation{"line"});
    table.create(7).Name = "NEW";
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(7)->Name.toByteArray(), "NEW");
    EXPECT_EQ(table.at(7)->reservation, nullptr);
    // The new record starts from its defaults: -1 is the offset of a record without an
    // explanation.
    EXPECT_EQ(table.at(7)->ExplStart, -1);
    EXPECT_EQ(table.at(7)->State, qm::State::Listed);
}

TEST(DataTable, ReleaseEmptiesEverySlot)
{
    DataTable table;
    for (int slot : {3, 9999, 40})
        table.create(slot).reservation = std::make_unique<qm::Reservation>(qm::Reservation{"x"});
    table.ReleaseDataTable();
    EXPECT_EQ(table.MaxDataNo(), 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(table.isEmpty());
    for (int slot : {3, 9999, 40})
        EXPECT_EQ(table.at(slot), nullptr);
    EXPECT_TRUE(table.inDisplayOrder(false).empty());
    // The highest slot starts over after a release: it is 2 here, not the 9999 from before.
    table.create(2);
    EXPECT_EQ(table.MaxDataNo(), 2);
}

TEST(DataTable, DisplayOrderAscendsForFileFindAndDescendsOtherwise)
{
    DataTable table;
    for (int slot : {30, 25, 27, 20, 1})
        table.create(slot).Number = slot * 10;
    const auto slotsOf = [&](bool fileFind) {
        std::vector<int> order;
        for (const qm::SlotRecord& s : table.inDisplayOrder(fileFind)) {
            EXPECT_EQ(s.record, table.at(s.slot));
            order.push_back(s.slot);
        }
        return order;
    };
    EXPECT_EQ(slotsOf(true), (std::vector<int>{1, 20, 25, 27, 30}));
    EXPECT_EQ(slotsOf(false), (std::vector<int>{30, 27, 25, 20, 1}));
    std::vector<int> numbers;
    // The callback walk must follow the same order as the list; Number is ten times the slot, so
    // 300 stands for slot 30.
    table.forEachInDisplayOrder(false, [&](int, DataRecord& r) { numbers.push_back(r.Number); });
    EXPECT_EQ(numbers, (std::vector<int>{300, 270, 250, 200, 10}));
}

// A listing read into a table of its own takes the place of the open one: the records change
// tables where they are (rows may already point at them), and each table frees its own.
TEST(DataTable, SwapExchangesTheRecordsInPlace)
{
    DataTable open;
    for (int slot = 1; slot <= 600; ++slot) // more than one block of records
        open.create(slot).Number = slot;
    open.create(300).reservation = std::make_unique<qm::Reservation>(qm::Reservation{"kept"});
    DataTable read;
    DataRecord& fresh = read.create(9999);
    fresh.Number = -1;

    // Taken before the swap, so the address can be compared with what the other table returns
    // afterwards.
    const DataRecord* const at300 = open.at(300);
    open.swap(read);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(open.MaxDataNo(), 9999);
    EXPECT_EQ(open.at(9999), &fresh);
    EXPECT_EQ(open.at(300), nullptr);
    EXPECT_EQ(read.count(), 600);
    EXPECT_EQ(read.MaxDataNo(), 600);
    EXPECT_EQ(read.at(300), at300);
    ASSERT_NE(read.at(300)->reservation, nullptr);
    EXPECT_EQ(read.at(600)->Number, 600);

    read.ReleaseDataTable();
    EXPECT_EQ(open.at(9999)->Number, -1);
    read.create(5);
    // Slot 9999 is already in use, so this replaces its record: Number goes from -1 back to 0 and
    // the count stays 1.
    open.create(9999);
    EXPECT_EQ(open.at(9999)->Number, 0);
    EXPECT_EQ(open.count(), 1);
}

TEST(FixedText, CutsAtCapacity)
{
    qm::FixedText<8> id("ABCDEFGHIJ");
    EXPECT_EQ(id.toByteArray(), "ABCDEFGH");
    EXPECT_EQ(id.size(), 8);
    // The length is given because the text holds a NUL byte, at which a plain C string would end.
    id = QByteArrayView("AB\0C", 4);
    EXPECT_EQ(id.toByteArray(), QByteArray("AB\0C", 4));
    id = QByteArrayView();
    EXPECT_TRUE(id.isEmpty());
}

} // namespace
