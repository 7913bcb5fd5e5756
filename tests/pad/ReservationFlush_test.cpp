/*
 * Flushes reservations held by a table and a hit list into a script in a temporary folder. The
 * tests set up pending entries, call FlushReservations and compare the script's bytes, the result,
 * the records' reservations and the records passed to the callback. The rule behind them is all or
 * nothing: new entries follow the old text as a whole and their reservations are released, or the
 * script and the reservations stay as they were.
 */
#include "pad/ReservationFlush.h"

#include "PadTestSupport.h"

#include "core/DataTable.h"
#include "pad/ScriptEntry.h"
#include "search/HitList.h"
#include "support/ScopedFileSizeLimit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace qm {
namespace {

class ReservationFlush : public testing::Test {
protected:
    QString script() const { return folder_.path() + QStringLiteral("/QMAP.PAD"); }

    // A record in `slot` whose reservation is a small entry naming it.
    DataRecord& reserveSlot(int slot)
    {
        // Tests hold this reference while they create further slots, so they depend on the table
        // not moving its records.
        DataRecord& r = table_.create(slot);
        r.Number = slot;
        // Two lines, so that a write can be cut off in the middle of an entry.
        r.reservation = std::make_unique<Reservation>(Reservation{"/slot " + QByteArray::number(slot), "*EXPL 1"});
        return r;
    }
    DataRecord& reserveHit(const QByteArray& tag)
    {
        auto r = std::make_unique<DataRecord>();
        // The empty last line must reach the script too, as a bare line end.
        r->reservation = std::make_unique<Reservation>(Reservation{"/hit " + tag, ""});
        // Taken before the move; the record stays at its address when ownership passes to the
        // list.
        DataRecord& kept = *r;
        hits_.append(std::move(r));
        return kept;
    }
    FlushResult flush()
    {
        // Collects addresses in the order of the calls, which shows both the order and any
        // repeated call.
        return FlushReservations(script(), &table_, &hits_, [this](DataRecord& r) { flushed_.push_back(&r); });
    }

    QTemporaryDir folder_;
    DataTable table_;
    HitList hits_;
    std::vector<DataRecord*> flushed_;
};

TEST_F(ReservationFlush, WritesTheTableInSlotOrderThenTheHitsOnceEach)
{
    table_.create(1); // nothing reserved
    // Slot 5 is reserved before slot 2, so an order by time of reservation would show in the
    // script.
    DataRecord& five = reserveSlot(5);
    DataRecord& two = reserveSlot(2);
    DataRecord& hit = reserveHit("a");
    test::writeBytes(script(), "*OLD\r\n");

    const FlushResult first = flush();
    EXPECT_TRUE(first.written);
    // Slot 1 exists but has nothing reserved, so it is not counted.
    EXPECT_EQ(first.entries, 3);
    const QByteArray expected = "*OLD\r\n/slot 2\r\n*EXPL 1\r\n/slot 5\r\n*EXPL 1\r\n/hit a\r\n\r\n";
    EXPECT_EQ(test::fileBytes(script()), expected);
    EXPECT_EQ(flushed_, (std::vector<DataRecord*>{&two, &five, &hit}));
    EXPECT_FALSE(two.reservation || five.reservation || hit.reservation);

    // The second flush finds nothing pending.
    EXPECT_EQ(flush().entries, 0);
    EXPECT_EQ(test::fileBytes(script()), expected);
}

TEST_F(ReservationFlush, NothingPendingLeavesNoFileAndAnExistingScriptAsItWas)
{
    table_.create(3);
    EXPECT_TRUE(flush().written);
    EXPECT_FALSE(QFileInfo::exists(script()));

    test::writeBytes(script(), "*KEEP\r\n");
    EXPECT_TRUE(flush().written);
    EXPECT_EQ(test::fileBytes(script()), QByteArray("*KEEP\r\n"));
}

TEST_F(ReservationFlush, AFailureHalfWayLeavesTheScriptAsItWasAndEveryReservationPending)
{
    DataRecord& one = reserveSlot(1);
    DataRecord& two = reserveSlot(2);
    DataRecord& hit = reserveHit("b");
    test::writeBytes(script(), "*OLD\r\n");

    // The system refuses the rest after part of the entries.
    const FlushResult result = [&] {
        // The limit is 18 bytes: 6 for the old line, 9 for "/slot 1" with its line end and 3 for
        // "*EX". It has to end with this lambda, or the later writes would hit it as well.
        const test::ScopedFileSizeLimit limit(QByteArray("*OLD\r\n/slot 1\r\n*EX").size());
        return flush();
    }();
    EXPECT_FALSE(result.written);
    // No entry counts as written after a failure, even where its bytes would have fitted below the
    // limit.
    EXPECT_EQ(result.entries, 0);
    EXPECT_TRUE(result.failure.contains(QDir::toNativeSeparators(script()))) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.contains(QStringLiteral("ファイルが大きすぎます"))) << result.failure.toStdString();
    EXPECT_EQ(test::fileBytes(script()), QByteArray("*OLD\r\n"));
    EXPECT_TRUE(one.reservation && two.reservation && hit.reservation);
    // The callback is for records whose entries are in the script, so a failed flush calls it for
    // none.
    EXPECT_TRUE(flushed_.empty());

    // The next flush writes every entry whole, once.
    EXPECT_TRUE(flush().written);
    EXPECT_EQ(test::fileBytes(script()),
              QByteArray("*OLD\r\n/slot 1\r\n*EXPL 1\r\n/slot 2\r\n*EXPL 1\r\n/hit b\r\n\r\n"));
}

TEST_F(ReservationFlush, AScriptThatCannotBeOpenedKeepsTheReservationsAndSaysWhy)
{
    DataRecord& one = reserveSlot(1);
    const QString inMissingFolder = folder_.path() + QStringLiteral("/missing/QMAP.PAD");
    // The hit list may be null and the callback empty.
    const FlushResult result = FlushReservations(inMissingFolder, &table_, nullptr, {});
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.failure.contains(QDir::toNativeSeparators(inMissingFolder)));
    EXPECT_TRUE(one.reservation);
}

TEST_F(ReservationFlush, NothingPendingDoesNotNeedAWritableScript)
{
    table_.create(1);
    const QString inMissingFolder = folder_.path() + QStringLiteral("/missing/QMAP.PAD");
    // The folder is missing, so a flush that insisted on opening the script would fail here.
    EXPECT_TRUE(FlushReservations(inMissingFolder, &table_, &hits_, {}).written);
    // An empty script left behind goes, as after a flush.
    test::writeBytes(script(), {});
    EXPECT_TRUE(flush().written);
    EXPECT_FALSE(QFileInfo::exists(script()));
}

TEST_F(ReservationFlush, TheHitListAloneIsFlushedToo)
{
    reserveHit("c");
    // The table may be null as well; the hits are then the whole flush.
    EXPECT_EQ(FlushReservations(script(), nullptr, &hits_, {}).entries, 1);
    EXPECT_EQ(test::fileBytes(script()), QByteArray("/hit c\r\n\r\n"));
}

} // namespace
} // namespace qm
